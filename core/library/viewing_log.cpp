/*
 * Keeps a log of what was watched and when, and derives channel suggestions from it. Recording
 * does not change a log but returns another one, with repeats skipped and old entries dropped.
 * habitSuggestions weighs the events by age, using local clock fields that the log caches per time
 * zone, and builds two rankings: channels usual at this time of day and channels watched most. The
 * first ranking is served before the second.
 */
#include "core/library/viewing_log.h"

#include "core/library/library_json.h"

#include <simdjson.h>

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>

using std::chrono::duration_cast;
using std::chrono::microseconds;

namespace {

constexpr qsizetype habitResultLimit = 12;
constexpr qsizetype habitThisTimeQuota = 6;
constexpr qsizetype habitMostWatchedQuota = 12;
constexpr int habitThisTimeWindowMinutes = 90;
constexpr double habitHalfLifeMinutes = 30240; // 21 days

struct HabitScore {
    QSet<qint64> days;
    double score = 0;
};

// Keys seen on fewer than minimumDays distinct days are left out. Equal scores are ordered by key,
// because a QHash is walked in no fixed order and the result would otherwise vary.
QStringList habitRanking(const QHash<QString, HabitScore>& scores, qsizetype minimumDays)
{
    QList<std::pair<QString, double>> ranked;
    for (auto it = scores.cbegin(); it != scores.cend(); ++it)
        if (it->days.size() >= minimumDays) ranked.append({it.key(), it->score});
    std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
        if (a.second != b.second) return a.second > b.second;
        return a.first < b.first; // UTF-16 code units, as compared character by character
    });
    QStringList keys;
    keys.reserve(ranked.size());
    for (const auto& [key, score] : ranked)
        keys.append(key);
    return keys;
}

bool habitWeekend(const QDate& date)
{
    return date.dayOfWeek() >= Qt::Saturday;
}

} // namespace

ViewingLog::ViewingLog()
{
    static const std::shared_ptr<const Data> empty = std::make_shared<const Data>();
    data_ = empty;
}

ViewingLog::ViewingLog(QList<ViewEvent> events)
{
    auto data = std::make_shared<Data>();
    data->events = std::move(events);
    data_ = std::move(data);
}

ViewingLog ViewingLog::record(const QString& key, const QDateTime& now) const
{
    const LibraryTime at = libraryTimeOf(now);
    const QList<ViewEvent>& events = data_->events;
    // Only the latest entry of this key decides. The window reaches both ways, so a clock set back
    // slightly still counts as a repeat, and the log is returned unchanged.
    for (qsizetype i = events.size() - 1; i >= 0; --i) {
        if (events.at(i).key != key) continue;
        const microseconds apart = at - events.at(i).time;
        if (apart < repeatWindow && apart > -repeatWindow) return *this;
        break;
    }
    QList<ViewEvent> kept;
    kept.reserve(std::min(events.size() + 1, cap));
    for (const ViewEvent& event : events)
        if (at - event.time <= keptFor) kept.append(event);
    kept.append({key, at});
    // New entries go at the end, so cutting from the front drops those recorded earliest.
    if (kept.size() > cap) kept.remove(0, kept.size() - cap);
    return ViewingLog(std::move(kept));
}

void ViewingLog::writeJson(JsonTextWriter& out) const
{
    writeKeyTimeList(out, data_->events);
}

QByteArray ViewingLog::toJson() const
{
    return libraryJsonOf(*this);
}

ViewingLog ViewingLog::fromJson(const simdjson::dom::element& value)
{
    simdjson::dom::array items;
    if (value.get_array().get(items)) return {};
    QList<ViewEvent> events;
    for (const simdjson::dom::element item : items) {
        if (!item.is_object()) continue;
        const std::optional<QString> key = libraryKeyOf(item);
        const std::optional<LibraryTime> time = libraryTimeOfItem(item);
        if (key && time) events.append({*key, *time});
    }
    if (events.isEmpty()) return {};
    // Sorting must come before the cut below, which drops from the front and so keeps the newest
    // events. Events with equal times stay in the order read.
    std::stable_sort(events.begin(), events.end(),
                     [](const ViewEvent& a, const ViewEvent& b) { return a.time < b.time; });
    if (events.size() > cap) events.remove(0, events.size() - cap);
    return ViewingLog(std::move(events));
}

const QList<ViewingLog::LocalFields>& ViewingLog::localFields(const QTimeZone& zone) const
{
    const QByteArray zoneId = zone.id();
    // The cache holds one zone at a time. Asking for another zone replaces the list, so a
    // reference from an earlier call must not be relied on afterwards.
    if (data_->fields.size() == data_->events.size() && data_->fieldsZone == zoneId) return data_->fields;
    QList<LocalFields> fields;
    fields.reserve(data_->events.size());
    for (const ViewEvent& event : data_->events) {
        const QDateTime local = dateTimeOf(event.time).toTimeZone(zone);
        const QTime clock = local.time();
        fields.append(
            {clock.hour() * 60 + clock.minute(), habitWeekend(local.date()), local.date().toJulianDay()});
    }
    data_->fields = std::move(fields);
    data_->fieldsZone = zoneId;
    return data_->fields;
}

QList<HabitSuggestion> habitSuggestions(const HabitChannelOf& channelOf, const HabitExclude& exclude,
                                        const ViewingLog& log, const QDateTime& now, const QTimeZone& zone)
{
    if (log.isEmpty()) return {};
    const QDateTime localNow = now.toTimeZone(zone);
    const int nowMinute = localNow.time().hour() * 60 + localNow.time().minute();
    const bool nowWeekend = habitWeekend(localNow.date());
    const LibraryTime at = libraryTimeOf(now);
    const QList<ViewingLog::LocalFields>& fields = log.localFields(zone);

    QHash<QString, HabitScore> thisTime;
    QHash<QString, HabitScore> mostWatched;
    for (qsizetype i = 0; i < log.size(); ++i) {
        const ViewEvent& event = log.events().at(i);
        const microseconds age = at - event.time;
        // Events later than now, as after a clock change, count for neither ranking.
        if (age < microseconds(0)) continue;
        const ViewingLog::LocalFields& local = fields.at(i);
        // The weight halves every 21 days: an event just seen counts 1, one 21 days old 0.5, one
        // 42 days old 0.25.
        const double weight =
            std::pow(0.5, double(duration_cast<std::chrono::minutes>(age).count()) / habitHalfLifeMinutes);
        if (age <= std::chrono::days(30)) {
            HabitScore& score = mostWatched[event.key];
            score.days.insert(local.day);
            score.score += weight;
        }
        if (age > std::chrono::days(45) || local.weekend != nowWeekend) continue;
        int distance = std::abs(local.minuteOfDay - nowMinute);
        // The clock wraps at midnight: 23:30 is minute 1410 and 00:15 is minute 15, so 1395 apart
        // becomes 45, which is inside the window.
        if (distance > 720) distance = 1440 - distance;
        if (distance > habitThisTimeWindowMinutes) continue;
        HabitScore& score = thisTime[event.key];
        score.days.insert(local.day);
        score.score += weight;
    }

    QList<HabitSuggestion> result;
    QSet<QString> taken;
    const auto take = [&](const QStringList& ranking, qsizetype quota, HabitReason reason) {
        qsizetype given = 0;
        for (const QString& key : ranking) {
            if (result.size() >= habitResultLimit || given >= quota) return;
            // Keys already taken, unknown, not live or excluded are passed over without using up
            // the quota. Channels are looked up only here, so the lookups stop once enough are
            // found.
            if (taken.contains(key)) continue;
            const ChannelPtr channel = channelOf ? channelOf(key) : nullptr;
            if (!channel || channel->kind() != ContentKind::live || (exclude && exclude(*channel))) continue;
            taken.insert(key);
            result.append({channel, reason});
            ++given;
        }
    };
    // The order matters: a channel in both rankings is given the reason thisTime. That ranking
    // fills at most 6 places and asks for 2 distinct days; the other asks for 3 and fills what is
    // left of the 12.
    take(habitRanking(thisTime, 2), habitThisTimeQuota, HabitReason::thisTime);
    take(habitRanking(mostWatched, 3), habitMostWatchedQuota, HabitReason::mostWatched);
    return result;
}
