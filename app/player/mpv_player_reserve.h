#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <memory>

#include "app/player/mpv_player.h"

// libmpv instances made on a worker: loading the library (some two hundred shared libraries),
// setting the options and starting an instance cost the UI thread nothing, and a play can start
// on an instance that is ready. Once prepare() has been called one instance is kept ahead, and
// each one taken is followed by the next.
class MpvPlayerReserve : public QObject {
    Q_OBJECT
public:
    // The application's reserve; it goes with the application object.
    static MpvPlayerReserve& instance();

    // Starts making an instance of these options (its disk cache folder made first), unless one
    // is kept or being made already.
    void prepare(MpvPlayer::Options options, QString cacheDirectory);
    // An instance of these options for the calling thread: the kept one when its options are
    // the same (then the next is prepared), else a new one made on a worker. Throws the
    // instance's failure.
    QCoro::Task<std::unique_ptr<MpvPlayer>> take(MpvPlayer::Options options, QString cacheDirectory);
    // Whether an instance is made and waits to be taken.
    bool ready() const;

    // A new instance made on a worker, for the calling thread.
    static QCoro::Task<std::unique_ptr<MpvPlayer>> make(MpvPlayer::Options options, QString cacheDirectory);

private:
    using QObject::QObject;
    struct Kept;
    static QCoro::Task<void> fill(std::shared_ptr<Kept> kept);

    std::shared_ptr<Kept> kept_;
};
