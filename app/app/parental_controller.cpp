/*
 * Combines the lock state with the adult-label test, and leaves a locked request to the PIN
 * prompt.
 */
#include "app/app/parental_controller.h"

#include "core/models/channel.h"
#include "core/organize/adult_label.h"

bool ParentalController::restrictsChannel(const Channel& entry) const
{
    return locked() && isAdultLabel(entry.group());
}

bool ParentalController::restrictsLabel(const std::optional<QString>& label) const
{
    return locked() && isAdultLabel(label);
}

QCoro::Task<bool> ParentalController::askForPin(QString message)
{
    if (!locked()) co_return true;
    if (!pinPrompt_) co_return false;
    // The copy keeps the callable alive while its coroutine is suspended, even if setPinPrompt()
    // replaces the member.
    PinPrompt prompt = pinPrompt_;
    auto asking = prompt(std::move(message));
    co_return co_await std::move(asking);
}
