// Fuzz target for the guide cache's reader (libFuzzer). The first input byte picks the form of
// the rest: even, the cache's JSON text; odd, a whole cache file (gzip). Checked: no crash or
// sanitizer report, and a snapshot read back is written and read again.
#include "core/epg/epg_snapshot_codec.h"
#include "fuzz/fuzz_seeds.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const QByteArray rest(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const std::optional<EpgSnapshot> snapshot =
        data[0] % 2 == 0 ? epg_snapshot_codec::tryParse(rest) : epg_snapshot_codec::decode(rest);
    if (snapshot && !epg_snapshot_codec::decode(epg_snapshot_codec::encode(*snapshot))) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    const QByteArray json =
        R"({"v":2,"t":"2024-03-01T11:00:00.000Z","u":["3f2a"],"g":{"c":[["la1.es",["La 1"],"http://l/1.png"]],)"
        R"("p":{"la1.es":[[1709290800000,1709294400000,"Noticias","Día","news","i.png",1],)"
        R"([1709294400000,1709298000000,"Cine",null,null,null]],"x":[]}}})";
    QList<QByteArray> seeds{QByteArray(1, '\0') + json};
    if (const std::optional<EpgSnapshot> snapshot = epg_snapshot_codec::tryParse(json))
        seeds.append(QByteArray(1, '\1') + epg_snapshot_codec::encode(*snapshot));
    fuzz_seeds::writeIfEmpty(*argc, *argv, seeds);
    return 0;
}
