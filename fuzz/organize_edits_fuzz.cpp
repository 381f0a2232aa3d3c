// Fuzz target for the organizer's stored texts (libFuzzer): scripts/fuzz.sh organize_edits. The
// first input byte picks what the rest is: even, the user's channel edits; odd, the profile
// cache of a fixed five-channel list. What is read is written and read back to the same text.
// Checked besides: no crash, uncaught exception or sanitizer report.
#include "core/models/channel.h"
#include "core/organize/channel_classifier.h"
#include "core/organize/channel_edits.h"
#include "core/organize/profile_cache_json.h"
#include "fuzz/fuzz_seeds.h"

#include <cstdint>
#include <cstdlib>

namespace {

const QList<ChannelPtr>& fixedChannels()
{
    static const QList<ChannelPtr> channels = [] {
        const char* names[] = {"MX: ESPN 2 FHD", "ESPN 2 [Backup]", "XXX Night", "Telemundo Este", "Radio Hits"};
        QList<ChannelPtr> list;
        for (int i = 0; i < 5; ++i) {
            ChannelFields fields;
            fields.name = QString::fromUtf8(names[i]);
            fields.url = QStringLiteral("http://panel.test/live/u/p/%1.ts").arg(i);
            fields.group = QStringLiteral("ES | NEWS");
            fields.tvgId = QStringLiteral("canaluno.es");
            if (i < 2) fields.country = QStringLiteral("ES");
            if (i < 2) fields.language = QStringLiteral("es");
            list.append(Channel::create(fields));
        }
        return list;
    }();
    return channels;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const QByteArray rest(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    if (data[0] % 2 == 0) {
        const QString written = ChannelEdits::decode(QString::fromUtf8(rest)).encode();
        if (ChannelEdits::decode(written).encode() != written) std::abort();
        return 0;
    }
    const std::optional<ChannelProfileList> profiles = profilesFromJson(rest, fixedChannels());
    if (!profiles) return 0;
    const QByteArray written = profilesToJson(fixedChannels(), *profiles);
    const std::optional<ChannelProfileList> again = profilesFromJson(written, fixedChannels());
    if (!again || profilesToJson(fixedChannels(), *again) != written) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // The tests' stored forms: edits, and the cache of the list as the classifier profiles it.
    fuzz_seeds::writeIfEmpty(
        *argc, *argv,
        {QByteArray("\0", 1) +
             R"({"v":1,"rename":{"r2":"Deux","r1":"One","\ufeffk":"\ufeffDos"},"hide":["k1","k2"],)"
             R"("move":{"z":{"genre":"genre:news","country":"country:MX"},"a":{"genre":"text:Mine"}},)"
             R"("split":["sB","s\u00e9"],"merge":{"m2":"t","m1":"t"}})",
         QByteArray("\0", 1) + R"({"v":1.0,"rename":{"a":12,"b":1.5,"c":true,"d":null,"e":{ "x" : [1, 2] }},)"
                               R"("hide":[7,"7",false]})",
         QByteArray("\1") + profilesToJson(fixedChannels(), classifyChannels(fixedChannels()))});
    return 0;
}
