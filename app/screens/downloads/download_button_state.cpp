/*
 * Keeps what a download button shows in step with its controller, source, entry and compact mode.
 * Each input setter, and each change notice of the controller, leads to one update that looks up
 * the record, builds its view and signals only if something differs. Menu actions go to the shared
 * action runner. Starting is a coroutine that may wait for the converter and then checks that the
 * button still stands for the same entry.
 */
#include "app/screens/downloads/download_button_state.h"

#include "app/l10n/app_localizations_lookup.h"
#include "app/l10n/download_labels.h"
#include "app/player/channel_ref.h"
#include "app/screens/downloads/download_actions.h"
#include "app/widgets/short_message.h"
#include "core/downloads/download_support.h"
#include "core/models/library_keys.h"
#include "core/util/start_detached.h"

namespace {

// The stored type must match exactly, with no conversion tried; any other value gives null, which
// the rest of the class treats as having no entry.
ChannelPtr downloadButtonEntryOf(const QVariant& value)
{
    if (value.metaType() == QMetaType::fromType<ChannelRef>()) return value.value<ChannelRef>().entry();
    if (value.metaType() == QMetaType::fromType<ChannelPtr>()) return value.value<ChannelPtr>();
    return nullptr;
}

} // namespace

DownloadButtonState::DownloadButtonState(QObject* parent) : QObject(parent) {}

void DownloadButtonState::setController(DownloadController* controller)
{
    if (controller_ == controller) return;
    // The old connection goes first, or notices from the previous controller would keep updating
    // this button.
    disconnect(connection_);
    controller_ = controller;
    if (controller_)
        connection_ = connect(controller_, &DownloadController::changed, this, [this] { update(); });
    emit inputsChanged();
    update();
}

void DownloadButtonState::setSourceId(const QString& sourceId)
{
    if (sourceId_ == sourceId) return;
    sourceId_ = sourceId;
    emit inputsChanged();
    update();
}

void DownloadButtonState::setEntry(const QVariant& entry)
{
    ChannelPtr item = downloadButtonEntryOf(entry);
    // Validity is compared too, because an invalid value and a valid one of a foreign type both
    // give a null item and would look equal.
    if (item == item_ && entry_.isValid() == entry.isValid()) return;
    entry_ = entry;
    item_ = std::move(item);
    // Must be set before the update below, which builds the button's key from it.
    contentKey_ = item_ ? contentKey(*item_) : QString();
    emit inputsChanged();
    update();
}

void DownloadButtonState::setCompact(bool compact)
{
    if (compact_ == compact) return;
    compact_ = compact;
    emit inputsChanged();
    update();
}

void DownloadButtonState::update(bool texts)
{
    const bool usable = controller_ && !sourceId_.isEmpty() && item_;
    // The item is dereferenced only after the usable test has shown it is not null, and support
    // matters only in compact mode; a full button stays shown for a blocked entry so that starting
    // it can say why.
    const bool shown = usable && !(compact_ && downloadSupportOf(*item_).block);
    const QString key = !shown ? QString()
                        : compact_ ? QStringLiteral("download-") + contentKey_
                                   : QStringLiteral("download-info-") + contentKey_;
    std::shared_ptr<const DownloadRecord> record = shown ? controller_->recordOf(sourceId_, *item_) : nullptr;
    DownloadRecordView view = record ? downloadRecordView(*record, currentL10n()) : DownloadRecordView();
    // Without a record the status and view fall back to their defaults, so nothing of an earlier
    // record lingers.
    const DownloadStatus status = record ? record->status : DownloadStatus::queued;
    // Records are compared by pointer, so the copied status and view are what reveal a record
    // changed in place. With texts set the signal is sent regardless: menu texts are translated
    // when read and take no part in this comparison.
    if (!texts && shown == shown_ && key == key_ && record == record_ && status == status_ && view == view_)
        return;
    shown_ = shown;
    key_ = key;
    record_ = std::move(record);
    status_ = status;
    view_ = std::move(view);
    emit stateChanged();
}

void DownloadButtonState::retranslate()
{
    update(true);
}

QVariantList DownloadButtonState::menuItems() const
{
    QVariantList items;
    if (!record_) return items;
    const AppLocalizations& l10n = currentL10n();
    for (const QString& action : downloadMenuActions(status_))
        items.append(QVariantMap{{QStringLiteral("action"), action},
                                 {QStringLiteral("text"), downloadActionText(action, l10n)}});
    return items;
}

void DownloadButtonState::act(const QString& action)
{
    if (controller_ && record_) runDownloadAction(*controller_, *record_, action);
}

void DownloadButtonState::start(const QString& chosenFormat)
{
    std::optional<DownloadFormat> chosen;
    if (!chosenFormat.isEmpty()) {
        chosen = downloadFormatNamed(chosenFormat);
        // An unknown format name starts nothing instead of falling back to the default format.
        if (!chosen) return;
    }
    startDetached(startDownload(chosen), QStringLiteral("No se pudo iniciar la descarga"));
}

QCoro::Task<QString> DownloadButtonState::startDownload(std::optional<DownloadFormat> chosen)
{
    if (!controller_ || !item_ || sourceId_.isEmpty()) co_return QString();
    // Copies of the inputs are taken before the wait, so that afterwards they can be compared with
    // the members, which may have changed by then.
    QPointer<DownloadController> controller = controller_;
    const ChannelPtr item = item_;
    const QString sourceId = sourceId_;
    // Expires with this object. The check after the wait tests it first, so no member is read once
    // the button is destroyed.
    const std::weak_ptr<bool> alive = alive_;
    DownloadFormat format = chosen.value_or(controller->format());
    if (format == DownloadFormat::mp4Compatible) {
        auto asking = ensureConversionReady(QPointer<QObject>(this), controller);
        const bool ready = co_await std::move(asking);
        if (!ready) {
            if (chosen) co_return QString();
            format = DownloadFormat::original;
        }
    }
    // The button went away (or moved to another entry) while the converter was asked about.
    if (alive.expired() || !controller || controller != controller_ || !shown_ || item != item_
        || sourceId != sourceId_)
        co_return QString();
    // The request itself decides whether the entry is blocked; without a block there is no message
    // to return.
    const DownloadSupport support = controller->request(sourceId, item, format);
    if (!support.block) co_return QString();
    const QString message = DownloadBlockLabels::message(*support.block, currentL10n());
    if (ShortMessage* messages = ShortMessage::instance()) {
        messages->dismiss();
        messages->show(message);
    }
    co_return message;
}
