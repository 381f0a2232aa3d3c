/*
 * Holds the section shown and removes playlists for the dialog, resolving section names through
 * the functions of settings_section and signalling a removal only when no source remains.
 */
#include "app/screens/settings/settings_dialog_state.h"

#include "core/util/start_detached.h"

SettingsDialogState::SettingsDialogState(QObject* parent) : QObject(parent) {}

void SettingsDialogState::setController(AppController* controller)
{
    if (controller_ == controller) return;
    controller_ = controller;
    emit controllerChanged();
}

void SettingsDialogState::select(const QString& name)
{
    // An unknown name resolves to the first section, so it moves the dialog there instead of being
    // ignored.
    const SettingsSection section = initialSettingsSection(settingsSectionFromName(name));
    if (section == section_) return;
    section_ = section;
    emit sectionChanged();
}

QCoro::Task<void> SettingsDialogState::removeSource(QString id)
{
    const QPointer<SettingsDialogState> self(this);
    const QPointer<AppController> controller = controller_;
    if (!controller) co_return;
    QCoro::Task<void> removing = controller->removeSource(id);
    co_await std::move(removing);
    // Either object can be destroyed during the await, so both are tested before the sources are
    // read.
    if (self && controller && controller->sources().isEmpty()) emit self->allSourcesRemoved();
}

void SettingsDialogState::startRemovingSource(const QString& id)
{
    startDetached(removeSource(id), QStringLiteral("No se pudo quitar la lista"));
}
