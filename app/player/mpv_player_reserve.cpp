#include "app/player/mpv_player_reserve.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QThread>

#include <chrono>

#include "core/util/async_result.h"
#include "core/util/off_thread.h"
#include "core/util/start_detached.h"

namespace {

constexpr std::chrono::seconds mpvReserveDisposeLimit{10};

// Stops an instance nobody took, its libmpv ended on a worker.
void mpvReserveDiscard(std::unique_ptr<MpvPlayer> player)
{
    if (!player) return;
    std::shared_ptr<MpvPlayer> shared(player.release());
    startDetached(shared->dispose(mpvReserveDisposeLimit), QStringLiteral("No se pudo liberar el reproductor"),
                  shared);
}

} // namespace

struct MpvPlayerReserve::Kept {
    MpvPlayer::Options options;
    QString cacheDirectory;
    std::shared_ptr<AsyncResult<bool>> ready = AsyncResult<bool>::make();
    std::unique_ptr<MpvPlayer> player;
    QList<std::function<void()>> whenSettled;
};

QCoro::Task<void> MpvPlayerReserve::fill(std::shared_ptr<Kept> kept)
{
    try {
        QCoro::Task<std::unique_ptr<MpvPlayer>> making = MpvPlayerReserve::make(kept->options, kept->cacheDirectory);
        kept->player = co_await std::move(making);
    } catch (...) {
        // Taking it makes a new one, which reports the failure.
    }
    kept->ready->complete(true);
    for (const std::function<void()>& done : std::exchange(kept->whenSettled, {}))
        done();
}

MpvPlayerReserve& MpvPlayerReserve::instance()
{
    static QPointer<MpvPlayerReserve> reserve;
    if (!reserve) reserve = new MpvPlayerReserve(QCoreApplication::instance());
    return *reserve;
}

QCoro::Task<std::unique_ptr<MpvPlayer>> MpvPlayerReserve::make(MpvPlayer::Options options, QString cacheDirectory)
{
    QThread* target = QThread::currentThread();
    // The made instance stays in this box until the caller takes it: a caller gone before the
    // worker ends (its task destroyed) leaves it to the box, which stops it.
    struct Box {
        std::unique_ptr<MpvPlayer> player;
        ~Box()
        {
            if (!player) return;
            MpvPlayer* left = player.release();
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [left] { mpvReserveDiscard(std::unique_ptr<MpvPlayer>(left)); },
                Qt::QueuedConnection);
        }
    };
    QCoro::Task<std::shared_ptr<Box>> making = runOffThread([options, cacheDirectory, target] {
        // libmpv does not make the folder itself; without it the disk cache (and seeking back
        // in a stream that cannot be read again) fails.
        if (!cacheDirectory.isEmpty()) QDir().mkpath(cacheDirectory);
        auto box = std::make_shared<Box>();
        box->player = std::make_unique<MpvPlayer>(options);
        box->player->moveToThread(target);
        return box;
    });
    const std::shared_ptr<Box> box = co_await std::move(making);
    co_return std::move(box->player);
}

bool MpvPlayerReserve::ready() const
{
    return kept_ && kept_->ready->settled() && kept_->player;
}

void MpvPlayerReserve::whenSettled(std::function<void()> done)
{
    if (kept_ && !kept_->ready->settled())
        kept_->whenSettled.append(std::move(done));
    else
        done();
}

void MpvPlayerReserve::prepare(MpvPlayer::Options options, QString cacheDirectory)
{
    if (kept_ || taken_) return;
    kept_ = std::make_shared<Kept>();
    kept_->options = std::move(options);
    kept_->cacheDirectory = std::move(cacheDirectory);
    auto filling = fill(kept_); // runs on by itself
}

QCoro::Task<std::unique_ptr<MpvPlayer>> MpvPlayerReserve::take(MpvPlayer::Options options, QString cacheDirectory)
{
    taken_ = true;
    if (const std::shared_ptr<Kept> kept = std::exchange(kept_, nullptr)) {
        auto waiting = kept->ready->wait();
        co_await waiting;
        if (kept->player && kept->options == options && kept->cacheDirectory == cacheDirectory)
            co_return std::move(kept->player);
        // Gone before the new one starts, which then receives FFmpeg's log.
        if (kept->player) {
            std::unique_ptr<MpvPlayer> other = std::move(kept->player);
            QCoro::Task<void> stopping = other->dispose(mpvReserveDisposeLimit);
            co_await std::move(stopping);
        }
    }
    QCoro::Task<std::unique_ptr<MpvPlayer>> making = make(std::move(options), std::move(cacheDirectory));
    co_return co_await std::move(making);
}
