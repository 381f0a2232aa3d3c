#pragma once

#include <QObject>
#include <QString>

// FFmpeg's log is one per process, and libmpv hands it to the first of its cores: a core made
// while another still lives hears none of FFmpeg's lines (the HTTP status of a failed opening
// among them), and once that first core is gone nobody does. The program takes the log itself
// after each core starts and passes its warnings and errors on to every player.
class FfmpegLog : public QObject {
    Q_OBJECT
public:
    // The one relay, on the program's main thread.
    static FfmpegLog* instance();
    // Takes FFmpeg's log (again): a core's start may just have handed it to that core. Nothing
    // when libmpv's FFmpeg cannot be found.
    static void take();

signals:
    // A warning or error of FFmpeg; level is "warn" or "error", as libmpv names them.
    void line(const QString& level, const QString& text);

private:
    FfmpegLog() = default;
};
