#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

#include "app/l10n/app_localizations.h"

class AppController;
class QJSEngine;
class QQmlEngine;

// The settings dialog's sections, in the order the navigation lists them.
enum class SettingsSection { playlists, playback, language, parental, about };

QString settingsSectionName(SettingsSection section);
std::optional<SettingsSection> settingsSectionFromName(const QString& name);
QString settingsSectionIcon(SettingsSection section);
QString settingsSectionLabel(const AppLocalizations& l10n, SettingsSection section);

// The sections the dialog offers, in order.
QList<SettingsSection> visibleSettingsSections();
// Where an opening starts: the section asked for when the dialog offers it, else the first.
SettingsSection initialSettingsSection(const std::optional<SettingsSection>& asked);

// From this body width on, the sections are listed beside the content; below it an icon-only
// segmented row sits above the content.
constexpr double settingsSideNavigationMinWidth = 720;
bool settingsUsesSideNavigation(double bodyWidth);

// A playlist card's second line: its kind ("Xtream Codes" is a name and never translated), then
// the in-use mark for the selected source.
QString playlistCardSubtitle(const AppLocalizations& l10n, bool xtream, bool inUse);

// The same for the screens, in the language named by `localeName` (screens pass
// l10n.localeName, so a language change evaluates the texts again). Sections travel by name.
class SettingsSections : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static SettingsSections* create(QQmlEngine*, QJSEngine*) { return new SettingsSections; }

    // One {name, icon, label} per visible section.
    Q_INVOKABLE QVariantList visible(const QString& localeName) const;
    Q_INVOKABLE QString first() const;
    Q_INVOKABLE bool sideNavigation(double bodyWidth) const { return settingsUsesSideNavigation(bodyWidth); }
    // `kind` is a source's kind as the application controller lists it: "m3u" or "xtream".
    Q_INVOKABLE QString cardSubtitle(const QString& localeName, const QString& kind, bool inUse) const;
    // The categories the parental lock protects in the loaded playlist. `revision` is any value
    // of the controller that changes with the playlist, so that a binding evaluates it again.
    Q_INVOKABLE QStringList parentalCategories(AppController* controller, int revision) const;

private:
    SettingsSections() = default;
};
