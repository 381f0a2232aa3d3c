#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include "core/library/library_time.h"

class JsonTextWriter;
namespace simdjson::dom {
class element;
}

// A line of the watch history: a library key and when it was last played (UTC).
struct HistoryEntry {
    QString key;
    LibraryTime time;

    bool operator==(const HistoryEntry&) const = default;
};

// The entries played most recently, newest first, one line per key, at most `cap`. A value:
// copies share their list, and a change gives a new history.
class WatchHistory {
public:
    static constexpr qsizetype cap = 100;

    WatchHistory() = default;

    const QList<HistoryEntry>& entries() const { return entries_; }
    bool isEmpty() const { return entries_.isEmpty(); }
    qsizetype size() const { return entries_.size(); }

    // The key at the front, played at `now`; the oldest line falls off past the cap.
    WatchHistory record(const QString& key, const QDateTime& now) const;
    WatchHistory remove(const QString& key) const;

    // [{"k": key, "t": UTC text}, …] newest first.
    void writeJson(JsonTextWriter& out) const;
    QByteArray toJson() const;
    // Anything but a list is the empty history; bad items and later duplicates are dropped, the
    // rest sorted newest first.
    static WatchHistory fromJson(const simdjson::dom::element& value);

    bool operator==(const WatchHistory&) const = default;

private:
    explicit WatchHistory(QList<HistoryEntry> entries) : entries_(std::move(entries)) {}

    QList<HistoryEntry> entries_;
};
