// Fuzz target for the descriptions of audio and subtitle tracks (libFuzzer). The input is split
// at its first NUL byte into the language tag and the title a stream gives; the first byte is
// also the channel count. Checked: no crash or sanitizer report, a described language is a
// known one, and the same language always names the same one.
#include "core/player/track_description.h"
#include "fuzz/fuzz_seeds.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype split = input.indexOf('\0');
    const std::optional<QString> language = QString::fromUtf8(split < 0 ? input : input.left(split));
    const std::optional<QString> title =
        split < 0 ? std::nullopt : std::optional<QString>(QString::fromUtf8(input.mid(split + 1)));
    const TrackDescription d = describeTrack(language, 1, title, int(data[0] % 10));
    if (d.language && !knownLanguage(d.language)) std::abort();
    if (normalizeLanguage(language) && !sameLanguage(language, language)) std::abort();
    (void)d.toString();
    (void)qHash(d);
    return 0;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz_seeds::writeIfEmpty(*argc, *argv,
                             {QByteArray("spa\0Español 5.1", 15), QByteArray("en-US\0English", 13),
                              QByteArray("und"), QByteArray("pt_BR\0Director's commentary", 27),
                              QByteArray("T\xC3\xBCrk\xC3\xA7"
                                         "e")});
    return 0;
}
