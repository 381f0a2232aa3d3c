/*
 * Holds one programme's dialog state and runs its two actions, watching and toggling a reminder.
 * The constructor fixes the line and whether the programme is upcoming; the reminder state is
 * asked of the store on each read, and the store's changed signal tells the bindings to read
 * again. Toggling runs in a detached coroutine that owns all it needs.
 */
#include "app/screens/guide/programme_dialog_model.h"

#include "app/l10n/app_localizations_lookup.h"
#include "app/screens/guide/guide_lines.h"
#include "app/widgets/short_message.h"
#include "core/epg/reminder_store.h"
#include "core/util/start_detached.h"

namespace {

// Runs apart from the dialog, which may close before the store answers.
QCoro::Task<void> programmeDialogToggle(QPointer<ReminderStore> reminders, ChannelPtr channel,
                                        Programme programme, QString setText, QString removedText)
{
    if (!reminders) co_return;
    // The channel and programme are the coroutine's own copies, so they outlive the wait. The
    // store is not touched after it.
    auto toggling = reminders->toggleReminder(*channel, programme);
    const bool set = co_await std::move(toggling);
    ShortMessage::instance()->show(set ? setText : removedText);
}

} // namespace

// reminders_ reads setup_, not the moved-from parameter, so setup_ must stay declared before it.
ProgrammeDialogModel::ProgrammeDialogModel(Setup setup, QObject* parent)
    : QObject(parent), setup_(std::move(setup)), reminders_(setup_.reminders)
{
    const Programme& programme = setup_.programme;
    // Strictly later: a programme that starts exactly at `now` is not upcoming, and
    // toggleReminder() then does nothing.
    upcoming_ = programme.start > EpgTime::fromDateTime(setup_.now);
    line_ = programmeLine(l10n(), setup_.channel ? setup_.channel->name() : QString(), programme.start,
                          programme.stop);
    if (reminders_)
        connect(reminders_, &ReminderStore::changed, this, &ProgrammeDialogModel::reminderChanged);
}

const AppLocalizations& ProgrammeDialogModel::l10n() const
{
    return setup_.l10n ? *setup_.l10n : currentL10n();
}

bool ProgrammeDialogModel::reminderSet() const
{
    return reminders_ && setup_.channel && reminders_->hasReminder(*setup_.channel, setup_.programme);
}

QString ProgrammeDialogModel::reminderLabel() const
{
    return reminderSet() ? l10n().guideRemoveReminder() : l10n().guideRemindMe();
}

QString ProgrammeDialogModel::reminderIcon() const
{
    return reminderSet() ? QStringLiteral("bell-off") : QStringLiteral("bell");
}

void ProgrammeDialogModel::watch()
{
    if (setup_.canWatch && setup_.channel && setup_.onWatch) setup_.onWatch(setup_.channel);
}

void ProgrammeDialogModel::toggleReminder()
{
    if (!upcoming_ || !reminders_ || !setup_.channel) return;
    const Programme& programme = setup_.programme;
    // Both texts are made now, because the coroutine has no access to this model or its language.
    startDetached(programmeDialogToggle(reminders_, setup_.channel, programme,
                                        l10n().guideReminderSet(programme.title),
                                        l10n().guideReminderRemoved()),
                  QStringLiteral("No se pudo cambiar el recordatorio"));
}
