#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include "core/epg/programme_reminder.h"

class AppLocalizations;
class ReminderStore;

// The rows of the reminders dialog: the first reminders in start order, as many as the row
// limit allows, rebuilt whenever the reminders change (removing one lets the next move up).
class RemindersDialogModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the home's dialogs")
    Q_PROPERTY(bool empty READ empty NOTIFY rowsChanged)

public:
    enum Role { IdRole = Qt::UserRole + 1, TitleRole, LineRole };

    // The row limit: 4 on a television, else 6.
    static int rowsFor(bool television) { return television ? 4 : 6; }

    RemindersDialogModel(ReminderStore* reminders, bool television, const AppLocalizations* l10n = nullptr,
                         QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    bool empty() const { return rows_.isEmpty(); }
    const QList<ProgrammeReminder>& rows() const { return rows_; }

    Q_INVOKABLE void remove(const QString& id);

signals:
    void rowsChanged();

private:
    void rebuild();
    const AppLocalizations& l10n() const;

    QPointer<ReminderStore> reminders_;
    int limit_;
    const AppLocalizations* l10n_;
    QList<ProgrammeReminder> rows_;
};
