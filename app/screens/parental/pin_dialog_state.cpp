/*
 * Runs one PIN attempt at a time: startSubmit detaches the coroutine, submit raises the busy flag,
 * awaits the controller's check and ends in unlocked or refused.
 */
#include "app/screens/parental/pin_dialog_state.h"

#include "app/l10n/app_localizations_lookup.h"
#include "core/util/start_detached.h"

void PinDialogState::setParental(ParentalController* parental)
{
    if (parental_ == parental) return;
    parental_ = parental;
    emit parentalChanged();
}

QCoro::Task<void> PinDialogState::submit(QString text)
{
    const QString pin = text.trimmed();
    if (pin.isEmpty() || busy_ || !parental_) co_return;
    busy_ = true;
    emit changed();
    // Members may not be touched after the await unless this guard still holds.
    QPointer<PinDialogState> self(this);
    auto unlocking = parental_->unlock(pin);
    const PinCheck check = co_await std::move(unlocking);
    // The dialog went away meanwhile.
    if (!self) co_return;
    if (check.ok) {
        // busy_ stays true after a success, so a further submit returns at once.
        emit unlocked();
        co_return;
    }
    busy_ = false;
    error_ = pinFailureMessage(currentL10n(), check);
    emit changed();
    emit refused();
}

void PinDialogState::startSubmit(const QString& text)
{
    startDetached(submit(text), QStringLiteral("No se pudo comprobar el PIN"));
}
