#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "app/app/app_controller.h"
#include "app/screens/settings/settings_section.h"

// One opening of the settings dialog: the section shown (by name; an unknown or hidden one
// gives the first) and the removal of a confirmed playlist. Nothing of it is stored.
class SettingsDialogState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppController* controller READ controller WRITE setController NOTIFY controllerChanged)
    Q_PROPERTY(QString section READ sectionName WRITE select NOTIFY sectionChanged)

public:
    explicit SettingsDialogState(QObject* parent = nullptr);

    AppController* controller() const { return controller_; }
    void setController(AppController* controller);
    SettingsSection section() const { return section_; }
    QString sectionName() const { return settingsSectionName(section_); }
    Q_INVOKABLE void select(const QString& name);

    // Removes the source and waits for it; `allSourcesRemoved` follows when none is left and
    // this state still exists (the dialog then closes).
    QCoro::Task<void> removeSource(QString id);
    Q_INVOKABLE void startRemovingSource(const QString& id);

signals:
    void controllerChanged();
    void sectionChanged();
    void allSourcesRemoved();

private:
    QPointer<AppController> controller_;
    SettingsSection section_ = initialSettingsSection(std::nullopt);
};
