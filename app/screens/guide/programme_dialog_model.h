#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>

#include "core/epg/programme.h"
#include "core/models/channel.h"

class AppLocalizations;
class ReminderStore;

// What the programme dialog shows of one programme and what its actions do. Whether the
// programme is still to come is decided once, when the dialog opens; the reminder button
// follows the reminders while the dialog is open.
class ProgrammeDialogModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the home's dialogs")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString line READ line CONSTANT)
    Q_PROPERTY(QString category READ category CONSTANT)
    Q_PROPERTY(QString description READ description CONSTANT)
    Q_PROPERTY(int descriptionLines READ descriptionLines CONSTANT)
    Q_PROPERTY(bool canWatch READ canWatch CONSTANT)
    Q_PROPERTY(bool upcoming READ upcoming CONSTANT)
    Q_PROPERTY(bool reminderSet READ reminderSet NOTIFY reminderChanged)
    Q_PROPERTY(QString reminderLabel READ reminderLabel NOTIFY reminderChanged)
    Q_PROPERTY(QString reminderIcon READ reminderIcon NOTIFY reminderChanged)

public:
    struct Setup {
        ChannelPtr channel;
        Programme programme;
        ReminderStore* reminders = nullptr;
        QDateTime now;
        bool canWatch = false;
        // Plays the channel (the home's selection routine).
        std::function<void(const ChannelPtr&)> onWatch;
        bool television = false;
        const AppLocalizations* l10n = nullptr; // none: the interface language's
    };

    explicit ProgrammeDialogModel(Setup setup, QObject* parent = nullptr);

    QString title() const { return setup_.programme.title; }
    const QString& line() const { return line_; }
    QString category() const { return setup_.programme.category.value_or(QString()); }
    QString description() const { return setup_.programme.description.value_or(QString()); }
    int descriptionLines() const { return setup_.television ? 3 : 8; }
    bool canWatch() const { return setup_.canWatch; }
    bool upcoming() const { return upcoming_; }
    bool reminderSet() const;
    QString reminderLabel() const;
    QString reminderIcon() const;

    // After the dialog closed: plays the channel when watching is offered.
    Q_INVOKABLE void watch();
    // Sets or clears the reminder, then says so in the window's short message.
    Q_INVOKABLE void toggleReminder();

signals:
    void reminderChanged();

private:
    const AppLocalizations& l10n() const;

    Setup setup_;
    QPointer<ReminderStore> reminders_;
    QString line_;
    bool upcoming_ = false;
};
