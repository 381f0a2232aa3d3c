/*
 * Checks the typed fields, turns them into a playlist source and saves it through the controller.
 * The functions in SourceForm work on plain values: on submit the model passes its one
 * SourceFormInput through validate and then build, and fill goes the opposite way when a stored
 * source is edited. Setting the controller or the editing id triggers that fill. The save is a
 * coroutine; busy_ blocks a second submit while it runs, and its outcome arrives as error_ or as
 * the done signal.
 */
#include "app/widgets/add_source_form.h"

#include <QUrl>

#include "app/app/app_controller.h"
#include "app/l10n/message_functions.h"
#include "app/app/sources_unreadable_error.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/app_localizations_lookup.h"
#include "app/loading/playlist_load_exception.h"
#include "core/models/text_rules.h"
#include "core/sources/m3u_url_source.h"
#include "core/sources/random_hex.h"
#include "core/sources/source_validation.h"
#include "core/sources/xtream_source.h"
#include "core/util/console_log.h"
#include "core/util/start_detached.h"
#include "core/util/url_redaction.h"

namespace SourceForm {

namespace {

QString urlMessage(const QString& text)
{
    const std::optional<SourceError> error = SourceValidation::urlError(text);
    return error ? urlErrorMessage(*error) : QString();
}

QString optionalUrlMessage(const QString& text)
{
    return trimText(text).isEmpty() ? QString() : urlMessage(text);
}

QString requiredMessage(const QString& text, const QString& message)
{
    return SourceValidation::requiredError(text) ? message : QString();
}

// Uses the same normalization as build(), so what the form offers for a link is decided on the
// address that would be stored.
QUrl normalizedUri(const QString& text)
{
    return QUrl(SourceValidation::normalizeUrl(text));
}

// A name made only of spaces counts as blank too. The link is normalized first, so the host is
// read from the same form that build() stores.
QString nameOr(const QString& name, const QString& link)
{
    const QString trimmed = trimText(name);
    return trimmed.isEmpty() ? normalizedUri(link).host() : trimmed;
}

} // namespace

SourceFormErrors validate(const SourceFormInput& input, const AppLocalizations& l10n)
{
    SourceFormErrors errors;
    // Only the chosen kind's fields are checked. Text typed for the other kind stays in the input
    // when the kind is switched, and it must not block a submit.
    if (input.kind == SourceFormInput::Kind::m3u) {
        errors.url = urlMessage(input.url);
        errors.epgUrl = optionalUrlMessage(input.epgUrl);
    } else {
        errors.server = urlMessage(input.server);
        errors.username = requiredMessage(input.username, l10n.addSourceUsernameRequired());
        errors.password = requiredMessage(input.password, l10n.addSourcePasswordRequired());
    }
    return errors;
}

bool offersCompleteList(const SourceFormInput& input)
{
    if (input.kind != SourceFormInput::Kind::m3u) return false;
    const QUrl uri = normalizedUri(input.url);
    return uri.isValid() && SourceValidation::extendedM3uUri(uri).has_value();
}

bool offersPanelGuide(const SourceFormInput& input)
{
    if (input.kind != SourceFormInput::Kind::m3u || !trimText(input.epgUrl).isEmpty()) return false;
    const QUrl uri = normalizedUri(input.url);
    return uri.isValid() && SourceValidation::panelGuideUri(uri).has_value();
}

PlaylistSourcePtr build(const SourceFormInput& input, const QString& id)
{
    if (input.kind == SourceFormInput::Kind::xtream) {
        return std::make_shared<XtreamSource>(id, nameOr(input.name, input.server),
                                              SourceValidation::normalizeUrl(input.server),
                                              trimText(input.username), trimText(input.password));
    }
    const QString url = SourceValidation::normalizeUrl(input.url);
    std::optional<QString> epgUrl;
    if (!trimText(input.epgUrl).isEmpty()) epgUrl = SourceValidation::normalizeUrl(input.epgUrl);
    M3uUrlSource source(id, nameOr(input.name, input.url), url, epgUrl, false, std::nullopt);
    // Both switches start on, so an answer is applied only where its question arises; for other
    // links the value of the switch is ignored instead of being stored.
    if (source.offersPanelGuide()) source = source.withPanelGuide(input.panelGuide);
    const QUrl uri(url);
    if (uri.isValid() && SourceValidation::extendedM3uUri(uri))
        source = input.completeList ? source.withCompleteList() : source.keepingBasicList();
    return std::make_shared<M3uUrlSource>(std::move(source));
}

// The casts tell the kinds apart. A source of neither type gives just its name, with the kind left
// at m3u, and fields that the source's kind lacks keep their defaults.
SourceFormInput fill(const PlaylistSource& source)
{
    SourceFormInput input;
    input.name = source.name();
    if (const auto* m3u = dynamic_cast<const M3uUrlSource*>(&source)) {
        input.kind = SourceFormInput::Kind::m3u;
        input.url = m3u->url();
        input.epgUrl = m3u->epgUrl().value_or(QString());
        input.completeList = !m3u->keepBasicList();
        // A source with no recorded answer shows the switch on, like a new form.
        input.panelGuide = m3u->panelGuide().value_or(true);
    } else if (const auto* xtream = dynamic_cast<const XtreamSource*>(&source)) {
        input.kind = SourceFormInput::Kind::xtream;
        input.server = xtream->serverUrl();
        input.username = xtream->username();
        input.password = xtream->password();
    }
    return input;
}

} // namespace SourceForm

AddSourceFormModel::AddSourceFormModel(QObject* parent) : QObject(parent) {}

void AddSourceFormModel::setController(AppController* controller)
{
    if (controller_ == controller) return;
    controller_ = controller;
    // The fill needs both the controller and the id, so both setters run it and they may be called
    // in either order.
    fillFromEdited();
    emit controllerChanged();
}

QObject* AddSourceFormModel::controllerObject() const
{
    return controller_.data();
}

void AddSourceFormModel::setControllerObject(QObject* controller)
{
    // An object of another type casts to null, which detaches the present controller.
    setController(qobject_cast<AppController*>(controller));
}

void AddSourceFormModel::setEditingId(const QString& id)
{
    if (editingId_ == id) return;
    editingId_ = id;
    fillFromEdited();
    emit controllerChanged();
}

void AddSourceFormModel::fillFromEdited()
{
    // Dropped first, so with an empty id or one that matches no source edited_ stays null and
    // submit() adds a new source. The typed values are left as they are.
    edited_.reset();
    if (!controller_ || editingId_.isEmpty()) return;
    for (const PlaylistSourcePtr& source : controller_->sources()) {
        if (source->id() != editingId_) continue;
        edited_ = source;
        setInput(SourceForm::fill(*source));
        return;
    }
}

void AddSourceFormModel::setInput(const SourceFormInput& input)
{
    if (input_ == input) return;
    input_ = input;
    emit changed();
}

void AddSourceFormModel::setKindName(const QString& kind)
{
    // Any name other than "xtream" selects m3u; an unknown one is not reported.
    const auto wanted =
        kind == QLatin1String("xtream") ? SourceFormInput::Kind::xtream : SourceFormInput::Kind::m3u;
    if (input_.kind == wanted) return;
    input_.kind = wanted;
    error_.clear();
    emit changed();
}

void AddSourceFormModel::setCompleteList(bool on)
{
    if (input_.completeList == on) return;
    input_.completeList = on;
    emit changed();
}

void AddSourceFormModel::setPanelGuide(bool on)
{
    if (input_.panelGuide == on) return;
    input_.panelGuide = on;
    emit changed();
}

void AddSourceFormModel::update(QString SourceFormInput::*field, const QString& text)
{
    if (input_.*field == text) return;
    input_.*field = text;
    emit changed();
}

void AddSourceFormModel::setBusy(bool busy)
{
    if (busy_ == busy) return;
    busy_ = busy;
    emit changed();
}

void AddSourceFormModel::startSubmit()
{
    startDetached(submit(), QStringLiteral("No se pudo guardar la lista"));
}

QCoro::Task<void> AddSourceFormModel::submit()
{
    if (busy_ || !controller_) co_return;
    errors_ = SourceForm::validate(input_, currentL10n());
    if (errors_.any()) {
        // One failure at a time: the previous attempt's no longer applies.
        error_.clear();
        emit changed();
        co_return;
    }
    const PlaylistSourcePtr edited = edited_;
    const PlaylistSourcePtr source = SourceForm::build(input_, edited ? edited->id() : randomHex(8));
    error_.clear();
    // Set before the first suspension, so a second submit() that arrives while the save is waiting
    // returns at its first line.
    busy_ = true;
    emit changed();

    // Everything used after the save is held here: the form may be gone by then.
    const QPointer<AddSourceFormModel> self(this);
    const QPointer<AppController> controller = controller_;
    QString failure;
    bool saved = false;
    // Handlers are tried in order, so the one for std::exception has to stay last or it would hide
    // the more specific messages.
    try {
        QCoro::Task<void> saving = edited ? controller->updateSource(source) : controller->addSource(source);
        co_await std::move(saving);
        saved = true;
    } catch (const PlaylistLoadException& error) {
        failure = loadErrorMessage(error);
    } catch (const SourcesUnreadableError&) {
        failure = currentL10n().errorSourcesUnreadable();
    } catch (const std::exception& error) {
        // Not a load failure (the store, the secrets): nothing to correct in the form, but the
        // user is told it was not saved.
        consoleLine(QStringLiteral("No se pudo guardar la lista: ") +
                    redactUrls(QString::fromUtf8(error.what())));
        failure = currentL10n().addSourceSaveFailed();
    }
    // The QPointer becomes null when the form is destroyed, and no member may be touched after
    // that. The save itself has already ended by then.
    if (!self) co_return;
    error_ = failure;
    setBusy(false);
    emit changed();
    // Sent last, so a listener finds busy off and the error empty.
    if (saved) emit done();
}
