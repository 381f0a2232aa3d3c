#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

#include "core/epg/programme.h"
#include "core/epg/programme_reminder.h"

class Channel;

// The programme reminders of the selected source as the application controller drives them:
// it switches the source, checks for due reminders on its tick and forgets a removed source's.
class ReminderStore : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Switches to a source's reminders (none: no source); nothing when it is already the one.
    virtual void useSource(std::optional<QString> sourceId) = 0;
    // Moves the reminders that fell due into the pending alerts and drops ended ones.
    virtual void checkReminders(QDateTime now) = 0;
    // Deletes a source's stored reminders.
    virtual QCoro::Task<void> forget(QString sourceId) = 0;

    // The reminders that fell due and were not dismissed, oldest first.
    virtual QList<ProgrammeReminder> alerts() const = 0;
    // Removes a pending alert; notifies only when it was there.
    virtual void dismissAlert(const ProgrammeReminder& reminder) = 0;
    // Whether a reminder is set for that channel's programme.
    virtual bool hasReminder(const Channel& channel, const Programme& programme) const = 0;
    // The reminders set, in start order.
    virtual QList<ProgrammeReminder> reminders() const = 0;
    // Sets the programme's reminder, or clears it when set; gives true when it is now set.
    virtual QCoro::Task<bool> toggleReminder(const Channel& channel, const Programme& programme) = 0;
    virtual QCoro::Task<void> removeReminder(const ProgrammeReminder& reminder) = 0;

signals:
    void changed();
};

// Holds no reminders, for while the guide's reminders do not exist.
class NoReminderStore final : public ReminderStore {
    Q_OBJECT
public:
    using ReminderStore::ReminderStore;

    void useSource(std::optional<QString>) override {}
    void checkReminders(QDateTime) override {}
    QCoro::Task<void> forget(QString) override { co_return; }
    QList<ProgrammeReminder> alerts() const override { return {}; }
    void dismissAlert(const ProgrammeReminder&) override {}
    bool hasReminder(const Channel&, const Programme&) const override { return false; }
    QList<ProgrammeReminder> reminders() const override { return {}; }
    QCoro::Task<bool> toggleReminder(const Channel&, const Programme&) override { co_return false; }
    QCoro::Task<void> removeReminder(const ProgrammeReminder&) override { co_return; }
};
