/*
 * Presents the store's first reminders as a list capped at a row limit. The store is the only
 * source: remove() asks it to drop a reminder, and its changed signal runs rebuild(), which
 * replaces the rows.
 */
#include "app/screens/guide/reminders_dialog_model.h"

#include "app/l10n/app_localizations_lookup.h"
#include "app/screens/guide/guide_lines.h"
#include "core/epg/reminder_store.h"
#include "core/util/start_detached.h"

RemindersDialogModel::RemindersDialogModel(ReminderStore* reminders, bool television,
                                           const AppLocalizations* l10n, QObject* parent)
    : QAbstractListModel(parent), reminders_(reminders), limit_(rowsFor(television)), l10n_(l10n)
{
    if (reminders_) connect(reminders_, &ReminderStore::changed, this, &RemindersDialogModel::rebuild);
    // Needs limit_ already set, which the initialiser list has done.
    rebuild();
}

const AppLocalizations& RemindersDialogModel::l10n() const
{
    return l10n_ ? *l10n_ : currentL10n();
}

void RemindersDialogModel::rebuild()
{
    QList<ProgrammeReminder> rows = reminders_ ? reminders_->reminders() : QList<ProgrammeReminder>();
    // With 9 reminders a television keeps the first 4 and other screens the first 6.
    if (rows.size() > limit_) rows.resize(limit_);
    // A change beyond the limit leaves the visible rows equal, so the views are not reset.
    if (rows == rows_) return;
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
    emit rowsChanged();
}

int RemindersDialogModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant RemindersDialogModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rows_.size()) return {};
    const ProgrammeReminder& reminder = rows_.at(index.row());
    switch (role) {
    case IdRole:
        return reminder.id();
    case TitleRole:
        return reminder.title;
    case LineRole:
        // Formatted on each read, so the line follows the language current at that time.
        return programmeLine(l10n(), reminder.channelName, reminder.start, reminder.end);
    default:
        return {};
    }
}

QHash<int, QByteArray> RemindersDialogModel::roleNames() const
{
    return {{IdRole, "reminderId"}, {TitleRole, "title"}, {LineRole, "line"}};
}

void RemindersDialogModel::remove(const QString& id)
{
    if (!reminders_) return;
    // An id that is no longer listed ends the loop without a removal. rows_ is not edited here.
    for (const ProgrammeReminder& row : std::as_const(rows_)) {
        if (row.id() != id) continue;
        // A copy: the removal rebuilds the rows.
        const ProgrammeReminder reminder = row;
        auto removing = reminders_->removeReminder(reminder);
        startDetached(std::move(removing), QStringLiteral("No se pudo quitar el recordatorio"));
        return;
    }
}
