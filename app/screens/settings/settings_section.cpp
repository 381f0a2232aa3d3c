/*
 * Defines the settings sections and the text and layout rules of the dialog. One array drives both
 * the visible list and the lookup by name, so a section absent from it can be neither shown nor
 * selected. The SettingsSections methods adapt the free functions for QML: they choose a text
 * table from the locale name and hand out strings and variant maps instead of enum values.
 */
#include "app/screens/settings/settings_section.h"

#include "app/app/app_controller.h"
#include "app/l10n/app_localizations_lookup.h"
#include "app/screens/parental/parental_categories.h"

namespace {

const AppLocalizations& settingsTableOf(const QString& localeName)
{
    // Only the language decides whether the tag is supported; the full locale then goes to the
    // lookup. An unsupported language gets the current table, so a label is still available.
    const AppLocale locale = AppLocale::fromTag(localeName);
    return isSupportedAppLocale(AppLocale{locale.language, {}, {}}) ? lookupAppLocalizations(locale)
                                                                    : currentL10n();
}

// The order is the one the navigation shows, and the first entry is also where a dialog opens by
// default. A new section needs an entry here and a case in each switch below.
constexpr SettingsSection settingsAllSections[] = {SettingsSection::playlists, SettingsSection::playback,
                                                   SettingsSection::language, SettingsSection::parental,
                                                   SettingsSection::about};

} // namespace

// settingsSectionFromName compares against these exact strings, so changing one changes what
// callers must pass to select the section.
QString settingsSectionName(SettingsSection section)
{
    switch (section) {
    case SettingsSection::playlists:
        return QStringLiteral("playlists");
    case SettingsSection::playback:
        return QStringLiteral("playback");
    case SettingsSection::language:
        return QStringLiteral("language");
    case SettingsSection::parental:
        return QStringLiteral("parental");
    case SettingsSection::about:
        return QStringLiteral("about");
    }
    return {};
}

std::optional<SettingsSection> settingsSectionFromName(const QString& name)
{
    // Inverts settingsSectionName by trying each section, so the names are written in one place.
    // The match is case-sensitive: "about" is found, "About" gives nullopt.
    for (const SettingsSection section : settingsAllSections)
        if (settingsSectionName(section) == name) return section;
    return std::nullopt;
}

QString settingsSectionIcon(SettingsSection section)
{
    switch (section) {
    case SettingsSection::playlists:
        return QStringLiteral("list");
    case SettingsSection::playback:
        return QStringLiteral("play-circle");
    case SettingsSection::language:
        return QStringLiteral("language");
    case SettingsSection::parental:
        return QStringLiteral("lock");
    case SettingsSection::about:
        return QStringLiteral("info");
    }
    // Reached only by a value outside the enumerators, which gets an empty icon name.
    return {};
}

QString settingsSectionLabel(const AppLocalizations& l10n, SettingsSection section)
{
    switch (section) {
    case SettingsSection::playlists:
        return l10n.settingsSectionPlaylists();
    case SettingsSection::playback:
        return l10n.settingsSectionPlayback();
    case SettingsSection::language:
        return l10n.settingsSectionLanguage();
    case SettingsSection::parental:
        return l10n.settingsSectionParental();
    case SettingsSection::about:
        return l10n.settingsSectionAbout();
    }
    return {};
}

QList<SettingsSection> visibleSettingsSections()
{
    return {std::begin(settingsAllSections), std::end(settingsAllSections)};
}

SettingsSection initialSettingsSection(const std::optional<SettingsSection>& asked)
{
    const QList<SettingsSection> sections = visibleSettingsSections();
    // The optional is tested before it is dereferenced, and first() needs a non-empty list, which
    // the fixed array provides.
    return asked && sections.contains(*asked) ? *asked : sections.first();
}

bool settingsUsesSideNavigation(double bodyWidth)
{
    // The limit itself counts as wide: 720 gives side navigation, 719.5 does not.
    return bodyWidth >= settingsSideNavigationMinWidth;
}

QString playlistCardSubtitle(const AppLocalizations& l10n, bool xtream, bool inUse)
{
    // Joining a list puts the separator only between parts, so a source not in use shows its kind
    // with no trailing dot.
    QStringList parts{xtream ? QStringLiteral("Xtream Codes") : l10n.addSourceKindM3u()};
    if (inUse) parts.append(l10n.settingsPlaylistInUse());
    return parts.join(QStringLiteral(" · "));
}

QVariantList SettingsSections::visible(const QString& localeName) const
{
    const AppLocalizations& l10n = settingsTableOf(localeName);
    QVariantList list;
    for (const SettingsSection section : visibleSettingsSections())
        list.append(QVariantMap{{QStringLiteral("name"), settingsSectionName(section)},
                                {QStringLiteral("icon"), settingsSectionIcon(section)},
                                {QStringLiteral("label"), settingsSectionLabel(l10n, section)}});
    return list;
}

QString SettingsSections::first() const
{
    // The same section that initialSettingsSection(std::nullopt) gives, so both defaults follow
    // the array's order.
    return settingsSectionName(visibleSettingsSections().first());
}

QString SettingsSections::cardSubtitle(const QString& localeName, const QString& kind, bool inUse) const
{
    // A kind other than exactly "xtream", an unknown one included, is labelled as M3U.
    return playlistCardSubtitle(settingsTableOf(localeName), kind == QLatin1String("xtream"), inUse);
}

QStringList SettingsSections::parentalCategories(AppController* controller, int) const
{
    // A controller whose playlist pointer is null also gives an empty list, through the null check
    // in parentalProtectedCategories.
    return controller ? parentalProtectedCategories(controller->playlist().get()) : QStringList();
}
