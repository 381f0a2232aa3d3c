#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>

#include <functional>
#include <memory>

#include "core/library/library_time.h"
#include "core/models/channel.h"

class JsonTextWriter;
namespace simdjson::dom {
class element;
}

// One opening of a live channel: its library key and when (UTC).
struct ViewEvent {
    QString key;
    LibraryTime time;

    bool operator==(const ViewEvent&) const = default;
};

// The live channels one playlist source's user opened on this device, oldest first, at most
// `cap` events. Immutable and cheap to copy.
class ViewingLog {
public:
    static constexpr qsizetype cap = 500;
    static constexpr std::chrono::minutes repeatWindow{10};
    static constexpr std::chrono::days keptFor{60};

    ViewingLog();

    const QList<ViewEvent>& events() const { return data_->events; }
    bool isEmpty() const { return data_->events.isEmpty(); }
    qsizetype size() const { return data_->events.size(); }

    // This log when the key's latest event lies within 10 minutes of `now`; otherwise the event
    // appended, events over 60 days old dropped and the newest `cap` kept.
    ViewingLog record(const QString& key, const QDateTime& now) const;

    // [{"k": key, "t": UTC text}, …] oldest first.
    void writeJson(JsonTextWriter& out) const;
    QByteArray toJson() const;
    // Anything but a list is the empty log; bad items are dropped, the rest sorted oldest first
    // and the newest `cap` kept.
    static ViewingLog fromJson(const simdjson::dom::element& value);

    bool sharesWith(const ViewingLog& other) const { return data_ == other.data_; }
    bool operator==(const ViewingLog& other) const { return events() == other.events(); }

    // The events' local minute of day, weekday and calendar day in `zone`, worked out once per
    // log and zone.
    struct LocalFields {
        int minuteOfDay = 0;
        bool weekend = false;
        qint64 day = 0; // local calendar day (Julian day number)
    };
    const QList<LocalFields>& localFields(const QTimeZone& zone) const;

private:
    struct Data {
        QList<ViewEvent> events;
        mutable QByteArray fieldsZone;
        mutable QList<LocalFields> fields;
    };
    explicit ViewingLog(QList<ViewEvent> events);

    std::shared_ptr<const Data> data_;
};

enum class HabitReason { thisTime, mostWatched };

struct HabitSuggestion {
    ChannelPtr channel;
    HabitReason reason = HabitReason::thisTime;
};

using HabitChannelOf = std::function<ChannelPtr(const QString& key)>;
using HabitExclude = std::function<bool(const Channel&)>;

// The live channels the log says the user watches around this time of day on this kind of day
// (at most 6), then those watched most over the last 30 days; 12 at most, each once. `now` and
// the events are read as local times of `zone`.
QList<HabitSuggestion> habitSuggestions(const HabitChannelOf& channelOf, const HabitExclude& exclude,
                                        const ViewingLog& log, const QDateTime& now,
                                        const QTimeZone& zone = QTimeZone::systemTimeZone());
