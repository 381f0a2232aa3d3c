#include "app/player/mpv_video_warmup.h"

#include <QCoreApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QPointer>
#include <QQuickOpenGLUtils>
#include <QQuickWindow>
#include <QRunnable>
#include <QSGRendererInterface>
#include <QThread>

#include <QCoro/QCoroTimer>

#include <algorithm>
#include <atomic>
#include <functional>
#include <optional>
#include <utility>

#include "app/player/mpv_player_reserve.h"
#include "app/player/mpv_video_output.h"
#include "core/util/async_result.h"
#include "core/util/start_detached.h"

using namespace std::chrono_literals;

namespace {

// A view's usual case: a smaller picture scaled up into the view's framebuffer.
const QSize mpvWarmupTargetSize(160, 90);
const QByteArray mpvWarmupClip = QByteArrayLiteral("av://lavfi:color=c=black:s=64x36:r=25:d=2,format=yuv420p");
constexpr auto mpvWarmupJobLimit = 2s;
constexpr auto mpvWarmupFrameLimit = 3s;
constexpr auto mpvWarmupPoll = 15ms;
constexpr auto mpvWarmupDisposeLimit = 10s;
// The window's render thread takes a step only once the window has drawn no frame for this
// long, and waits this long between tries; it gives up after the limit.
constexpr auto mpvWarmupQuiet = 300ms;
constexpr auto mpvWarmupQuietLimit = 20s;

// UI thread: plays started in the process so far.
int mpvWarmupPlays = 0;

// The windows a warm-up started in, and those it drew its picture in.
QList<QPointer<QQuickWindow>>& mpvWarmedWindows()
{
    static QList<QPointer<QQuickWindow>> windows;
    return windows;
}
QList<QPointer<QQuickWindow>>& mpvWarmupDrawnWindows()
{
    static QList<QPointer<QQuickWindow>> windows;
    return windows;
}

// A warm-up goes on while its window lives and no play has started since it began.
struct MpvWarmupWatch {
    QPointer<QQuickWindow> window;
    int plays = mpvWarmupPlays;
    bool goesOn() const { return window && plays == mpvWarmupPlays; }
};

// The longest step run on a window's render thread so far, in microseconds (any thread).
std::atomic<qint64> mpvWarmupLongestWindowStep{0};

void mpvWarmupNoteWindowStep(std::chrono::steady_clock::duration took)
{
    const qint64 micros = std::chrono::duration_cast<std::chrono::microseconds>(took).count();
    qint64 longest = mpvWarmupLongestWindowStep;
    while (micros > longest && !mpvWarmupLongestWindowStep.compare_exchange_weak(longest, micros)) {
    }
}

enum class MpvWarmupStep { drawn, noFrameYet, dropped, busy };
enum class MpvWarmupStepKind { draw, free };

// The framebuffer the warm-up draws into; made, used and freed on the warm-up's thread only. Its
// address is also the render context's owner.
struct MpvWarmupTarget {
    std::unique_ptr<QOpenGLFramebufferObject> framebuffer;
    // How long the draw of the clip's frame took.
    std::chrono::steady_clock::duration frameDraw{};
};

// A step for a thread where the warm-up draws, with an OpenGL context current. The answer
// reaches the UI thread; a step that never runs (the thread or window ended first) or finds no
// context answers `dropped`.
class MpvWarmupJob : public QRunnable {
public:
    MpvWarmupJob(std::function<MpvWarmupStep()> work, std::shared_ptr<AsyncResult<MpvWarmupStep>> done)
        : work_(std::move(work)), done_(std::move(done))
    {
    }
    ~MpvWarmupJob() override
    {
        if (!ran_) answer(MpvWarmupStep::dropped);
    }
    MpvWarmupJob(const MpvWarmupJob&) = delete;
    MpvWarmupJob& operator=(const MpvWarmupJob&) = delete;
    void run() override
    {
        ran_ = true;
        answer(QOpenGLContext::currentContext() ? work_() : MpvWarmupStep::dropped);
    }

private:
    void answer(MpvWarmupStep step)
    {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [done = done_, step] { done->complete(step); }, Qt::QueuedConnection);
    }

    std::function<MpvWarmupStep()> work_;
    std::shared_ptr<AsyncResult<MpvWarmupStep>> done_;
    bool ran_ = false;
};

// The application's end closes the display, which unloads the OpenGL driver: a warm-up thread
// still compiling in it then would crash. Every one still running is ended first, whether or not
// the event loop ran to its end (tests, an early exit). UI thread only.
void endedBeforeTheWindowSystem(QThread* thread)
{
    static QList<QPointer<QThread>> running;
    static const bool routineAdded = [] {
        qAddPostRoutine([] {
            for (const QPointer<QThread>& each : std::exchange(running, {})) {
                if (!each) continue;
                each->quit();
                each->wait();
            }
        });
        return true;
    }();
    Q_UNUSED(routineAdded);
    running.removeAll(nullptr);
    running.append(thread);
}

// A thread of its own with an OpenGL context of its own current, of the window's format: the
// window never waits for what is drawn here. Nothing drawn here is used elsewhere, so the
// context shares no objects (and no locks) with the window's. Made and ended on the UI thread.
class MpvWarmupGl {
public:
    static std::shared_ptr<MpvWarmupGl> make(QQuickWindow* window)
    {
        const auto* windowContext = static_cast<QOpenGLContext*>(
            window->rendererInterface()->getResource(window, QSGRendererInterface::OpenGLContextResource));
        if (!windowContext) return nullptr;
        return std::shared_ptr<MpvWarmupGl>(new MpvWarmupGl(windowContext->format()));
    }
    ~MpvWarmupGl()
    {
        QObject::disconnect(quitting_);
        if (thread_->isFinished()) {
            delete surface_;
            delete thread_;
            return;
        }
        // The surface goes on the UI thread once the thread has let go of it.
        QObject::connect(thread_, &QThread::finished, surface_, [surface = surface_, thread = thread_] {
            delete surface;
            delete thread;
        });
        thread_->quit();
    }
    QCoro::Task<MpvWarmupStep> run(std::function<MpvWarmupStep()> work)
    {
        auto done = AsyncResult<MpvWarmupStep>::make();
        auto job = std::make_shared<MpvWarmupJob>(std::move(work), done);
        QMetaObject::invokeMethod(thread_->worker, [job] { job->run(); }, Qt::QueuedConnection);
        auto waiting = done->wait(mpvWarmupJobLimit);
        const std::optional<MpvWarmupStep> step = co_await waiting;
        co_return step.value_or(MpvWarmupStep::dropped);
    }

private:
    class Thread : public QThread {
    public:
        explicit Thread(QOffscreenSurface* surface) : surface_(surface)
        {
            worker = new QObject;
            worker->moveToThread(this);
            endedBeforeTheWindowSystem(this);
        }
        ~Thread() override { delete worker; }
        QObject* worker;

    protected:
        void run() override
        {
            QOpenGLContext context;
            context.setFormat(surface_->format());
            const bool current = context.create() && context.makeCurrent(surface_);
            exec(); // jobs find no current context when it could not be made
            if (current) context.doneCurrent();
        }

    private:
        QOffscreenSurface* surface_;
    };

    explicit MpvWarmupGl(const QSurfaceFormat& format)
    {
        surface_ = new QOffscreenSurface;
        surface_->setFormat(format);
        surface_->create();
        thread_ = new Thread(surface_);
        thread_->setObjectName(QStringLiteral("video warm-up"));
        // Not at idle priority: on a busy machine such a thread can wait indefinitely for a
        // processor, and could hold the driver's locks that the window's thread then waits on.
        thread_->start();
        // A program ending while it draws: its context goes before the window system does.
        quitting_ = QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, thread_,
                                     [thread = thread_] {
                                         thread->quit();
                                         thread->wait();
                                     });
    }

    QOffscreenSurface* surface_;
    Thread* thread_;
    QMetaObject::Connection quitting_;
};

// The window's own render thread, with its OpenGL context current. A software driver generates
// its drawing code per context, so only a draw there spares the first play's picture that
// work; the warm-up's own context has filled the driver's caches by then, so it is short. Each
// step runs between the window's frames, and only once the window has drawn none for a while:
// a frame asked for meanwhile waits for that one step at most.
class MpvWarmupWindowThread {
public:
    MpvWarmupWindowThread(QQuickWindow* window, MpvWarmupWatch watch) : window_(window), watch_(std::move(watch))
    {
        swapped_ = QObject::connect(
            window, &QQuickWindow::frameSwapped, window, [lastFrame = lastFrame_] { *lastFrame = mpvWarmupNow(); },
            Qt::DirectConnection);
    }
    ~MpvWarmupWindowThread() { QObject::disconnect(swapped_); }
    MpvWarmupWindowThread(const MpvWarmupWindowThread&) = delete;
    MpvWarmupWindowThread& operator=(const MpvWarmupWindowThread&) = delete;

    // A draw waits for the window to be idle; freeing what the draws made runs at the next
    // chance (it is short, and a play may be starting).
    QCoro::Task<MpvWarmupStep> run(std::function<MpvWarmupStep()> work, MpvWarmupStepKind kind)
    {
        const std::shared_ptr<std::atomic<qint64>> lastFrame = lastFrame_;
        const bool waits = kind == MpvWarmupStepKind::draw;
        const auto quiet = [lastFrame, waits] { return !waits || mpvWarmupNow() - *lastFrame >= mpvWarmupQuietNs; };
        const auto deadline = std::chrono::steady_clock::now() + mpvWarmupQuietLimit;
        while (window_ && (watch_.goesOn() || !waits) && std::chrono::steady_clock::now() < deadline) {
            if (quiet()) {
                auto done = AsyncResult<MpvWarmupStep>::make();
                // The window may have drawn since: the render thread looks again.
                window_->scheduleRenderJob(new MpvWarmupJob(
                                               [work, quiet] {
                                                   if (!quiet()) return MpvWarmupStep::busy;
                                                   // As a view finds it: the driver generates
                                                   // drawing code per state.
                                                   const auto began = std::chrono::steady_clock::now();
                                                   QQuickOpenGLUtils::resetOpenGLState();
                                                   const MpvWarmupStep step = work();
                                                   // The scene graph finds its own state again.
                                                   QOpenGLFramebufferObject::bindDefault();
                                                   QQuickOpenGLUtils::resetOpenGLState();
                                                   mpvWarmupNoteWindowStep(std::chrono::steady_clock::now() - began);
                                                   return step;
                                               },
                                               done),
                                           QQuickWindow::NoStage);
                auto waiting = done->wait(mpvWarmupJobLimit);
                const MpvWarmupStep step = (co_await waiting).value_or(MpvWarmupStep::dropped);
                // A window not shown drops the job; what was made in its context is freed once
                // it shows again.
                if (step != MpvWarmupStep::busy && (step != MpvWarmupStep::dropped || waits)) co_return step;
            }
            auto pause = QCoro::sleepFor(mpvWarmupQuiet);
            co_await std::move(pause);
        }
        co_return MpvWarmupStep::dropped;
    }

private:
    static qint64 mpvWarmupNow()
    {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    static constexpr qint64 mpvWarmupQuietNs = std::chrono::nanoseconds(mpvWarmupQuiet).count();

    QPointer<QQuickWindow> window_;
    MpvWarmupWatch watch_;
    // When the window last drew a frame (set on its render thread); at first, when this began.
    std::shared_ptr<std::atomic<qint64>> lastFrame_ = std::make_shared<std::atomic<qint64>>(mpvWarmupNow());
    QMetaObject::Connection swapped_;
};

// With the warm-up's OpenGL context current: one draw into its framebuffer (the first one makes
// the render context); whether it drew a frame of the clip.
MpvWarmupStep mpvWarmupDraw(MpvVideoOutput& output, MpvWarmupTarget& target)
{
    if (!target.framebuffer) target.framebuffer = std::make_unique<QOpenGLFramebufferObject>(mpvWarmupTargetSize);
    bool frame = false;
    const auto began = std::chrono::steady_clock::now();
    const bool drawn = output.renderGl(&target, &MpvVideoOutput::currentContextProcAddress,
                                       int(target.framebuffer->handle()), mpvWarmupTargetSize.width(),
                                       mpvWarmupTargetSize.height(), &frame);
    if (!drawn) return MpvWarmupStep::dropped;
    if (!frame) return MpvWarmupStep::noFrameYet;
    target.frameDraw = std::chrono::steady_clock::now() - began;
    return MpvWarmupStep::drawn;
}

// Never destroyed, not even at exit.
void mpvWarmupKeepForever(std::shared_ptr<void> kept)
{
    static auto* const keptForever = new QList<std::shared_ptr<void>>;
    keptForever->append(std::move(kept));
}

// Runs a step where the warm-up draws, with its OpenGL context current.
using MpvWarmupRunner =
    std::function<QCoro::Task<MpvWarmupStep>(std::function<MpvWarmupStep()>, MpvWarmupStepKind)>;
// How long the draw of the clip's frame took, when one was drawn.
using MpvWarmupFrameDraw = std::optional<std::chrono::steady_clock::duration>;

// One instance plays the clip's first frame through `makeRunner`'s runner, then ends; how long
// the draw of that frame took, when one was drawn. The runner is made once the instance exists:
// libmpv is loaded by then, and making it cannot wait for the dynamic loader while the library
// loads on a worker.
QCoro::Task<MpvWarmupFrameDraw> mpvWarmupPlay(MpvWarmupWatch watch, MpvPlayer::Options options,
                                              std::function<MpvWarmupRunner()> makeRunner)
{
    QCoro::Task<std::unique_ptr<MpvPlayer>> making = MpvPlayerReserve::make(options, QString());
    std::shared_ptr<MpvPlayer> player(co_await std::move(making));
    const MpvWarmupRunner onThread = watch.goesOn() ? makeRunner() : MpvWarmupRunner();
    const std::shared_ptr<MpvVideoOutput> output = MpvVideoOutput::make(player->handle());
    const auto target = std::make_shared<MpvWarmupTarget>();
    const auto draw = [output, target] { return mpvWarmupDraw(*output, *target); };

    bool drawn = false;
    bool contextMade = false;
    if (onThread && watch.goesOn()) {
        // The render context exists before the clip loads, as for a view.
        QCoro::Task<MpvWarmupStep> attaching = onThread(draw, MpvWarmupStepKind::draw);
        contextMade = co_await std::move(attaching) != MpvWarmupStep::dropped;
    }
    bool loaded = false;
    if (contextMade && watch.goesOn()) {
        try {
            QCoro::Task<void> loading = player->command({QByteArrayLiteral("loadfile"), mpvWarmupClip});
            co_await std::move(loading);
            loaded = true;
        } catch (...) {
            // An FFmpeg without its filter input device: nothing to warm with.
        }
    }
    const auto deadline = std::chrono::steady_clock::now() + mpvWarmupFrameLimit;
    while (loaded && watch.goesOn() && std::chrono::steady_clock::now() < deadline) {
        auto pause = QCoro::sleepFor(mpvWarmupPoll);
        co_await std::move(pause);
        if (!watch.goesOn()) break;
        QCoro::Task<MpvWarmupStep> drawing = onThread(draw, MpvWarmupStepKind::draw);
        const MpvWarmupStep step = co_await std::move(drawing);
        if (step == MpvWarmupStep::noFrameYet) continue;
        drawn = step == MpvWarmupStep::drawn;
        break;
    }
    if (contextMade) {
        // The render context goes before the instance, on the thread and in the context it was
        // made in, and before the instance stops: its video output, paused on the frame drawn,
        // then ends at once. Stopped first, it may hand over a frame nobody draws any more and
        // wait 0.2 s for it, while the free waits for it to end.
        QCoro::Task<MpvWarmupStep> freeing = onThread([output, target] {
            output->freeContext(target.get());
            target->framebuffer.reset();
            return MpvWarmupStep::drawn;
        }, MpvWarmupStepKind::free);
        if (co_await std::move(freeing) == MpvWarmupStep::dropped) {
            // The OpenGL context went (its window closed, or the program is ending): freeing the
            // render context now would touch a context that no longer exists. The instance is
            // left as it is.
            player->stopLater();
            mpvWarmupKeepForever(player);
            mpvWarmupKeepForever(output);
            co_return drawn ? MpvWarmupFrameDraw(target->frameDraw) : std::nullopt;
        }
    }
    player->stopLater();
    QCoro::Task<void> disposing = player->dispose(mpvWarmupDisposeLimit);
    co_await std::move(disposing);
    co_return drawn ? MpvWarmupFrameDraw(target->frameDraw) : std::nullopt;
}

} // namespace

void MpvVideoWarmup::playStarted()
{
    ++mpvWarmupPlays;
}

std::chrono::microseconds MpvVideoWarmup::longestWindowStep()
{
    return std::chrono::microseconds(mpvWarmupLongestWindowStep.load());
}

bool MpvVideoWarmup::warmed(const QQuickWindow* window)
{
    const QList<QPointer<QQuickWindow>>& drawn = mpvWarmupDrawnWindows();
    return window && std::any_of(drawn.cbegin(), drawn.cend(),
                                 [window](const QPointer<QQuickWindow>& one) { return one.data() == window; });
}

void MpvVideoWarmup::start(QQuickWindow* window, MpvPlayer::Options options,
                           std::chrono::milliseconds windowBudget)
{
    startDetached(run(window, std::move(options), windowBudget),
                  QStringLiteral("No se pudo preparar el vídeo"));
}

QCoro::Task<bool> MpvVideoWarmup::run(QPointer<QQuickWindow> window, MpvPlayer::Options options,
                                      std::chrono::milliseconds windowBudget)
{
    const MpvWarmupWatch watch{window};
    if (!watch.goesOn() || mpvWarmedWindows().contains(window)) co_return false;
    // The software scene graph draws video without shaders: nothing to warm.
    if (window->rendererInterface()->graphicsApi() != QSGRendererInterface::OpenGL) co_return false;
    mpvWarmedWindows().removeAll(nullptr);
    mpvWarmedWindows().append(window);

    // Silent, paused on its first frame, and nothing on disk.
    options.append({QByteArrayLiteral("vo"), QByteArrayLiteral("libmpv")});
    options.append({QByteArrayLiteral("ao"), QByteArrayLiteral("null")});
    options.append({QByteArrayLiteral("aid"), QByteArrayLiteral("no")});
    options.append({QByteArrayLiteral("sid"), QByteArrayLiteral("no")});
    options.append({QByteArrayLiteral("hwdec"), QByteArrayLiteral("no")});
    options.append({QByteArrayLiteral("pause"), QByteArrayLiteral("yes")});
    options.append({QByteArrayLiteral("cache"), QByteArrayLiteral("no")});
    options.append({QByteArrayLiteral("cache-on-disk"), QByteArrayLiteral("no")});
    // First on a thread and an OpenGL context of their own, which the window never waits for:
    // that pays what a process pays once (libmpv's video output, the driver's shader compiler
    // and its disk cache), however long it takes. Then in the window's own context, where a
    // software driver generates its drawing code again, in short steps while the window is idle.
    // The driver frees its shader compiler's built-in functions with the last context that
    // compiled a shader, and making them again costs a first compile some 10 ms: the warm-up's
    // context lives until the window's has compiled one, which keeps them from then on.
    auto aside = std::make_shared<std::shared_ptr<MpvWarmupGl>>();
    const auto makeAsideRunner = [window, aside]() -> MpvWarmupRunner {
        *aside = window ? MpvWarmupGl::make(window) : nullptr;
        if (!*aside) return {};
        return [gl = *aside](std::function<MpvWarmupStep()> work, MpvWarmupStepKind) {
            return gl->run(std::move(work));
        };
    };
    QCoro::Task<MpvWarmupFrameDraw> asidePlay = mpvWarmupPlay(watch, options, makeAsideRunner);
    bool drawn = false;
    const MpvWarmupFrameDraw asideDraw = co_await std::move(asidePlay);
    // The window's draw costs about what that one did, less the compiler's start. One that took
    // longer (the driver's disk cache still empty, or a machine this busy) would hold a frame of
    // the window too long: the first play then pays it, and fills the cache for the next start.
    if (asideDraw && *asideDraw > windowBudget) {
        drawn = true;
    } else if (asideDraw) {
        const auto makeRunner = [window, watch]() -> MpvWarmupRunner {
            if (!window) return {};
            const auto thread = std::make_shared<MpvWarmupWindowThread>(window, watch);
            return [thread](std::function<MpvWarmupStep()> work, MpvWarmupStepKind kind) {
                return thread->run(std::move(work), kind);
            };
        };
        QCoro::Task<MpvWarmupFrameDraw> inWindow = mpvWarmupPlay(watch, std::move(options), makeRunner);
        drawn = (co_await std::move(inWindow)).has_value();
    }
    aside->reset();
    if (drawn) {
        mpvWarmupDrawnWindows().removeAll(nullptr);
        mpvWarmupDrawnWindows().append(window);
    }
    co_return drawn;
}
