#include "app/player/mpv_player_reserve.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QThread>

#include "core/util/async_result.h"
#include "core/util/off_thread.h"

struct MpvPlayerReserve::Kept {
    MpvPlayer::Options options;
    QString cacheDirectory;
    std::shared_ptr<AsyncResult<bool>> ready = AsyncResult<bool>::make();
    std::unique_ptr<MpvPlayer> player;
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
    QCoro::Task<MpvPlayer*> making = runOffThread([options, cacheDirectory, target]() -> MpvPlayer* {
        // libmpv does not make the folder itself; without it the disk cache (and seeking back
        // in a stream that cannot be read again) fails.
        if (!cacheDirectory.isEmpty()) QDir().mkpath(cacheDirectory);
        auto player = std::make_unique<MpvPlayer>(options);
        player->moveToThread(target);
        return player.release();
    });
    co_return std::unique_ptr<MpvPlayer>(co_await std::move(making));
}

bool MpvPlayerReserve::ready() const
{
    return kept_ && kept_->ready->settled() && kept_->player;
}

void MpvPlayerReserve::prepare(MpvPlayer::Options options, QString cacheDirectory)
{
    if (kept_) return;
    kept_ = std::make_shared<Kept>();
    kept_->options = std::move(options);
    kept_->cacheDirectory = std::move(cacheDirectory);
    auto filling = fill(kept_); // runs on by itself
}

QCoro::Task<std::unique_ptr<MpvPlayer>> MpvPlayerReserve::take(MpvPlayer::Options options, QString cacheDirectory)
{
    if (kept_ && kept_->options == options && kept_->cacheDirectory == cacheDirectory) {
        const std::shared_ptr<Kept> kept = std::exchange(kept_, nullptr);
        prepare(options, cacheDirectory);
        auto waiting = kept->ready->wait();
        co_await waiting;
        if (kept->player) co_return std::move(kept->player);
    }
    QCoro::Task<std::unique_ptr<MpvPlayer>> making = make(std::move(options), std::move(cacheDirectory));
    co_return co_await std::move(making);
}
