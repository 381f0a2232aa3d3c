/*
 * Keeps playlist entries in a list and changes them through coroutines that a test can slow down,
 * hold or make fail. Each change passes through begin(), which counts it, waits and may throw,
 * then alters the entries, and ends in finish(), which uncounts and records it. A change that
 * fails in begin() leaves both `entries` and `calls` untouched. Reading the lists skips this path.
 */
#pragma once

#include "core/tv_lists/tv_lists_target.h"

#include <QCoro/QCoroTimer>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <functional>

// Playlists in memory. Each change can wait on a timer first (`delay`) or until `hold` is
// cleared, and `fail` may throw to fail it; `calls` records the changes made and `mostRunning`
// how many overlapped.
class FakeTvListsTarget : public TvListsTarget {
public:
    QList<TvListEntry> entries;
    std::chrono::milliseconds delay{0};
    bool hold = false;
    // Receives "add", "edit", "rename" or "delete", after the waits and before the entries change.
    std::function<void(const QString& op)> fail;
    QStringList calls;
    int running = 0;
    // A peak: two changes that wait together give 2, while two run one after the other give 1.
    int mostRunning = 0;
    int added = 0;

    // A copy: QCoro 0.8 moves from a non-const lvalue given to co_return.
    QCoro::Task<QList<TvListEntry>> lists() override { co_return QList<TvListEntry>(entries); }
    int maxLists() const override { return 0; }

    QCoro::Task<QString> add(TvListEntry entry) override
    {
        auto change = begin(QStringLiteral("add"));
        co_await std::move(change);
        // Replaces any id the caller set. The first is NEW1, and numbers are not reused after a
        // removal.
        entry.id = QStringLiteral("NEW%1").arg(++added);
        entries.append(entry);
        finish(QStringLiteral("add:") + *entry.id);
        co_return *entry.id;
    }
    QCoro::Task<void> edit(QString id, TvListEntry entry) override
    {
        auto change = begin(QStringLiteral("edit"));
        co_await std::move(change);
        for (TvListEntry& e : entries) {
            if (e.id == id) {
                // The id and the active mark survive an edit; everything else comes from the new
                // entry. An unknown id changes nothing, yet the call is still recorded.
                entry.id = id;
                entry.active = e.active;
                e = entry;
            }
        }
        finish(QStringLiteral("edit:") + id);
    }
    QCoro::Task<void> rename(QString id, QString name) override
    {
        auto change = begin(QStringLiteral("rename"));
        co_await std::move(change);
        for (TvListEntry& e : entries) {
            if (e.id == id) e.name = name;
        }
        finish(QStringLiteral("rename:") + id + QLatin1Char(':') + name);
    }
    QCoro::Task<void> remove(QString id) override
    {
        auto change = begin(QStringLiteral("delete"));
        co_await std::move(change);
        entries.removeIf([&](const TvListEntry& e) { return e.id == id; });
        finish(QStringLiteral("delete:") + id);
    }

    static TvListEntry m3u(const QString& id, const QString& name, const QString& url)
    {
        TvListEntry entry;
        entry.id = id;
        entry.name = name;
        entry.kind = QStringLiteral("m3u");
        entry.url = url;
        return entry;
    }

private:
    QCoro::Task<void> begin(QString op)
    {
        // Counted before the first wait, so overlapping changes are seen while they are delayed or
        // held.
        mostRunning = std::max(mostRunning, ++running);
        if (delay.count() > 0) {
            auto wait = QCoro::sleepFor(delay);
            co_await std::move(wait);
        }
        // Polls every 2 ms, so the event loop must run after `hold` is cleared for the change to
        // go on.
        while (hold) {
            auto wait = QCoro::sleepFor(std::chrono::milliseconds(2));
            co_await std::move(wait);
        }
        if (fail) {
            try {
                fail(op);
            } catch (...) {
                // finish() is not reached after a throw, so the count is lowered here.
                --running;
                throw;
            }
        }
    }
    void finish(const QString& call)
    {
        --running;
        calls.append(call);
    }
};
