/*
 * Backs the downloads dialog: it reads format, converter and folder straight from the controller
 * and keeps only the folder editor's own state. Controller notices are passed on as one signal,
 * while the editor has a second. Changing the format or folder runs as a coroutine on a weakly
 * held controller, and a liveness token guards this object's members after the wait.
 */
#include "app/screens/downloads/downloads_dialog_state.h"

#include "app/screens/downloads/download_actions.h"
#include "core/util/start_detached.h"

DownloadsDialogState::DownloadsDialogState(QObject* parent) : QObject(parent) {}

void DownloadsDialogState::setController(DownloadController* controller)
{
    if (controller_ == controller) return;
    disconnect(connection_);
    controller_ = controller;
    if (controller_)
        connection_ = connect(controller_, &DownloadController::changed, this, &DownloadsDialogState::changed);
    // Text the user has typed survives a change of controller; untouched text follows the new
    // folder.
    if (!textTouched_) folderText_ = folder();
    emit changed();
    emit editorChanged();
}

bool DownloadsDialogState::mp4() const
{
    return controller_ && controller_->format() == DownloadFormat::mp4Compatible;
}

void DownloadsDialogState::setFolderText(const QString& text)
{
    // Marked before the comparison, so setting the same text again also counts as typing and is no
    // longer overwritten by the folder.
    textTouched_ = true;
    if (folderText_ == text) return;
    folderText_ = text;
    emit editorChanged();
}

void DownloadsDialogState::refreshEngine()
{
    if (!controller_) return;
    startDetached(controller_->refreshEngine(), QStringLiteral("No se pudo leer el componente de conversión"));
}

void DownloadsDialogState::chooseFormat(const QString& format)
{
    if (const std::optional<DownloadFormat> chosen = downloadFormatNamed(format))
        startDetached(choose(*chosen), QStringLiteral("No se pudo cambiar el formato"));
}

QCoro::Task<void> DownloadsDialogState::choose(DownloadFormat format)
{
    QPointer<DownloadController> controller = controller_;
    const std::weak_ptr<bool> alive = alive_;
    if (!controller) co_return;
    if (format == DownloadFormat::mp4Compatible) {
        auto asking = ensureConversionReady(QPointer<QObject>(this), controller);
        const bool ready = co_await std::move(asking);
        // A declined converter leaves the old format in place. Only the local controller pointer
        // is used up to the final signal, so the dialog may be gone by now.
        if (!ready || !controller) co_return;
    }
    auto setting = controller->setFormat(format);
    co_await std::move(setting);
    // The controller notifies its own changes; a format already chosen changes nothing there.
    if (!alive.expired()) emit changed();
}

void DownloadsDialogState::removeEngine()
{
    if (!controller_) return;
    startDetached(controller_->removeEngine(), QStringLiteral("No se pudo quitar el componente de conversión"));
}

void DownloadsDialogState::editFolder()
{
    // A second call while editing is ignored, which keeps the editor as it is.
    if (editing_) return;
    editing_ = true;
    if (!textTouched_) folderText_ = folder();
    emit editorChanged();
}

void DownloadsDialogState::saveFolder()
{
    startDetached(save(), QStringLiteral("No se pudo cambiar la carpeta de descargas"));
}

QCoro::Task<bool> DownloadsDialogState::save()
{
    QPointer<DownloadController> controller = controller_;
    if (!controller) co_return false;
    const std::weak_ptr<bool> alive = alive_;
    auto setting = controller->setFolder(folderText_);
    const bool accepted = co_await std::move(setting);
    // The dialog may be destroyed during the wait; the result is still returned, but no member is
    // touched.
    if (alive.expired()) co_return accepted;
    // A refused folder keeps the editor open and marked invalid with the typed text intact; an
    // accepted one clears both flags.
    invalid_ = !accepted;
    editing_ = !accepted;
    if (accepted && controller) {
        // The text is read back from the controller, and clearing the mark lets the next edit
        // start from the current folder again.
        folderText_ = controller->folder();
        textTouched_ = false;
    }
    emit editorChanged();
    emit changed();
    co_return accepted;
}
