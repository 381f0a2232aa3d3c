#include "app/player/mpv_video_warmup.h"

#include <QCoreApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QThread>

#include <QCoro/QCoroTimer>

#include <algorithm>
#include <functional>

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

enum class MpvWarmupStep { drawn, noFrameYet, dropped };

// The framebuffer the warm-up draws into; made, used and freed on the warm-up's thread only. Its
// address is also the render context's owner.
struct MpvWarmupTarget {
    std::unique_ptr<QOpenGLFramebufferObject> framebuffer;
};

// A step for the warm-up's thread, with its OpenGL context current. The answer reaches the UI
// thread; a step that never runs (the thread ended first) or finds no context answers `dropped`.
class MpvWarmupJob {
public:
    MpvWarmupJob(std::function<MpvWarmupStep()> work, std::shared_ptr<AsyncResult<MpvWarmupStep>> done)
        : work_(std::move(work)), done_(std::move(done))
    {
    }
    ~MpvWarmupJob()
    {
        if (!ran_) answer(MpvWarmupStep::dropped);
    }
    MpvWarmupJob(const MpvWarmupJob&) = delete;
    MpvWarmupJob& operator=(const MpvWarmupJob&) = delete;
    void run()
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

// With the warm-up's OpenGL context current: one draw into its framebuffer (the first one makes
// the render context); whether it drew a frame of the clip.
MpvWarmupStep mpvWarmupDraw(MpvVideoOutput& output, MpvWarmupTarget& target)
{
    if (!target.framebuffer) target.framebuffer = std::make_unique<QOpenGLFramebufferObject>(mpvWarmupTargetSize);
    bool frame = false;
    const bool drawn = output.renderGl(&target, &MpvVideoOutput::currentContextProcAddress,
                                       int(target.framebuffer->handle()), mpvWarmupTargetSize.width(),
                                       mpvWarmupTargetSize.height(), &frame);
    if (!drawn) return MpvWarmupStep::dropped;
    return frame ? MpvWarmupStep::drawn : MpvWarmupStep::noFrameYet;
}

// Never destroyed, not even at exit.
void mpvWarmupKeepForever(std::shared_ptr<void> kept)
{
    static auto* const keptForever = new QList<std::shared_ptr<void>>;
    keptForever->append(std::move(kept));
}

// A warm-up goes on while its window lives and no play has started since it began.
struct MpvWarmupWatch {
    QPointer<QQuickWindow> window;
    int plays = mpvWarmupPlays;
    bool goesOn() const { return window && plays == mpvWarmupPlays; }
};

// Runs a step where the warm-up draws, with its OpenGL context current.
using MpvWarmupRunner = std::function<QCoro::Task<MpvWarmupStep>(std::function<MpvWarmupStep()>)>;

// One instance plays the clip's first frame through `makeRunner`'s runner, then ends; whether a
// picture was drawn. The runner is made once the instance exists: libmpv is loaded by then, and
// making it cannot wait for the dynamic loader while the library loads on a worker.
QCoro::Task<bool> mpvWarmupPlay(MpvWarmupWatch watch, MpvPlayer::Options options,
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
        QCoro::Task<MpvWarmupStep> attaching = onThread(draw);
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
        QCoro::Task<MpvWarmupStep> drawing = onThread(draw);
        const MpvWarmupStep step = co_await std::move(drawing);
        if (step == MpvWarmupStep::noFrameYet) continue;
        drawn = step == MpvWarmupStep::drawn;
        break;
    }
    player->stopLater();
    if (contextMade) {
        // The render context goes before the instance, on the thread and in the context it was
        // made in.
        QCoro::Task<MpvWarmupStep> freeing = onThread([output, target] {
            output->freeContext(target.get());
            target->framebuffer.reset();
            return MpvWarmupStep::drawn;
        });
        if (co_await std::move(freeing) == MpvWarmupStep::dropped) {
            // The OpenGL context went (its window closed, or the program is ending): freeing the
            // render context now would touch a context that no longer exists. The instance is
            // left as it is.
            mpvWarmupKeepForever(player);
            mpvWarmupKeepForever(output);
            co_return drawn;
        }
    }
    QCoro::Task<void> disposing = player->dispose(mpvWarmupDisposeLimit);
    co_await std::move(disposing);
    co_return drawn;
}

} // namespace

void MpvVideoWarmup::playStarted()
{
    ++mpvWarmupPlays;
}

bool MpvVideoWarmup::warmed(const QQuickWindow* window)
{
    const QList<QPointer<QQuickWindow>>& drawn = mpvWarmupDrawnWindows();
    return window && std::any_of(drawn.cbegin(), drawn.cend(),
                                 [window](const QPointer<QQuickWindow>& one) { return one.data() == window; });
}

void MpvVideoWarmup::start(QQuickWindow* window, MpvPlayer::Options options)
{
    startDetached(run(window, std::move(options)), QStringLiteral("No se pudo preparar el vídeo"));
}

QCoro::Task<bool> MpvVideoWarmup::run(QPointer<QQuickWindow> window, MpvPlayer::Options options)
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
    QCoro::Task<bool> playing = mpvWarmupPlay(watch, std::move(options), [window]() -> MpvWarmupRunner {
        const std::shared_ptr<MpvWarmupGl> gl = window ? MpvWarmupGl::make(window) : nullptr;
        if (!gl) return {};
        return [gl](std::function<MpvWarmupStep()> work) { return gl->run(std::move(work)); };
    });
    const bool drawn = co_await std::move(playing);
    if (drawn) {
        mpvWarmupDrawnWindows().removeAll(nullptr);
        mpvWarmupDrawnWindows().append(window);
    }
    co_return drawn;
}
