// Fuzz target for the phone's sealed change sets (libFuzzer): scripts/fuzz.sh tv_lists.
//
// The first input byte picks what the rest is:
//   0: an envelope text, opened with a fixed pairing's keys;
//   1: a plaintext, sealed as a change set with those keys and opened again: opening must give
//      an object or refuse it as "json" or "content", never an earlier code;
//   2: a JSON text, read as a change set and, when that works, written and read back to the
//      same text.
// Checked besides: no crash or sanitizer report.
#include "core/tv_lists/tv_lists_crypto.h"
#include "core/tv_lists/tv_lists_format_error.h"
#include "core/tv_lists/tv_lists_messages.h"
#include "fuzz/fuzz_seeds.h"

#include <QJsonDocument>

#include <cstdint>
#include <cstdlib>

namespace {

const TvListsKeys& fixedKeys()
{
    static const TvListsKeys keys =
        TvListsKeys::derive(QByteArray::fromHex("000102030405060708090a0b0c0d0e0f"));
    return keys;
}

void readChanges(const QJsonObject& object)
{
    try {
        const QByteArray written = TvListsChanges::fromJson(object).toJson();
        const QByteArray again = TvListsChanges::fromJson(QJsonDocument::fromJson(written).object()).toJson();
        if (again != written) std::abort();
    } catch (const TvListsFormatError&) {
    }
}

void openAndRead(const QString& text)
{
    try {
        readChanges(TvListsCrypto::open(fixedKeys(), text));
    } catch (const TvListsCryptoException&) {
    }
}

void sealThenOpen(const QByteArray& plain)
{
    const QString sealed = TvListsCrypto::seal(fixedKeys(), TvListsEnvelopeType::changes, plain);
    try {
        readChanges(TvListsCrypto::open(fixedKeys(), sealed));
    } catch (const TvListsCryptoException& e) {
        if (e.code() != QLatin1String("json") && e.code() != QLatin1String("content")) std::abort();
    }
}

// A seed written in pieces is put in parentheses: one text, not a missing comma.
const char* const kSeeds[] = {
    R"({"t":"changes","cid":"0123abcd","ops":[{"op":"delete","id":"ABC"}]})",
    (R"({"t":"changes","cid":"0a1b2c3d","ops":[{"op":"add","list":{"name":"x","kind":"xtream","server":"h.tv",)"
    R"("username":"u","password":"p","active":true}},{"op":"rename","id":"A","name":" N "},5]})"),
    R"({"t":"changes","cid":"0a1b2c3d","ops":[{"op":"edit","id":"A","list":{"kind":"m3u","url":"h.tv","epg":""}}]})",
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const QByteArray rest(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    switch (data[0] % 3) {
    case 0:
        openAndRead(QString::fromLatin1(rest));
        break;
    case 1:
        sealThenOpen(rest);
        break;
    default:
        readChanges(QJsonDocument::fromJson(rest).object());
    }
    return 0;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Each change set as an envelope, as a plaintext to seal and as JSON.
    QList<QByteArray> seeds;
    for (const char* seed : kSeeds) {
        const QString sealed = TvListsCrypto::seal(fixedKeys(), TvListsEnvelopeType::changes, seed);
        seeds.append(QByteArray(1, '\0') + sealed.toLatin1());
        seeds.append(QByteArray(1, '\1') + seed);
        seeds.append(QByteArray(1, '\2') + seed);
    }
    fuzz_seeds::writeIfEmpty(*argc, *argv, seeds);
    return 0;
}
