#pragma once

#include "core/epg/programme_reminder.h"

#include <QByteArray>
#include <QJsonValue>
#include <QList>

// A source's programme reminders: at most one per id, sorted by start. Immutable; changes give
// a new book.
class ReminderBook {
public:
    struct Collected;

    ReminderBook() = default;
    // A later reminder with an id already seen replaces the earlier one.
    explicit ReminderBook(const QList<ProgrammeReminder>& reminders);

    const QList<ProgrammeReminder>& reminders() const { return reminders_; }
    bool isEmpty() const { return reminders_.isEmpty(); }
    qsizetype size() const { return reminders_.size(); }

    bool contains(const Channel& channel, const Programme& programme) const;
    bool containsId(const QString& id) const;
    ReminderBook add(const ProgrammeReminder& reminder) const;
    ReminderBook remove(const ProgrammeReminder& reminder) const;

    // Due: from one minute before the start until the end. Reminders whose programme ended by
    // `now` are dropped; the rest stay in the remaining book.
    Collected collect(EpgTime now) const;

    // The list of the reminders' objects, in book order.
    QByteArray toJson() const;
    // The reminders of the list's acceptable elements; anything but a list gives an empty book.
    static ReminderBook fromJson(const QJsonValue& value);

    bool operator==(const ReminderBook&) const = default;

private:
    QList<ProgrammeReminder> reminders_;
};

struct ReminderBook::Collected {
    QList<ProgrammeReminder> due; // in book order
    ReminderBook remaining;
};
