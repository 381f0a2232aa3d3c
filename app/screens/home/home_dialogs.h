#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QMetaMethod>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

#include "app/app/home_view_style.h"
#include "core/epg/programme.h"
#include "core/epg/programme_reminder.h"
#include "core/models/channel.h"
#include "core/util/async_result.h"

class AppController;
class ChannelOrganizer;
class OrganizeDialogHost;
class DownloadController;
class ParentalController;
class ProgrammeDialogModel;
class ReminderStore;
class RemindersDialogModel;

// The favourite choice the organize dialog offers beside its own: the state now and its toggle.
struct OrganizeFavoriteOption {
    bool favorite = false;
    std::function<void()> toggle;
};

// The dialogs the home screens open and that belong to other screens. Each answers as the
// program can today: the PIN through the parental controller, the settings and the add-playlist
// form through the window's dialogs (`settingsRequested`, `addSourceRequested`), the guide's
// dialogs, the organize dialog and the downloads dialog through the screen that hosts them
// (their request signals). Virtual so that tests
// can answer for the user.
class HomeDialogs : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the home screen")
    // The organize dialog's questions, for the screen that shows them.
    Q_PROPERTY(OrganizeDialogHost* organize READ organizeHost CONSTANT)
    Q_MOC_INCLUDE("app/screens/organize/organize_dialog_host.h")

public:
    explicit HomeDialogs(QObject* parent = nullptr);
    ~HomeDialogs() override;

    // The organizer whose entries the organize dialog corrects.
    void setOrganizer(ChannelOrganizer* organizer);
    OrganizeDialogHost* organizeHost() const { return organizeHost_; }

    virtual QCoro::Task<bool> askForPin(ParentalController& parental, QString message);

    // Opens the settings at a section ("about", ...), or at its default one.
    virtual void showSettingsDialog(std::optional<QString> section);
    // The same for the screens' buttons; empty: the default section.
    Q_INVOKABLE void showSettings(const QString& section);
    // The add-playlist form, or the edit form of a source.
    virtual void showAddSourceDialog(std::optional<QString> sourceId);
    // Completes when the dialog closes (at once when no screen shows it).
    virtual QCoro::Task<void> showDownloadsDialog(DownloadController& downloads);
    // The screen closed the downloads dialog.
    Q_INVOKABLE void downloadsDialogClosed();

    // One programme's details, with the reminder of an upcoming one and, when `canWatch`,
    // watching the channel through `onWatch` after the dialog closed. The controller gives the
    // time and the reminders.
    virtual void showProgrammeDialog(ChannelPtr channel, Programme programme, AppController& controller,
                                     std::function<void(const ChannelPtr&)> onWatch, bool canWatch);
    virtual void showRemindersDialog(ReminderStore& reminders);
    // True when the user chose to watch; closed any other way, or with no screen to show it, no.
    virtual QCoro::Task<bool> showReminderAlert(ProgrammeReminder reminder, QDateTime now);
    virtual QCoro::Task<void> showOrganizeChannelDialog(ChannelPtr channel,
                                                        std::optional<OrganizeFavoriteOption> favorite);

    // The home's own questions, shown by the screen that listens to their requests (none
    // listening: no answer at once). Yes, no, or none when closed without an answer.
    virtual QCoro::Task<std::optional<bool>> askCompleteList(QString sourceName);
    virtual QCoro::Task<std::optional<bool>> askPanelGuide(QString sourceName);
    // The style confirmed; enhanced when closed without one; none without a screen to ask.
    virtual QCoro::Task<std::optional<HomeViewStyle>> showHomeViewChoice();
    // Whether the source's whole history goes.
    virtual QCoro::Task<std::optional<bool>> askClearHistory();
    // The screen's answers: true, false, or undefined when the dialog was closed without one.
    Q_INVOKABLE void answerCompleteList(const QVariant& answer);
    Q_INVOKABLE void answerPanelGuide(const QVariant& answer);
    Q_INVOKABLE void answerClearHistory(const QVariant& answer);
    // The style's name, or anything else when closed without confirming.
    Q_INVOKABLE void answerHomeView(const QString& style);
    // True for watch; anything else when the alert closed otherwise.
    Q_INVOKABLE void answerReminderAlert(const QVariant& answer);
    // The screen is done with a dialog it was handed.
    Q_INVOKABLE void releaseDialog(QObject* dialog);

signals:
    // "" for a new playlist.
    void addSourceRequested(const QString& sourceId);
    void settingsRequested(const QString& section);
    void completeListRequested(const QString& sourceName);
    void panelGuideRequested(const QString& sourceName);
    void homeViewChoiceRequested();
    // The screen shows its downloads controller's dialog, then calls downloadsDialogClosed.
    void downloadsDialogRequested();
    void clearHistoryRequested();
    // The dialog's model stays until the screen releases it.
    void programmeDialogRequested(ProgrammeDialogModel* dialog);
    void remindersDialogRequested(RemindersDialogModel* dialog);
    void reminderAlertRequested(const QString& title, const QString& text);

private:
    // Asks through the request signal and waits for the screen's answer.
    QCoro::Task<std::optional<QVariant>> ask(std::shared_ptr<AsyncResult<QVariant>>& slot,
                                             QMetaMethod request, std::function<void()> send);

    std::shared_ptr<AsyncResult<QVariant>> completeList_;
    std::shared_ptr<AsyncResult<QVariant>> panelGuide_;
    std::shared_ptr<AsyncResult<QVariant>> homeView_;
    std::shared_ptr<AsyncResult<QVariant>> clearHistory_;
    std::shared_ptr<AsyncResult<QVariant>> reminderAlert_;
    OrganizeDialogHost* organizeHost_ = nullptr;
    QPointer<ChannelOrganizer> organizer_;
    std::shared_ptr<AsyncResult<QVariant>> downloadsDialog_;
};
