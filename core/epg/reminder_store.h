#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QString>

#include <optional>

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
};
