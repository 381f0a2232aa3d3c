/*
 * Builds test clips by running ffmpeg on generated pictures and tones, and returns their paths.
 * Each clip function hands ensure() a name and a recipe; ensure() runs the recipe only when that
 * name is absent from the clips folder. Some recipes call mp4() and remux its result, so one
 * request can build two clips. A failing ffmpeg or file write throws std::runtime_error.
 */
#include "media_clips.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>

#include <stdexcept>

namespace {

QString clipsFolder()
{
    // applicationDirPath() needs a QCoreApplication, so one must exist before a clip is requested.
    const QString folder = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("media_clips"));
    QDir().mkpath(folder);
    return folder;
}

const QStringList videoInput{"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25"};
// Equal -g and -keyint_min with scene-cut detection off put keyframes at exact 25-frame steps, one
// second at 25 fps. The one-second HLS segments depend on this, since a segment is cut at a
// keyframe.
const QStringList videoCodec{"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-g", "25",
                             "-keyint_min", "25", "-sc_threshold", "0"};

// Argument order matters: ffmpeg applies options to the next file named, so input options precede
// their -i and codec options come between the last input and the output.
void runFfmpeg(const QStringList& arguments, const QString& workingFolder = {})
{
    QProcess ffmpeg;
    if (!workingFolder.isEmpty()) ffmpeg.setWorkingDirectory(workingFolder);
    // Puts ffmpeg's error text into the same stream that readAll() reads for the exception.
    ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
    ffmpeg.start(QStringLiteral("ffmpeg"), QStringList{"-hide_banner", "-loglevel", "error", "-y"} + arguments);
    // The exit code is read only once the process has finished; a program that cannot start or
    // runs past 60 seconds fails on the first test.
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0)
        throw std::runtime_error("ffmpeg failed: " + ffmpeg.readAll().toStdString());
}

// Makes the clip once: built into a private name, then renamed into place.
template <typename Make> QString ensure(const QString& name, Make make)
{
    const QString target = QDir(clipsFolder()).filePath(name);
    // Existence is the only check, so a changed recipe takes effect only under a new name or after
    // the old clip is deleted.
    if (QFileInfo::exists(target)) return target;
    // The random suffix hides the usual extension, so recipes must name the container with -f
    // instead of leaving ffmpeg to infer it.
    const QString partial = target + QStringLiteral(".") + QUuid::createUuid().toString(QUuid::Id128);
    make(partial);
    // QFile::rename does not overwrite, so a clip already in place is kept.
    if (!QFile::rename(partial, target)) {
        // Another process made it first.
        QFile::remove(partial);
        // For a clip that is a folder, such as "hls", which QFile::remove cannot delete.
        QDir(partial).removeRecursively();
    }
    return target;
}

void writeText(const QString& file, const QByteArray& text)
{
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size())
        throw std::runtime_error("cannot write " + file.toStdString());
}

QString transportStream(const QString& name, int seconds)
{
    return ensure(name, [seconds](const QString& out) {
        // The generated picture and tone have no end of their own; -t sets the length.
        runFfmpeg(videoInput +
                  QStringList{"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000", "-t",
                              QString::number(seconds)} +
                  videoCodec + QStringList{"-c:a", "aac", "-ac", "2", "-f", "mpegts", out});
    });
}

} // namespace

namespace MediaClips {

QString mp4()
{
    return ensure(QStringLiteral("clip.mp4"), [](const QString& out) {
        runFfmpeg(videoInput + QStringList{"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000", "-t", "5"} +
                  videoCodec + QStringList{"-c:a", "aac", "-ac", "2", "-f", "mp4", out});
    });
}

QString mp4IndexFirst()
{
    return ensure(QStringLiteral("clip-index-first.mp4"), [](const QString& out) {
        // Copies the streams without encoding, so picture and sound match mp4(), which is built
        // first if needed.
        runFfmpeg(QStringList{"-i", mp4(), "-c", "copy", "-movflags", "+faststart", "-f", "mp4", out});
    });
}

QString minuteMp4()
{
    return ensure(QStringLiteral("minute.mp4"), [](const QString& out) {
        runFfmpeg(QStringList{"-f", "lavfi", "-i", "testsrc=size=640x360:rate=25", "-t", "60"} + videoCodec +
                  QStringList{"-movflags", "+faststart", "-f", "mp4", out});
    });
}

QString twoMinuteMp4()
{
    return ensure(QStringLiteral("two-minutes.mp4"), [](const QString& out) {
        runFfmpeg(videoInput + QStringList{"-t", "120"} + videoCodec +
                  QStringList{"-movflags", "+faststart", "-f", "mp4", out});
    });
}

QString mkvWithTracks()
{
    return ensure(QStringLiteral("tracks.mkv"), [](const QString& out) {
        // Holds the subtitle files until ffmpeg has finished, then deletes itself with them.
        QTemporaryDir work;
        const QString spa = work.filePath(QStringLiteral("spa.srt"));
        const QString eng = work.filePath(QStringLiteral("eng.srt"));
        writeText(spa, "1\n00:00:00,500 --> 00:00:04,000\nHola\n\n");
        writeText(eng, "1\n00:00:00,500 --> 00:00:04,000\nHello\n\n");
        // Inputs are numbered in order: 0 picture, 1 the 300 Hz tone, 2 the 600 Hz tone, 3 and 4
        // the subtitles. The maps keep that order, so a:0 is the Spanish 300 Hz track with 6
        // channels and a:1 the English 600 Hz one with 2.
        runFfmpeg(videoInput + QStringList{"-f", "lavfi", "-i", "sine=frequency=300:sample_rate=48000",
                                           "-f", "lavfi", "-i", "sine=frequency=600:sample_rate=48000",
                                           "-i", spa, "-i", eng, "-t", "5",
                                           "-map", "0:v", "-map", "1:a", "-map", "2:a", "-map", "3:s", "-map", "4:s"} +
                  videoCodec +
                  QStringList{"-c:a", "aac", "-ac:a:0", "6", "-ac:a:1", "2", "-c:s", "srt",
                              "-metadata:s:a:0", "language=spa", "-metadata:s:a:0", "title=Latino",
                              "-metadata:s:a:1", "language=eng",
                              "-metadata:s:s:0", "language=spa", "-metadata:s:s:1", "language=eng",
                              "-f", "matroska", out});
    });
}

QString mpegTs()
{
    return transportStream(QStringLiteral("clip.ts"), 5);
}

QString longMpegTs()
{
    return transportStream(QStringLiteral("clip-30s.ts"), 30);
}

QString mp4WithCover()
{
    return ensure(QStringLiteral("clip-cover.mp4"), [](const QString& out) {
        QTemporaryDir work;
        const QString cover = QDir(work.path()).filePath(QStringLiteral("cover.png"));
        runFfmpeg(QStringList{"-f", "lavfi", "-i", "color=c=red:size=64x48", "-frames:v", "1", cover});
        // Mapping the cover first makes it v:0, the stream marked as attached picture; the moving
        // video becomes v:1.
        runFfmpeg(QStringList{"-i", cover, "-i", mp4(), "-map", "0", "-map", "1", "-c", "copy",
                              "-disposition:v:0", "attached_pic", "-f", "mp4", out});
    });
}

QString quadrants()
{
    return ensure(QStringLiteral("quadrants.mp4"), [](const QString& out) {
        QStringList inputs;
        // "lime" is ffmpeg's full green, equal to Qt::green; its "green" is darker. The order
        // fixes the places: inputs 0 and 1 form the top row, 2 and 3 the bottom, so 160x120 tiles
        // make 320x240. The silent sound is then input 4.
        for (const char* colour : {"red", "lime", "blue", "white"})
            inputs << "-f" << "lavfi" << "-i" << QStringLiteral("color=c=%1:size=160x120:rate=25").arg(QLatin1String(colour));
        // Silent sound too: an engine opens with video off until a view attaches.
        runFfmpeg(inputs + QStringList{"-f", "lavfi", "-i", "anullsrc=r=48000:cl=stereo", "-filter_complex",
                                       "[0][1]hstack[top];[2][3]hstack[bottom];[top][bottom]vstack[v]", "-map",
                                       "[v]", "-map", "4:a", "-t", "5"} +
                  videoCodec + QStringList{"-c:a", "aac", "-f", "mp4", out});
    });
}

QList<QColor> quadrantColours()
{
    // Must match the order of the inputs in quadrants(). Lossy encoding can shift decoded pixels
    // slightly from these values.
    return {Qt::red, Qt::green, Qt::blue, Qt::white};
}

int hlsSegmentCount()
{
    // Also the clip's length in seconds: 12 seconds cut every second give seg0 to seg11.
    return 12;
}

QString hlsFolder()
{
    return ensure(QStringLiteral("hls"), [](const QString& out) {
        // ffmpeg runs inside this folder, so it must exist first.
        QDir().mkpath(out);
        // Relative names keep the playlist valid after the folder is renamed. A list size of 0
        // keeps every segment in the playlist.
        runFfmpeg(videoInput + QStringList{"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000", "-t",
                                           QString::number(hlsSegmentCount())} +
                      videoCodec +
                      QStringList{"-c:a", "aac", "-ac", "2", "-f", "hls", "-hls_time", "1", "-hls_list_size", "0",
                                  "-hls_segment_filename", "seg%d.ts", "index.m3u8"},
                  out);
    });
}

QByteArray readAll(const QString& file)
{
    QFile in(file);
    // A file that cannot be opened gives the same empty result as an empty file.
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

} // namespace MediaClips
