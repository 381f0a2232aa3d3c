#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>

#include "core/library/library_time.h"

class JsonTextWriter;
namespace simdjson::dom {
class element;
}

// How far the user got in a movie or an episode. Live channels never have one.
struct WatchProgress {
    std::chrono::microseconds position{0};
    std::chrono::microseconds duration{0}; // 0: unknown
    LibraryTime updatedAt;                 // UTC
    bool completed = false;

    static constexpr std::chrono::microseconds startedAfter = std::chrono::seconds(15);

    // The end-credits window of an item of that length: 4 % of it in whole milliseconds
    // (halves away from zero), never less than 90 s. An item is watched once its credits run.
    static std::chrono::milliseconds creditsWindow(std::chrono::microseconds duration);
    // The value after one observation of the player; `previous` is the item's earlier value.
    static WatchProgress observe(std::chrono::microseconds duration, bool finished, const QDateTime& now,
                                 std::chrono::microseconds position,
                                 const std::optional<WatchProgress>& previous);

    // 0 … 1; 0 for an unknown duration.
    double fraction() const;
    bool isInProgress() const { return !completed && position >= startedAfter; }
    bool isUntouched() const { return !completed && position < startedAfter; }

    // {"p": ms, "d": ms, "t": UTC text, "c": true when completed}, in that order, as members of
    // an object the caller opened.
    void writeJsonMembers(JsonTextWriter& out) const;
    QByteArray toJson() const;
    // Throws std::invalid_argument unless "p" and "d" are integers and "t" a date-time text.
    static WatchProgress fromJson(const simdjson::dom::element& object);

    bool operator==(const WatchProgress&) const = default;
};

// One source's progress values by content key, in the order the keys were first recorded.
// Immutable and cheap to copy: every change gives a new book, so one held by a list model never
// changes under it.
class ProgressBook {
public:
    static constexpr qsizetype cap = 5000;

    struct Entry {
        QString key;
        WatchProgress progress;
    };

    ProgressBook();

    std::optional<WatchProgress> valueOf(const QString& key) const;
    bool isEmpty() const { return data_->entries.isEmpty(); }
    qsizetype size() const { return data_->entries.size(); }
    const QList<Entry>& entries() const { return data_->entries; }
    // How many of the keys have a completed value.
    int completedCount(const QStringList& keys) const;

    // The value recorded (in place for a known key); past the cap the oldest values go.
    ProgressBook record(const QString& key, const WatchProgress& progress) const;
    // This book when the key has no value.
    ProgressBook remove(const QString& key) const;

    // [{"k": key, "p", "d", "t", "c"}, …] in the book's order.
    void writeJson(JsonTextWriter& out) const;
    QByteArray toJson() const;
    // Anything but a list is the empty book; bad items are dropped one by one.
    static ProgressBook fromJson(const simdjson::dom::element& value);

    // Same data, not a copy of it.
    bool sharesWith(const ProgressBook& other) const { return data_ == other.data_; }

private:
    struct Data {
        QList<Entry> entries;
        // Key to place in `entries`; shared between books whose keys are the same.
        std::shared_ptr<const QHash<QString, qsizetype>> places;
    };
    explicit ProgressBook(std::shared_ptr<const Data> data) : data_(std::move(data)) {}
    static ProgressBook ofEntries(QList<Entry> entries);

    std::shared_ptr<const Data> data_;
};
