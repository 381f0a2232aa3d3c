#pragma once

#include "core/epg/epg_time.h"
#include "core/epg/json_text_writer.h"
#include "core/epg/programme.h"
#include "core/models/channel.h"

#include <QJsonValue>
#include <QString>

#include <optional>

// A programme the user asked to be reminded of: the channel by its stable content key, the
// names as they were when the reminder was set, and the programme's times.
struct ProgrammeReminder {
    QString channelKey;
    QString channelName;
    QString title;
    EpgTime start;
    EpgTime end;

    static ProgrammeReminder of(const Channel& channel, const Programme& programme);

    // The channel key, "|" and the start in whole milliseconds: two reminders with one id are
    // the same reminder, whatever their titles.
    QString id() const;

    // {"k":…,"n":…,"t":…,"s":…,"e":…} in this order, times in milliseconds since 1970.
    void toJson(JsonTextWriter& out) const;
    // Nothing unless an object with texts "k", "n", "t" and integers "s", "e" whose times lie in
    // the representable range.
    static std::optional<ProgrammeReminder> fromJson(const QJsonValue& value);

    bool operator==(const ProgrammeReminder&) const = default;
};
