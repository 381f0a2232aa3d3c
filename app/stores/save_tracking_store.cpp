/*
 * Wraps another store's writes to count those still running and to remember the first failure. The
 * count and the failure state are shared with each running write, so both stay valid if the store
 * goes first.
 */
#include "app/stores/save_tracking_store.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QScopeGuard>
#include <QThread>

void SaveTrackingStore::Failures::note()
{
    if (failed) return;
    failed = true;
    // The observer is emptied before it is called, so it runs once at most and is then released.
    if (observer) std::exchange(observer, nullptr)();
}

void SaveTrackingStore::onFirstFailure(std::function<void()> observer)
{
    if (failures_->failed) {
        if (observer) observer();
        return;
    }
    failures_->observer = std::move(observer);
}

QCoro::Task<void> SaveTrackingStore::setString(QString key, QString value)
{
    // Local copies, because after the wait this store may no longer exist.
    std::shared_ptr<int> pending = pending_;
    std::shared_ptr<Failures> failures = failures_;
    ++*pending;
    // Lowers the count on success and on failure; a failure is noted before that.
    const auto done = qScopeGuard([pending] { --*pending; });
    QCoro::Task<void> writing = inner_->setString(std::move(key), std::move(value));
    try {
        co_await std::move(writing);
    } catch (...) {
        failures->note();
        throw;
    }
}

QCoro::Task<void> SaveTrackingStore::remove(QString key)
{
    std::shared_ptr<int> pending = pending_;
    std::shared_ptr<Failures> failures = failures_;
    ++*pending;
    const auto done = qScopeGuard([pending] { --*pending; });
    QCoro::Task<void> removing = inner_->remove(std::move(key));
    try {
        co_await std::move(removing);
    } catch (...) {
        failures->note();
        throw;
    }
}

bool SaveTrackingStore::waitForSaves(std::chrono::milliseconds limit) const
{
    const QDeadlineTimer deadline(limit);
    while (*pending_ > 0 && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Writes finish on worker threads; their completion arrives as an event.
        if (*pending_ > 0) QThread::msleep(1);
    }
    // Read again after the loop, so writes that completed just as the limit passed still count as
    // saved.
    return *pending_ == 0;
}
