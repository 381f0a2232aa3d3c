/*
 * Passes the home's PIN question on to the parental controller and turns requests for the settings
 * and add-source dialogs into signals, which carry an empty string when the caller named no
 * section or source.
 */
#include "app/screens/home_dialogs.h"

#include "app/app/parental_controller.h"

QCoro::Task<bool> HomeDialogs::askForPin(ParentalController& parental, QString message)
{
    auto asking = parental.askForPin(std::move(message));
    co_return co_await std::move(asking);
}

void HomeDialogs::showSettingsDialog(std::optional<QString> section)
{
    // Emitted only while `hasSettingsDialog` holds; the add-source signal has no such condition.
    if (hasSettingsDialog()) emit settingsRequested(section.value_or(QString()));
}

void HomeDialogs::showAddSourceDialog(std::optional<QString> sourceId)
{
    emit addSourceRequested(sourceId.value_or(QString()));
}

QCoro::Task<void> HomeDialogs::showDownloadsDialog(DownloadController&)
{
    co_return;
}

void HomeDialogs::showProgrammeDialog(ChannelPtr, Programme, bool) {}

void HomeDialogs::showRemindersDialog(ReminderStore&) {}

QCoro::Task<bool> HomeDialogs::showReminderAlert(ProgrammeReminder, QDateTime)
{
    co_return false;
}

QCoro::Task<void> HomeDialogs::showOrganizeChannelDialog(ChannelPtr, std::optional<OrganizeFavoriteOption>)
{
    co_return;
}
