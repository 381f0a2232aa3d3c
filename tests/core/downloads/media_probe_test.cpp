/*
 * Checks the functions that read ffmpeg's printed text: what it says of an input file, how it was
 * built and which encoders it offers. They are given fixed text and start no process, so layouts
 * that are hard to produce with real files can be tested too. The probe takes its facts from
 * ffmpeg's own lines about the input and leaves a field empty when it is missing or out of range.
 * Only text that describes no input gives no probe at all.
 */
#include <gtest/gtest.h>

#include "core/downloads/ffmpeg_runner.h"
#include "core/downloads/media_probe.h"

namespace {

// One text and the probe expected from it. An empty expected value means the text describes no
// input, which is not the same as a probe whose fields are all empty.
struct ProbeCase {
    const char* name;
    // Kept as UTF-8 and converted just before parsing, with ffmpeg's indentation intact, since the
    // layout helps to tell its own lines from tags.
    const char* text;
    std::optional<MediaProbe> expected;
};

// Has no default arguments, so every case must say outright which facts it expects to be missing.
MediaProbe probeOf(QStringList containers, std::optional<QString> video, std::optional<QString> pixel,
                   std::optional<int> height, QList<ProbedAudio> audio, QList<ProbedSubtitle> subtitles,
                   std::optional<qint64> duration)
{
    return MediaProbe{containers, video, pixel, height, audio, subtitles, duration};
}

} // namespace

// Durations become milliseconds: 01:02:03.456 is 3600000 + 120000 + 3456 = 3723456. Further digits
// are rounded half up, so 1.2345 seconds gives 1235, and a fraction of forty digits must not
// overflow but round to 2000. The largest accepted value, 100000:59:59.999, gives 360003599999,
// which needs 64 bits.
TEST(MediaProbeParse, ReadsWhatTheConverterSaysOfItsInput)
{
    // A duration counts only on ffmpeg's own line for the input. The same words in a title, in the
    // continued line of a comment or after the output line are ignored. Hours above 100000 or
    // minutes above 59 leave the duration empty, but the rest of the probe is kept.
    const ProbeCase cases[] = {
        {"cover before the main video",
         "Input #0, mov,mp4,m4a,3gp,3g2,mj2, from 'file:/v/a.mp4':\n"
         "  Duration: 00:00:05.00, start: 0.000000, bitrate: 177 kb/s\n"
         "  Stream #0:0: Video: mjpeg (Baseline), yuvj420p(pc, bt470bg/unknown/unknown), 600x600 (attached "
         "pic)\n"
         "  Stream #0:1[0x1](und): Video: hevc (Main 10) (hvc1 / 0x31637668), yuv420p10le(tv), 3840x2160, 25 "
         "fps\n"
         "  Stream #0:2[0x2](und): Audio: aac (LC) (mp4a / 0x6134706D), 48000 Hz, stereo, fltp\n",
         probeOf({"mov", "mp4", "m4a", "3gp", "3g2", "mj2"}, "hevc", "yuv420p10le", 2160, {{"aac"}}, {},
                 5000)},
        {"duration with a bitrate, bracketed id, language and a capital codec with a profile",
         "Input #0, matroska,webm, from 'file:/v/b.mkv':\n"
         "  Duration: 01:02:03.456, start: 0.000000, bitrate: 1234 kb/s\n"
         "  Stream #0:0: Video: h264 (High), nv12, 1920x1080 [SAR 1:1 DAR 16:9], 25 fps\n"
         "  Stream #0:1[0x1100](spa): Audio: AC3 (Dolby Digital) (ac-3 / 0x332D6361), 48000 Hz, 5.1(side)\n"
         "  Stream #0:2(eng): Subtitle: subrip (default)\n"
         "  Stream #0:3(eng): Subtitle: hdmv_pgs_subtitle (pgssub), 1920x1080\n",
         probeOf({"matroska", "webm"}, "h264", "nv12", 1080, {{"ac3"}}, {{"subrip"}, {"hdmv_pgs_subtitle"}},
                 3723456)},
        {"duration not available, no pixel format",
         "Input #0, mpegts, from 'file:/v/c.ts':\n"
         "  Duration: N/A, start: 1.400000, bitrate: N/A\n"
         "  Stream #0:0[0x100]: Video: mpeg2video ([2][0][0][0] / 0x0002), 720x576\n",
         probeOf({"mpegts"}, "mpeg2video", std::nullopt, 576, {}, {}, std::nullopt)},
        {"fractions of a millisecond round half up", "Input #0, wav, from 'x':\n  Duration: 00:00:01.2345\n",
         probeOf({"wav"}, std::nullopt, std::nullopt, std::nullopt, {}, {}, 1235)},
        {"only subtitles and no input line",
         "  Stream #0:0: Subtitle: subrip\n  Stream #0:1: Subtitle: ass\n", std::nullopt},
        {"a title tag that looks like a duration, before ffmpeg's own line",
         "Input #0, mov,mp4, from 'file:/v/d.mp4':\n"
         "  Metadata:\n"
         "    title           : Duration: 99999999999:00:00.00\n"
         "    comment         : one\n"
         "                    : Duration: 5:00:00.00\n"
         "  Duration: 00:01:00.00, start: 0.000000, bitrate: 177 kb/s\n"
         "  Stream #0:0: Audio: aac (LC), 48000 Hz, stereo, fltp\n",
         probeOf({"mov", "mp4"}, std::nullopt, std::nullopt, std::nullopt, {{"aac"}}, {}, 60000)},
        {"only a tag says a duration",
         "Input #0, wav, from 'x':\n  Metadata:\n    title           : Duration: 00:00:09.00\n"
         "  Stream #0:0: Audio: pcm_s16le, 8000 Hz\n",
         probeOf({"wav"}, std::nullopt, std::nullopt, std::nullopt, {{"pcm_s16le"}}, {}, std::nullopt)},
        {"a duration line of the output, not the input",
         "Input #0, wav, from 'x':\nOutput #0, mp4, to 'y':\n  Duration: 00:00:09.00\n",
         probeOf({"wav"}, std::nullopt, std::nullopt, std::nullopt, {}, {}, std::nullopt)},
        {"thirteen digits of hours", "Input #0, wav, from 'x':\n  Duration: 9999999999999:00:00.00\n",
         probeOf({"wav"}, std::nullopt, std::nullopt, std::nullopt, {}, {}, std::nullopt)},
        {"hours past any file", "Input #0, wav, from 'x':\n  Duration: 100001:00:00.00\n",
         probeOf({"wav"}, std::nullopt, std::nullopt, std::nullopt, {}, {}, std::nullopt)},
        {"the longest hours", "Input #0, wav, from 'x':\n  Duration: 100000:59:59.999\n",
         probeOf({"wav"}, std::nullopt, std::nullopt, std::nullopt, {}, {}, 360003599999)},
        {"minutes past 59", "Input #0, wav, from 'x':\n  Duration: 00:61:00.00\n",
         probeOf({"wav"}, std::nullopt, std::nullopt, std::nullopt, {}, {}, std::nullopt)},
        {"a fraction of 40 digits",
         "Input #0, wav, from 'x':\n  Duration: 00:00:01.9999999999999999999999999999999999999999\n",
         probeOf({"wav"}, std::nullopt, std::nullopt, std::nullopt, {}, {}, 2000)},
        {"nothing at all", "file:/v/x: Invalid data found when processing input\n", std::nullopt},
    };
    // The stream lines hold traps as well. The attached picture comes first, yet the hevc stream
    // behind it is the one described. The codec tag 0x31637668 has the shape of a width and
    // height, but the height must come from 3840x2160. Codec names are put in lower case, so AC3
    // becomes ac3, and a missing pixel format does not stop 720x576 from giving 576.
    for (const ProbeCase& c : cases) {
        // Compares whole probes, so a field filled in by mistake fails the case just as a missing
        // one does. Stream lines alone are not enough: without an input line the result is empty.
        EXPECT_EQ(parseFfmpegProbe(QString::fromUtf8(c.text)), c.expected) << c.name;
    }
}

// Both answers come from plain text, so they are tested here without depending on how the
// installed ffmpeg was built.
TEST(MediaProbeParse, TellsLgplBuildsAndVideoEncoders)
{
    // The answer is yes only when a configuration line is there and names neither --enable-gpl nor
    // --enable-nonfree. Text without that line, and empty text, count as no, so an unknown build
    // is never taken for an LGPL one.
    const struct {
        const char* text;
        bool lgpl;
    } builds[] = {
        {"ffmpeg version 7.1\nconfiguration: --enable-shared --disable-static\nlibavutil 59\n", true},
        {"ffmpeg version 5.1\nconfiguration: --prefix=/usr --enable-gpl --enable-libx264\n", false},
        {"ffmpeg version 5.1\nconfiguration: --enable-nonfree\n", false},
        {"ffmpeg version 5.1\nbuilt with gcc 12\n", false},
        {"", false},
    };
    for (const auto& build : builds) {
        EXPECT_EQ(isLgplBuild(QString::fromUtf8(build.text)), build.lgpl) << build.text;
    }

    // The first letter of the flags gives the kind and the next word the name. The legend above
    // the dashes uses the same letters, and the description may repeat a codec name, so neither
    // can stand in for the name column.
    const QString encoders = QStringLiteral(" V..... = Video\n"
                                            " A..... = Audio\n"
                                            " ------\n"
                                            " V....D libx264              libx264 H.264 (codec h264)\n"
                                            " V..... h264_vaapi           H.264/AVC (VAAPI) (codec h264)\n"
                                            " A....D aac                  AAC (Advanced Audio Coding)\n"
                                            " S..... mov_text             3GPP Timed Text subtitle\n");
    const QSet<QString> video = parseVideoEncoders(encoders);
    // The first two differ in their last flag, D or a dot, and both must be found; the audio and
    // subtitle rows must not be.
    EXPECT_TRUE(video.contains("libx264"));
    EXPECT_TRUE(video.contains("h264_vaapi"));
    EXPECT_FALSE(video.contains("aac"));
    EXPECT_FALSE(video.contains("mov_text"));
}
