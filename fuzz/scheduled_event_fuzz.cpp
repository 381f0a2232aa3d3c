// Fuzz target for events announced in channel names ("20:30 Boxeo …") (libFuzzer). The input is
// the name, read at a fixed moment in a zone with summer time. Checked: no crash or sanitizer
// report, and an event found has a title and ends after it starts.
#include "core/epg/scheduled_event.h"
#include "fuzz/fuzz_seeds.h"

#include <QTimeZone>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QTimeZone zone("Europe/Madrid");
    static const EpgTime now = *EpgTime::fromMillis(1'711'846'800'000); // 2024-03-31 01:00 UTC
    const QString name = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    if (const std::optional<ScheduledEvent> event = parseScheduledEvent(name, now, zone)) {
        if (event->title.isEmpty() || !(event->start < event->end)) std::abort();
        (void)estimatedEventLength(event->title);
    }
    return 0;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz_seeds::writeIfEmpty(*argc, *argv,
                             {"20:30: Boxeo Canelo vs GGG", "[15/08 19:00 CST] NFL Chiefs vs Bills",
                              "(21:00) – Fórmula 1 GP Mónaco", "09:45 | WTA Madrid Final",
                              "02:30 CDMX Liga MX", "31/03 02:15 Maratón"});
    return 0;
}
