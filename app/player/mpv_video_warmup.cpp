#include "app/player/mpv_video_warmup.h"

#include <QCoreApplication>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QQuickOpenGLUtils>
#include <QQuickWindow>
#include <QRunnable>
#include <QSGRendererInterface>

#include <QCoro/QCoroTimer>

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

QList<QPointer<QQuickWindow>>& mpvWarmedWindows()
{
    static QList<QPointer<QQuickWindow>> windows;
    return windows;
}

enum class MpvWarmupStep { drawn, noFrameYet, dropped };

// The framebuffer the warm-up draws into; made, used and freed on the render thread only. Its
// address is also the render context's owner.
struct MpvWarmupTarget {
    std::unique_ptr<QOpenGLFramebufferObject> framebuffer;
};

// Work for the window's render thread, with the window's OpenGL context current. The answer
// reaches the UI thread; a job the window drops (not exposed, or gone) answers `dropped`.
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

QCoro::Task<MpvWarmupStep> onRenderThread(QPointer<QQuickWindow> window, std::function<MpvWarmupStep()> work)
{
    if (!window) co_return MpvWarmupStep::dropped;
    auto done = AsyncResult<MpvWarmupStep>::make();
    // Between frames: no frame of the window is drawn for it.
    window->scheduleRenderJob(new MpvWarmupJob(std::move(work), done), QQuickWindow::NoStage);
    auto waiting = done->wait(mpvWarmupJobLimit);
    const std::optional<MpvWarmupStep> step = co_await waiting;
    co_return step.value_or(MpvWarmupStep::dropped);
}

// Render thread: one draw into the warm-up's framebuffer (the first one makes the render
// context); whether it drew a frame of the clip.
MpvWarmupStep mpvWarmupDraw(MpvVideoOutput& output, MpvWarmupTarget& target)
{
    if (!target.framebuffer) target.framebuffer = std::make_unique<QOpenGLFramebufferObject>(mpvWarmupTargetSize);
    bool frame = false;
    const bool drawn = output.renderGl(&target, &MpvVideoOutput::currentContextProcAddress,
                                       int(target.framebuffer->handle()), mpvWarmupTargetSize.width(),
                                       mpvWarmupTargetSize.height(), &frame);
    QOpenGLFramebufferObject::bindDefault();
    QQuickOpenGLUtils::resetOpenGLState();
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

} // namespace

void MpvVideoWarmup::playStarted()
{
    ++mpvWarmupPlays;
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
    QCoro::Task<std::unique_ptr<MpvPlayer>> making = MpvPlayerReserve::make(options, QString());
    std::shared_ptr<MpvPlayer> player(co_await std::move(making));
    const std::shared_ptr<MpvVideoOutput> output = MpvVideoOutput::make(player->handle());
    const auto target = std::make_shared<MpvWarmupTarget>();
    const auto draw = [output, target] { return mpvWarmupDraw(*output, *target); };

    bool drawn = false;
    bool contextMade = false;
    if (watch.goesOn()) {
        // The render context exists before the clip loads, as for a view.
        QCoro::Task<MpvWarmupStep> attaching = onRenderThread(window, draw);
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
        QCoro::Task<MpvWarmupStep> drawing = onRenderThread(window, draw);
        const MpvWarmupStep step = co_await std::move(drawing);
        if (step == MpvWarmupStep::noFrameYet) continue;
        drawn = step == MpvWarmupStep::drawn;
        break;
    }

    player->stopLater();
    if (contextMade) {
        // The render context goes before the instance, on the thread and in the context it was
        // made in.
        QCoro::Task<MpvWarmupStep> freeing = onRenderThread(window, [output, target] {
            output->freeContext(target.get());
            target->framebuffer.reset();
            return MpvWarmupStep::drawn;
        });
        if (co_await std::move(freeing) == MpvWarmupStep::dropped) {
            // The window went with its OpenGL context: freeing the render context now would
            // touch a context that no longer exists. The instance is left as it is.
            mpvWarmupKeepForever(player);
            mpvWarmupKeepForever(output);
            co_return drawn;
        }
    }
    QCoro::Task<void> disposing = player->dispose(mpvWarmupDisposeLimit);
    co_await std::move(disposing);
    co_return drawn;
}
