// Fuzz target for the channel classifier (libFuzzer): scripts/fuzz.sh channel_classifier.
//
// The first input byte says which of group, guide id, country and language are present (bits 0
// to 3) and whether the texts are UTF-16 (bit 4: lone surrogates included) rather than UTF-8; the
// rest holds name, group, guide id, country and language separated by "\x1F". Checked: no crash or
// sanitizer report, and the same profile as the plain regular-expression classifier of the tests
// for well-formed texts.
#include "core/organize/channel_classifier.h"
#include "fuzz/fuzz_seeds.h"
#include "tests/core/organize/reference_classifier.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

QString textOf(const QByteArray& bytes, bool utf16)
{
    if (!utf16) return QString::fromUtf8(bytes);
    return QString(reinterpret_cast<const QChar*>(bytes.constData()), bytes.size() / 2);
}

// A seed written in pieces is put in parentheses: one text, not a missing comma.
const char* const kSeeds[] = {
    ("\x0F"
    "ES: Canal 7 HD\x1F"
    "MX | Deportes\x1F"
    "canal7.es@SD\x1F"
    "uk\x1F"
    "es-MX"),
    ("\x01"
    "[MX] [LAT] [HD] Canal 5 (Pacific) +1\x1F"
    "RADIO FM"),
    ("\x03"
    "Event 12: UFC (FULL HD) [Backup] 24/7\x1F"
    "PPV EVENTS\x1F"
    "x.\xE2\x84\xAAr"),
    ("\x0C"
    "\xEF\xBB\xBF"
    "TR:\xE2\x80\x83TRT \xC4\xB0zmir\xC2\xA0"
    "4K\x1F\x1F\x1F"
    "Estados Unidos\x1F"
    "latam"),
    ("\x01"
    "\xD8\xA7\xD9\x84\xD8\xA3\xD8\xAE\xD8\xA8\xD8\xA7\xD8\xB1 +18 \xF0\x9D\x94\xB8\x1F"
    "Adult Swim"),
};

// PCRE refuses ill-formed UTF-16 (a lone surrogate) and then matches nothing, so the reference
// only judges well-formed texts; the scanners treat a lone surrogate as one non-letter character,
// as an ECMAScript Unicode pattern does. Texts decoded from a playlist are always well-formed.
bool wellFormed(const std::optional<QString>& text)
{
    if (!text) return true;
    for (qsizetype i = 0; i < text->size(); ++i) {
        const QChar c = text->at(i);
        if (c.isHighSurrogate() && i + 1 < text->size() && text->at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const uint8_t mode = data[0];
    const QList<QByteArray> fields =
        QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1)).split('\x1F');
    const auto field = [&](int index, int bit) -> std::optional<QString> {
        if (!(mode & (1 << bit))) return std::nullopt;
        return textOf(fields.value(index), mode & 0x10);
    };
    const ChannelTexts channel{textOf(fields.value(0), mode & 0x10), field(1, 0), field(2, 1), field(3, 2),
                               field(4, 3)};
    ChannelClassifier fast;
    const ChannelProfile got = fast.classify(channel);
    for (const std::optional<QString>& text :
         {std::optional(channel.name), channel.group, channel.tvgId, channel.country, channel.language}) {
        if (!wellFormed(text)) return 0;
    }
    ReferenceClassifier reference;
    const ChannelProfile want = reference.classify(channel);
    if (got != want) {
        std::fprintf(stderr, "scanners:  %s %s\nreference: %s %s\n", qPrintable(got.diagnosticText()),
                     qPrintable(got.groupKey()), qPrintable(want.diagnosticText()),
                     qPrintable(want.groupKey()));
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    QList<QByteArray> seeds;
    for (const char* seed : kSeeds)
        seeds.append(QByteArray(seed));
    fuzz_seeds::writeIfEmpty(*argc, *argv, seeds);
    return 0;
}
