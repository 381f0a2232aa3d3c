#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

// How far the user got in a movie or an episode. Live channels never have one.
struct WatchProgress {
    std::chrono::microseconds position{0};
    std::chrono::microseconds duration{0}; // 0: unknown
    QDateTime updatedAt;                   // UTC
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

    bool operator==(const WatchProgress&) const = default;
};

// One source's saved progress values by content key, in the order they were first recorded.
class ProgressBook {
public:
    static constexpr qsizetype cap = 5000;

    std::optional<WatchProgress> valueOf(const QString& key) const;
    bool isEmpty() const { return keys_.isEmpty(); }
    qsizetype size() const { return keys_.size(); }
    const QStringList& keys() const { return keys_; }
    // How many of the keys have a completed value.
    int completedCount(const QStringList& keys) const;

    // Records the value (in place for a known key); beyond the cap the oldest values go.
    void record(const QString& key, const WatchProgress& progress);
    // True when the key had a value.
    bool remove(const QString& key);

private:
    QStringList keys_;
    QHash<QString, WatchProgress> values_;
};

// A line of the watch history: a library key and when it was last played (UTC).
struct HistoryItem {
    QString key;
    QDateTime time;

    bool operator==(const HistoryItem&) const = default;
};
