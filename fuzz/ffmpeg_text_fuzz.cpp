// Fuzz target for what the converter writes (libFuzzer): scripts/fuzz.sh ffmpeg_text. The
// input is read as the description of a file ("-i"), the version text and the encoder list.
// Checked: no crash or sanitizer report, and a duration is never negative nor past the longest
// the reader accepts (100,000 hours).
#include "core/downloads/ffmpeg_runner.h"
#include "core/downloads/media_probe.h"
#include "fuzz/fuzz_seeds.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    if (const std::optional<MediaProbe> probe = parseFfmpegProbe(text); probe && probe->durationMs) {
        constexpr qint64 longest = 100001LL * 3600 * 1000;
        if (*probe->durationMs < 0 || *probe->durationMs >= longest) std::abort();
    }
    isLgplBuild(text);
    parseVideoEncoders(text);
    return 0;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // The tests' descriptions.
    fuzz_seeds::writeIfEmpty(
        *argc, *argv,
        {"Input #0, mov,mp4,m4a,3gp,3g2,mj2, from 'file:/v/a.mp4':\n"
         "  Metadata:\n"
         "    title           : Duration: 99999999999:00:00.00\n"
         "  Duration: 00:00:05.00, start: 0.000000, bitrate: 177 kb/s\n"
         "  Stream #0:0: Video: mjpeg (Baseline), yuvj420p(pc, bt470bg/unknown/unknown), 600x600 (attached pic)\n"
         "  Stream #0:1[0x1](und): Video: hevc (Main 10) (hvc1 / 0x31637668), yuv420p10le(tv), 3840x2160, 25 fps\n"
         "  Stream #0:2[0x2](und): Audio: aac (LC) (mp4a / 0x6134706D), 48000 Hz, stereo, fltp\n"
         "  Stream #0:3(eng): Subtitle: subrip (default)\n",
         "Input #0, mpegts, from 'file:/v/c.ts':\n  Duration: N/A, start: 1.400000, bitrate: N/A\n"
         "  Stream #0:0[0x100]: Video: mpeg2video ([2][0][0][0] / 0x0002), 720x576\n",
         "ffmpeg version 5.1.4\nconfiguration: --prefix=/usr --enable-libx264 --enable-gpl\n",
         "Encoders:\n V..... = Video\n ------\n V....D libx264              libx264 H.264\n"
         " V....D h264_vaapi           H.264/AVC (VAAPI)\n A....D aac                  AAC\n"});
    return 0;
}
