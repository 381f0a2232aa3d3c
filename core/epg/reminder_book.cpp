/*
 * Keeps a list of reminders unique by id and ordered by start. Building from a list, adding and
 * reading JSON all go through the constructor, which sets up both rules; removing and collecting
 * only filter a list already in order, so they fill the new book directly.
 */
#include "core/epg/reminder_book.h"

#include <QHash>
#include <QJsonArray>

#include <algorithm>

using namespace std::chrono_literals;

ReminderBook::ReminderBook(const QList<ProgrammeReminder>& reminders)
{
    // Maps each id to its index in the list being built; the indexes hold only until the sort
    // below.
    QHash<QString, qsizetype> places;
    places.reserve(reminders.size());
    reminders_.reserve(reminders.size());
    for (const ProgrammeReminder& reminder : reminders) {
        const QString id = reminder.id();
        const auto place = places.constFind(id);
        if (place != places.cend()) {
            reminders_[*place] = reminder;
            continue;
        }
        places.insert(id, reminders_.size());
        reminders_.append(reminder);
    }
    // Stable, so reminders with equal starts, such as two channels at 20:00, keep the order in
    // which their ids first appeared.
    std::stable_sort(
        reminders_.begin(), reminders_.end(),
        [](const ProgrammeReminder& a, const ProgrammeReminder& b) { return a.start < b.start; });
}

bool ReminderBook::contains(const Channel& channel, const Programme& programme) const
{
    // Only the id counts, so a programme whose title has changed since is still found.
    return containsId(ProgrammeReminder::of(channel, programme).id());
}

bool ReminderBook::containsId(const QString& id) const
{
    return std::any_of(reminders_.cbegin(), reminders_.cend(),
                       [&id](const ProgrammeReminder& reminder) { return reminder.id() == id; });
}

ReminderBook ReminderBook::add(const ProgrammeReminder& reminder) const
{
    QList<ProgrammeReminder> all = reminders_;
    // Placed last, so that it replaces a reminder with the same id.
    all.append(reminder);
    return ReminderBook(all);
}

ReminderBook ReminderBook::remove(const ProgrammeReminder& reminder) const
{
    const QString id = reminder.id();
    ReminderBook book;
    book.reminders_.reserve(reminders_.size());
    for (const ProgrammeReminder& kept : reminders_)
        if (kept.id() != id) book.reminders_.append(kept);
    return book;
}

ReminderBook::Collected ReminderBook::collect(EpgTime now) const
{
    Collected collected;
    for (const ProgrammeReminder& reminder : reminders_) {
        if (!(reminder.end > now)) continue; // over: no alert any more
        // For a programme from 20:00 to 21:00, 19:58 keeps the reminder, 19:59 makes it due, and
        // 21:00 has already dropped it above.
        if (now < reminder.start - 60s)
            collected.remaining.reminders_.append(reminder);
        else
            collected.due.append(reminder);
    }
    return collected;
}

QByteArray ReminderBook::toJson() const
{
    ByteArraySink sink;
    {
        JsonTextWriter out(sink);
        out.raw('[');
        bool first = true;
        for (const ProgrammeReminder& reminder : reminders_) {
            if (!first) out.raw(',');
            first = false;
            reminder.toJson(out);
        }
        out.raw(']');
    }
    return sink.bytes();
}

ReminderBook ReminderBook::fromJson(const QJsonValue& value)
{
    if (!value.isArray()) return {};
    QList<ProgrammeReminder> reminders;
    for (const QJsonValue element : value.toArray())
        if (std::optional<ProgrammeReminder> reminder = ProgrammeReminder::fromJson(element))
            reminders.append(std::move(*reminder));
    return ReminderBook(reminders);
}
