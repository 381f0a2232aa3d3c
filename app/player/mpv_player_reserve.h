#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

#include "app/player/mpv_player.h"

// libmpv instances made on a worker: loading the library (some two hundred shared libraries),
// setting the options and starting an instance cost the UI thread nothing, and the first play
// can start on an instance that is ready.
//
// One instance at most is made ahead, and none is kept once it has been taken: FFmpeg's log
// goes to the first libmpv instance of the process only, so an idle one kept ahead would take
// the HTTP statuses a playing one names its failures with.
class MpvPlayerReserve : public QObject {
    Q_OBJECT
public:
    explicit MpvPlayerReserve(QObject* parent = nullptr) : QObject(parent) {}
    // The application's reserve; it goes with the application object.
    static MpvPlayerReserve& instance();

    // Starts making an instance of these options (its disk cache folder made first), unless one
    // is kept or being made already, or an instance was taken before (then libmpv is loaded, and
    // a kept one would only take FFmpeg's log from the playing ones).
    void prepare(MpvPlayer::Options options, QString cacheDirectory);
    // An instance of these options for the calling thread: the one made ahead when its options
    // are the same, else a new one made on a worker (once one made ahead of other options has
    // been let go). Throws the instance's failure.
    QCoro::Task<std::unique_ptr<MpvPlayer>> take(MpvPlayer::Options options, QString cacheDirectory);
    // Whether an instance is made and waits to be taken.
    bool ready() const;
    // Runs `done` on this thread once the instance being made ahead is made or has failed (libmpv
    // is loaded then, or cannot be); at once when none is being made.
    void whenSettled(std::function<void()> done);

    // A new instance made on a worker, for the calling thread.
    static QCoro::Task<std::unique_ptr<MpvPlayer>> make(MpvPlayer::Options options, QString cacheDirectory);

private:
    struct Kept;
    static QCoro::Task<void> fill(std::shared_ptr<Kept> kept);

    std::shared_ptr<Kept> kept_;
    bool taken_ = false;
};
