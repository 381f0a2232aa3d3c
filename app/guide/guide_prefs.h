#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

#include "app/stores/key_value_store.h"
#include "core/epg/reminder_book.h"
#include "core/epg/reminder_store.h"

// The selected source's programme reminders and the alerts that fell due, stored per source
// under "guide_reminders." + its id. Every change emits `changed` at once; saves run in the
// background in the order they were started, each writing the book as it was when it started
// under the key of the source it belonged to. A failed save is logged and the book in memory
// keeps the change.
class GuidePrefs final : public ReminderStore {
    Q_OBJECT
public:
    static constexpr const char* keyPrefix = "guide_reminders.";

    explicit GuidePrefs(std::shared_ptr<KeyValueStore> store, QObject* parent = nullptr);

    const std::optional<QString>& sourceId() const { return sourceId_; }
    const ReminderBook& book() const { return book_; }
    // The reminders that fell due and were not dismissed, in the order they fell due.
    QList<ProgrammeReminder> alerts() const override { return alerts_; }

    void useSource(std::optional<QString> sourceId) override;
    void checkReminders(QDateTime now) override;
    QCoro::Task<void> forget(QString sourceId) override;

    // Removes the first pending alert equal to this one; notifies only when there was one.
    void dismissAlert(const ProgrammeReminder& reminder) override;
    bool hasReminder(const Channel& channel, const Programme& programme) const override
    {
        return book_.contains(channel, programme);
    }
    QList<ProgrammeReminder> reminders() const override { return book_.reminders(); }
    QCoro::Task<bool> toggleReminder(const Channel& channel, const Programme& programme) override;
    QCoro::Task<void> removeReminder(const ProgrammeReminder& reminder) override;

    static QString remindersKey(const QString& sourceId);

private:
    ReminderBook readReminders(const QString& sourceId) const;
    static QCoro::Task<void> announceAfter(QCoro::Task<void> work, QPointer<GuidePrefs> prefs);
    // Starts writing the current book under the current source's key (nothing without one).
    QCoro::Task<void> saveReminders();

    std::shared_ptr<KeyValueStore> store_;
    std::optional<QString> sourceId_;
    ReminderBook book_;
    QList<ProgrammeReminder> alerts_;
};
