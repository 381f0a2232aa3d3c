#include "core/library/watch_progress.h"

#include <algorithm>
#include <cmath>

using std::chrono::microseconds;
using std::chrono::milliseconds;

milliseconds WatchProgress::creditsWindow(microseconds duration)
{
    const auto wholeMs = std::chrono::duration_cast<milliseconds>(duration).count();
    const milliseconds window{static_cast<long long>(std::llround(double(wholeMs) * 0.04))};
    const milliseconds floor = std::chrono::seconds(90);
    return window > floor ? window : floor;
}

WatchProgress WatchProgress::observe(microseconds duration, bool finished, const QDateTime& now,
                                     microseconds position, const std::optional<WatchProgress>& previous)
{
    const bool nearEnd = duration.count() > 0 && duration - position <= creditsWindow(duration);
    WatchProgress next;
    next.duration = duration;
    next.position = finished ? duration : position;
    next.completed = (previous && previous->completed) || finished || (nearEnd && position.count() > 0);
    next.updatedAt = now.toUTC();
    return next;
}

double WatchProgress::fraction() const
{
    const qint64 total = std::chrono::duration_cast<milliseconds>(duration).count();
    if (total < 1) return 0;
    const double share = double(std::chrono::duration_cast<milliseconds>(position).count()) / double(total);
    return std::clamp(share, 0.0, 1.0);
}

std::optional<WatchProgress> ProgressBook::valueOf(const QString& key) const
{
    const auto found = values_.constFind(key);
    if (found == values_.constEnd()) return std::nullopt;
    return *found;
}

int ProgressBook::completedCount(const QStringList& keys) const
{
    int count = 0;
    for (const QString& key : keys) {
        const auto found = values_.constFind(key);
        if (found != values_.constEnd() && found->completed) ++count;
    }
    return count;
}

void ProgressBook::record(const QString& key, const WatchProgress& progress)
{
    if (!values_.contains(key)) keys_.append(key);
    values_.insert(key, progress);
    if (keys_.size() <= cap) return;
    QStringList byAge = keys_;
    std::stable_sort(byAge.begin(), byAge.end(), [this](const QString& a, const QString& b) {
        return values_.value(a).updatedAt < values_.value(b).updatedAt;
    });
    const qsizetype excess = keys_.size() - cap;
    for (qsizetype i = 0; i < excess; ++i) {
        values_.remove(byAge.at(i));
        keys_.removeOne(byAge.at(i));
    }
}

bool ProgressBook::remove(const QString& key)
{
    if (values_.remove(key) == 0) return false;
    keys_.removeOne(key);
    return true;
}
