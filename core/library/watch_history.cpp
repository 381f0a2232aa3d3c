/*
 * Keeps a list of recently played keys as a value: a change builds a new list and leaves the old
 * history untouched. record puts a key in front and remove takes one out. fromJson accepts lines
 * in any order and restores what record maintains: one line per key, newest first, at most `cap`.
 */
#include "core/library/watch_history.h"

#include "core/library/library_json.h"

#include <simdjson.h>

#include <QSet>

#include <algorithm>

// With 100 lines and a new key, the result is that key and the first 99, so the oldest goes. A
// known key's old line is skipped instead, and nothing else falls off.
WatchHistory WatchHistory::record(const QString& key, const QDateTime& now) const
{
    QList<HistoryEntry> entries;
    entries.reserve(std::min(entries_.size() + 1, cap));
    entries.append({key, libraryTimeOf(now)});
    for (const HistoryEntry& entry : entries_) {
        if (entries.size() == cap) break;
        if (entry.key != key) entries.append(entry);
    }
    return WatchHistory(std::move(entries));
}

WatchHistory WatchHistory::remove(const QString& key) const
{
    QList<HistoryEntry> entries = entries_;
    if (entries.removeIf([&key](const HistoryEntry& entry) { return entry.key == key; }) == 0) return *this;
    return WatchHistory(std::move(entries));
}

void WatchHistory::writeJson(JsonTextWriter& out) const
{
    writeKeyTimeList(out, entries_);
}

QByteArray WatchHistory::toJson() const
{
    return libraryJsonOf(*this);
}

WatchHistory WatchHistory::fromJson(const simdjson::dom::element& value)
{
    simdjson::dom::array items;
    if (value.get_array().get(items)) return {};
    QList<HistoryEntry> entries;
    QSet<QString> seen;
    for (const simdjson::dom::element item : items) {
        if (!item.is_object()) continue;
        const std::optional<QString> key = libraryKeyOf(item);
        const std::optional<LibraryTime> time = libraryTimeOfItem(item);
        // A line with a bad time never reaches `seen`, so a later good line of the same key still
        // counts.
        if (!key || !time) continue;
        // The first line of a key counts, even when a later one is newer.
        if (seen.contains(*key)) continue;
        seen.insert(*key);
        entries.append({*key, *time});
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const HistoryEntry& a, const HistoryEntry& b) { return a.time > b.time; });
    if (entries.size() > cap) entries.resize(cap);
    return WatchHistory(std::move(entries));
}
