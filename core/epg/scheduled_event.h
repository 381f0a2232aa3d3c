#pragma once

#include "core/epg/epg_time.h"

#include <QString>
#include <QStringView>
#include <QTimeZone>

#include <chrono>
#include <optional>

// A one-off event that a channel name announces ("20:30: Boxeo ...", "[15/08 19:00 CST] ...").
struct ScheduledEvent {
    EpgTime start;
    EpgTime end;
    QString title; // never empty

    bool operator==(const ScheduledEvent&) const = default;
};

// The event a channel name announces, placed around `now`: a clock time (with an optional day
// and month, and an optional "CDMX", "MX" or "CST" for six hours behind UTC), then the title.
// The start is the candidate running at `now`, else the nearest one (the earlier on a tie).
// Clock times without a zone word are read in `zone`: a time that a spring-forward gap skips
// is taken as that time plus the gap, one of the repeated hour as the earlier instant.
std::optional<ScheduledEvent> parseScheduledEvent(QStringView name, EpgTime now,
                                                  const QTimeZone& zone = QTimeZone::systemTimeZone());

// How long an event probably lasts, from the sport its title names.
std::chrono::minutes estimatedEventLength(QStringView title);
