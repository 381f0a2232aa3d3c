// Fuzz target for the VAST ad reader (libFuzzer). The input is split at its first NUL byte: the
// part before is the first document, the part after the answer to every wrapper fetch. Checked:
// no crash or sanitizer report, and no ad without a media file of a web address.
#include "core/ads/vast_reader.h"
#include "fuzz/fuzz_seeds.h"

#include <cstdint>
#include <cstdlib>

namespace {

QCoro::Task<void> resolveInto(QString document, QString wrapped, std::optional<VastAd>* ad)
{
    const VastFetch fetch = [wrapped](QString) -> QCoro::Task<std::optional<QString>> { co_return wrapped; };
    auto task = resolveVast(std::move(document), fetch);
    *ad = co_await std::move(task);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype split = input.indexOf('\0');
    const QString first = QString::fromUtf8(split < 0 ? input : input.left(split));
    const QString wrapped = split < 0 ? QString() : QString::fromUtf8(input.mid(split + 1));
    std::optional<VastAd> ad;
    // No fetch waits on anything, so the reading finishes before this returns.
    auto task = resolveInto(first, wrapped, &ad);
    if (ad && ad->mediaUrl.isEmpty()) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    const QByteArray inline_ =
        R"(<VAST version="3.0"><Ad id="1"><InLine><Impression>http://t/imp</Impression><Creatives>)"
        R"(<Creative><Linear skipoffset="00:00:05"><Duration>00:00:15</Duration><TrackingEvents>)"
        R"(<Tracking event="start">http://t/start</Tracking><Tracking event="progress" offset="25%">)"
        R"(http://t/q</Tracking></TrackingEvents><VideoClicks><ClickThrough>http://c</ClickThrough>)"
        R"(</VideoClicks><MediaFiles><MediaFile type="video/mp4" width="1280" height="720">)"
        R"(<![CDATA[http://m/a.mp4]]></MediaFile><MediaFile type="video/webm" width="640">http://m/b.webm)"
        R"(</MediaFile></MediaFiles></Linear></Creative></Creatives></InLine></Ad></VAST>)";
    const QByteArray wrapper =
        R"(<VAST version="3.0"><Ad><Wrapper><VASTAdTagURI>http://ads/next</VASTAdTagURI>)"
        R"(<Impression>http://t/w</Impression></Wrapper></Ad></VAST>)";
    fuzz_seeds::writeIfEmpty(*argc, *argv, {inline_, wrapper + QByteArray(1, '\0') + inline_});
    return 0;
}
