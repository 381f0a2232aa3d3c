// The settings' sections, the playlist cards' second line and the navigation's breakpoint.
#include <gtest/gtest.h>

#include <memory>

#include "app/l10n/app_localizations_lookup.h"
#include "app/screens/settings/settings_section.h"

TEST(SettingsSections, CardSubtitleNamesTheKindThenMarksTheSelectedSource)
{
    const AppLocalizations& en = lookupAppLocalizations(AppLocale::fromTag(u"en"));
    const struct {
        bool xtream;
        bool inUse;
        const char* expected;
    } cases[] = {{false, true, "M3U link · In use"},
                 {false, false, "M3U link"},
                 {true, true, "Xtream Codes · In use"},
                 {true, false, "Xtream Codes"}};
    for (const auto& c : cases)
        EXPECT_EQ(playlistCardSubtitle(en, c.xtream, c.inUse), QString::fromUtf8(c.expected));
}

TEST(SettingsSections, XtreamIsNeverTranslated)
{
    // The tag goes in with each call, so one instance serves all eleven languages. The unique_ptr
    // deletes the object that create() returns.
    const std::unique_ptr<SettingsSections> texts(SettingsSections::create(nullptr, nullptr));
    for (const char* tag : {"ar", "de", "en", "es", "fr", "it", "nl", "pl", "pt", "ru", "tr"}) {
        SCOPED_TRACE(tag);
        const AppLocalizations& l10n = lookupAppLocalizations(AppLocale::fromTag(QString::fromLatin1(tag)));
        EXPECT_EQ(playlistCardSubtitle(l10n, true, false), "Xtream Codes");
        EXPECT_TRUE(playlistCardSubtitle(l10n, true, true).startsWith("Xtream Codes · "));
        // cardSubtitle takes the kind as text and the language as a tag, yet has to agree with the
        // free function given a bool and the looked-up texts. A difference here means the two
        // paths have drifted apart.
        EXPECT_EQ(texts->cardSubtitle(QString::fromLatin1(tag), "xtream", true),
                  playlistCardSubtitle(l10n, true, true));
    }
}

TEST(SettingsSections, TheSectionsInOrderAndWhereAnOpeningStarts)
{
    // QList equality compares order as well as content, so moving a section fails here even when
    // none is missing.
    EXPECT_EQ(visibleSettingsSections(), (QList{SettingsSection::playlists, SettingsSection::playback,
                                                SettingsSection::language, SettingsSection::parental,
                                                SettingsSection::about}));
    const struct {
        const char* asked;
        SettingsSection start;
    } cases[] = {{"", SettingsSection::playlists},
                 {"playback", SettingsSection::playback},
                 {"language", SettingsSection::language},
                 {"parental", SettingsSection::parental},
                 {"about", SettingsSection::about},
                 // Unknown: the first.
                 {"Playback", SettingsSection::playlists}};
    // The name match is case-sensitive: "Playback" with a capital finds no section, so
    // initialSettingsSection falls back to playlists.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        EXPECT_EQ(initialSettingsSection(settingsSectionFromName(QString::fromLatin1(c.asked))), c.start);
    }
    // The name and the parser must be inverses of each other. The list is written out by hand, so
    // a new section is covered only once it is added here too.
    for (const SettingsSection section :
         {SettingsSection::playlists, SettingsSection::playback, SettingsSection::language,
          SettingsSection::parental, SettingsSection::about})
        EXPECT_EQ(settingsSectionFromName(settingsSectionName(section)), section);
}

TEST(SettingsSections, SideNavigationFrom720)
{
    // The breakpoint is inclusive and the width is compared unrounded: 720 gets the side
    // navigation, while 719.5, which would round up to 720, does not.
    const struct {
        double width;
        bool side;
    } cases[] = {{0, false}, {719, false}, {719.5, false}, {720, true}, {980, true}};
    for (const auto& c : cases)
        EXPECT_EQ(settingsUsesSideNavigation(c.width), c.side) << c.width;
}
