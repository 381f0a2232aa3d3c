/*
 * Carries a PIN form from its typed fields to the parental controller and back to a message. The
 * flow decides the texts, and with them the number and order of the fields; submit trims the
 * values, refuses blanks and awaits runPinFormFlow, which reads them by that same position. An
 * empty optional means success all the way up, and a string becomes the error shown. The flow
 * starts as enable, but the texts stay empty until setFlow runs.
 */
#include "app/screens/parental/pin_form_state.h"

#include "app/l10n/app_localizations_lookup.h"
#include "core/parental/parental_pin.h"
#include "core/util/start_detached.h"

namespace {

struct PinFormFlowName {
    PinFormFlow flow;
    const char* name;
};
constexpr PinFormFlowName pinFormFlowNames[] = {
    {PinFormFlow::enable, "enable"}, {PinFormFlow::change, "change"}, {PinFormFlow::disable, "disable"}};

} // namespace

// The label order is a contract with runPinFormCall: for a change, value 0 is the current PIN, 1
// the new one and 2 its repeat. Reordering the labels means changing those indexes too.
PinFormTexts pinFormTexts(const AppLocalizations& l10n, PinFormFlow flow)
{
    switch (flow) {
    case PinFormFlow::enable:
        return {l10n.settingsPinCreateTitle(),
                l10n.settingsPinCreateMessage(),
                {l10n.settingsPinNew(), l10n.settingsPinRepeat()},
                l10n.settingsPinActivate()};
    case PinFormFlow::change:
        return {l10n.settingsPinChangeTitle(),
                l10n.settingsPinChangeMessage(),
                {l10n.settingsPinCurrent(), l10n.settingsPinNew(), l10n.settingsPinRepeatNew()},
                l10n.settingsPinChangeSubmit()};
    case PinFormFlow::disable:
        return {l10n.settingsPinDisableTitle(),
                l10n.settingsPinDisableMessage(),
                {l10n.settingsPinCurrent()},
                l10n.settingsParentalDisable()};
    }
    return {};
}

namespace {

QCoro::Task<std::optional<QString>> runPinFormCall(PinFormFlow flow, ParentalController& parental,
                                                   const AppLocalizations& l10n, QStringList values)
{
    switch (flow) {
    case PinFormFlow::enable: {
        // value() gives an empty string for a missing index, so a short list is never read out of
        // bounds.
        if (values.value(0) != values.value(1)) co_return l10n.settingsPinMismatch();
        if (!ParentalPin::isValidFormat(values.value(0))) co_return l10n.settingsPinInvalidFormat();
        // This await yields no check to read. A PinNotSaved thrown from it becomes text in
        // runPinFormFlow.
        auto enabling = parental.enable(values.value(0));
        co_await std::move(enabling);
        co_return std::nullopt;
    }
    case PinFormFlow::change: {
        // With 1234, 5678 and 5679 the last two differ, so the flow ends here and the controller
        // never sees the current PIN.
        if (values.value(1) != values.value(2)) co_return l10n.settingsPinNewMismatch();
        if (!ParentalPin::isValidFormat(values.value(1))) co_return l10n.settingsPinNewInvalidFormat();
        auto changing = parental.changePin(values.value(0), values.value(1));
        const PinCheck check = co_await std::move(changing);
        if (check.ok) co_return std::nullopt;
        co_return pinFailureMessage(l10n, check);
    }
    case PinFormFlow::disable: {
        auto disabling = parental.disable(values.value(0));
        const PinCheck check = co_await std::move(disabling);
        if (check.ok) co_return std::nullopt;
        co_return pinFailureMessage(l10n, check);
    }
    }
    co_return std::nullopt;
}

} // namespace

QCoro::Task<std::optional<QString>> runPinFormFlow(PinFormFlow flow, ParentalController& parental,
                                                   const AppLocalizations& l10n, QStringList values)
{
    // The inner coroutine's exception is rethrown at the co_await, so awaiting inside the try
    // covers all three flows. Other exception types pass on to the caller.
    try {
        auto running = runPinFormCall(flow, parental, l10n, std::move(values));
        co_return co_await std::move(running);
    } catch (const PinNotSaved&) {
        co_return l10n.settingsPinNotSaved();
    }
}

void PinFormState::setParental(ParentalController* parental)
{
    if (parental_ == parental) return;
    parental_ = parental;
    emit parentalChanged();
}

QString PinFormState::flowName() const
{
    for (const PinFormFlowName& entry : pinFormFlowNames)
        if (entry.flow == flow_) return QString::fromLatin1(entry.name);
    return {};
}

void PinFormState::setFlow(const QString& name)
{
    // An unknown name matches no entry and keeps the previous flow; the texts are still rebuilt
    // and the signal still sent.
    for (const PinFormFlowName& entry : pinFormFlowNames)
        if (name == QLatin1String(entry.name)) flow_ = entry.flow;
    texts_ = pinFormTexts(currentL10n(), flow_);
    emit flowChanged();
}

QCoro::Task<void> PinFormState::submit(QStringList values)
{
    if (busy_ || !parental_) co_return;
    QStringList trimmed;
    for (const QString& value : values)
        trimmed.append(value.trimmed());
    // A field of spaces is already empty after trimming, and a null QString compares equal to an
    // empty one, so a single blank field stops the form before it turns busy.
    if (trimmed.contains(QString())) {
        error_ = currentL10n().settingsPinFillAll();
        emit changed();
        co_return;
    }
    busy_ = true;
    error_.clear();
    emit changed();
    QPointer<PinFormState> self(this);
    auto running = runPinFormFlow(flow_, *parental_, currentL10n(), trimmed);
    const std::optional<QString> failure = co_await std::move(running);
    if (!self) co_return;
    if (!failure) {
        emit succeeded();
        // Success leaves busy_ set, so this object accepts no second operation.
        co_return;
    }
    busy_ = false;
    error_ = *failure;
    emit changed();
}

void PinFormState::startSubmit(const QStringList& values)
{
    startDetached(submit(values), QStringLiteral("No se pudo cambiar el PIN parental"));
}
