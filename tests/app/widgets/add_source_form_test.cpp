/*
 * Exercises the add-source form as plain functions, together with the playlist progress texts and
 * the list of languages. Tests fill a SourceFormInput, mostly through link() or panel(), and hand
 * it to SourceForm, which reports errors, says which switches to offer, or builds a source. Built
 * sources come back as a base pointer, so tests cast them before reading the fields of one kind.
 * The editing test runs the path backwards, from a stored source to form input and back to an
 * equal source.
 */
#include <gtest/gtest.h>

#include "app/l10n/app_localizations_lookup.h"
#include "app/widgets/add_source_form.h"
#include "app/widgets/language_choices.h"
#include "app/widgets/playlist_progress.h"
#include "core/sources/m3u_url_source.h"
#include "core/sources/xtream_source.h"

namespace {

const AppLocalizations& en()
{
    // Expected texts come from the same lookup the code under test receives, so rewording a
    // translation does not break these tests.
    return lookupAppLocalizations(AppLocale::fromTag(u"en"));
}

SourceFormInput link(const QString& url, const QString& epg = {})
{
    SourceFormInput input;
    input.url = url;
    input.epgUrl = epg;
    return input;
}

SourceFormInput panel(const QString& server, const QString& user, const QString& password)
{
    SourceFormInput input;
    input.kind = SourceFormInput::Kind::xtream;
    input.server = server;
    input.username = user;
    input.password = password;
    return input;
}

std::shared_ptr<const M3uUrlSource> asLink(const PlaylistSourcePtr& source)
{
    // Gives null when the form built the other kind of source, so a test that is unsure of the
    // kind asserts the pointer before using it.
    return std::dynamic_pointer_cast<const M3uUrlSource>(source);
}

// Has an account but no type parameter, so both the complete-list and the panel-guide switches
// apply to it. Cases below append parameters to vary that.
const QString panelLink = QStringLiteral("http://panel.test:8080/get.php?username=ana&password=pw");

} // namespace

TEST(AddSourceForm, ValidatesTheFieldsOfTheChosenKindAtOnce)
{
    struct Case {
        SourceFormInput input;
        // Whole structs are compared: a field left out of the initializer expects no error there,
        // so a stray extra error fails the case too.
        SourceFormErrors expected;
    };
    const Case cases[] = {
        {link(QString()), {.url = en().errorUrlEmpty()}},
        {link(QStringLiteral("   ")), {.url = en().errorUrlEmpty()}},
        {link(QStringLiteral("ftp://host/list.m3u")), {.url = en().errorUrlUnsupportedScheme()}},
        // A bare word gets "http://" and passes.
        {link(QStringLiteral("provider")), {}},
        {link(QStringLiteral("http://host/list.m3u"), QStringLiteral("  ")), {}},
        {link(QStringLiteral("http://host/list.m3u"), QStringLiteral("http://")),
         {.epgUrl = en().errorUrlInvalid()}},
        // Both blank account fields report at once; the link fields are not asked.
        {panel(QStringLiteral("panel.test:8080"), QStringLiteral(" "), QString()),
         {.username = en().addSourceUsernameRequired(), .password = en().addSourcePasswordRequired()}},
        {panel(QString(), QStringLiteral("ana"), QStringLiteral("pw")), {.server = en().errorUrlEmpty()}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SourceForm::validate(c.input, en()), c.expected)
            << c.input.url.toStdString() << c.input.server.toStdString();
}

TEST(AddSourceForm, NoticesFollowTheLinkAndTheGuide)
{
    struct Case {
        QString url;
        QString epg;
        bool completeList;
        bool panelGuide;
    };
    const Case cases[] = {
        {panelLink, {}, true, true},
        {panelLink + QStringLiteral("&type=m3u"), {}, true, true},
        {panelLink + QStringLiteral("&type=m3u_plus"), {}, false, true},
        {panelLink, QStringLiteral("h"), true, false},
        {QStringLiteral("panel.test/GET.PHP?username=a&password=b"), {}, true, true},
        {QStringLiteral("http://panel.test/get.php?username=a&password="), {}, true, false},
        {QStringLiteral("http://host/list.m3u"), {}, false, false},
        {QStringLiteral("http://[::1"), {}, false, false},
    };
    for (const Case& c : cases) {
        const SourceFormInput input = link(c.url, c.epg);
        EXPECT_EQ(SourceForm::offersCompleteList(input), c.completeList) << c.url.toStdString();
        EXPECT_EQ(SourceForm::offersPanelGuide(input), c.panelGuide) << c.url.toStdString();
    }
    // The panel link stands in both the server and the url field, so only the chosen kind can be
    // what turns the offers off.
    SourceFormInput xtream = panel(panelLink, QStringLiteral("a"), QStringLiteral("b"));
    xtream.url = panelLink;
    EXPECT_FALSE(SourceForm::offersCompleteList(xtream));
    EXPECT_FALSE(SourceForm::offersPanelGuide(xtream));
}

TEST(AddSourceForm, BuildsTheLinkWithTheAnswersOfItsSwitches)
{
    // link() leaves both switches untouched, so this first build also pins their defaults: each
    // counts as a yes.
    SourceFormInput input = link(panelLink);
    auto upgraded = asLink(SourceForm::build(input, QStringLiteral("ID")));
    ASSERT_TRUE(upgraded);
    EXPECT_EQ(upgraded->url(), panelLink + QStringLiteral("&type=m3u_plus&output=ts"));
    // The source stores the opposite of the form's completeList: an upgraded link has nothing
    // basic to keep.
    EXPECT_FALSE(upgraded->keepBasicList());
    EXPECT_EQ(upgraded->panelGuide(), std::optional<bool>(true));

    input.completeList = false;
    input.panelGuide = false;
    auto basic = asLink(SourceForm::build(input, QStringLiteral("ID")));
    // With the upgrade declined, the link must stay exactly as typed, with no parameters added.
    EXPECT_EQ(basic->url(), panelLink);
    EXPECT_TRUE(basic->keepBasicList());
    EXPECT_EQ(basic->panelGuide(), std::optional<bool>(false));

    // A guide link of its own: no panel-guide answer is stored.
    auto ownGuide = asLink(SourceForm::build(
        link(QStringLiteral(" host/list.m3u "), QStringLiteral("guide.test/x.xml")), QStringLiteral("ID")));
    EXPECT_EQ(ownGuide->url(), QStringLiteral("http://host/list.m3u"));
    EXPECT_EQ(ownGuide->epgUrl(), std::optional<QString>(QStringLiteral("http://guide.test/x.xml")));
    // Unset differs from false: false records that the user declined the panel's guide, while
    // unset means the question did not arise.
    EXPECT_EQ(ownGuide->panelGuide(), std::nullopt);
    EXPECT_FALSE(ownGuide->keepBasicList());
}

TEST(AddSourceForm, NamesFallBackToTheHostAndAccountsAreTrimmed)
{
    // With a blank name the source takes the host alone, without scheme or path. The panel account
    // below shows that the port is dropped as well.
    EXPECT_EQ(
        SourceForm::build(link(QStringLiteral("http://lists.test/a.m3u")), QStringLiteral("ID"))->name(),
        QStringLiteral("lists.test"));
    SourceFormInput named = link(QStringLiteral("http://lists.test/a.m3u"));
    // Outer spaces go before the name is stored, so "  Casa  " becomes "Casa".
    named.name = QStringLiteral("  Casa  ");
    EXPECT_EQ(SourceForm::build(named, QStringLiteral("ID"))->name(), QStringLiteral("Casa"));

    const PlaylistSourcePtr built = SourceForm::build(
        panel(QStringLiteral(" panel.test:8080 "), QStringLiteral(" ana "), QStringLiteral(" pw ")),
        QStringLiteral("ID"));
    auto account = std::dynamic_pointer_cast<const XtreamSource>(built);
    ASSERT_TRUE(account);
    EXPECT_EQ(account->name(), QStringLiteral("panel.test"));
    EXPECT_EQ(account->serverUrl(), QStringLiteral("http://panel.test:8080"));
    EXPECT_EQ(account->username(), QStringLiteral("ana"));
    EXPECT_EQ(account->password(), QStringLiteral("pw"));
}

TEST(AddSourceForm, EditingFillsTheFieldsAndKeepsTheId)
{
    // The stored true means the basic list is kept and the stored false declines the panel's
    // guide, so both switches must come back off.
    const M3uUrlSource stored(QStringLiteral("0123456789ABCDEF"), QStringLiteral("Casa"), panelLink,
                              std::nullopt, true, false);
    const SourceFormInput filled = SourceForm::fill(stored);
    EXPECT_EQ(filled.kind, SourceFormInput::Kind::m3u);
    EXPECT_EQ(filled.url, panelLink);
    EXPECT_FALSE(filled.completeList);
    EXPECT_FALSE(filled.panelGuide);
    // The id is passed separately to build(), so an edit replaces the same source. Comparing the
    // JSON covers every field that gets saved, not just those checked above.
    EXPECT_EQ(SourceForm::build(filled, stored.id())->toJson(), stored.toJson());

    const XtreamSource account(QStringLiteral("ABCDEF0123456789"), QStringLiteral("Panel"),
                               QStringLiteral("http://panel.test"), QStringLiteral("ana"),
                               QStringLiteral("pw"));
    const SourceFormInput accountFields = SourceForm::fill(account);
    EXPECT_EQ(accountFields.kind, SourceFormInput::Kind::xtream);
    EXPECT_EQ(SourceForm::build(accountFields, account.id())->toJson(), account.toJson());
}

TEST(PlaylistProgressTexts, StageTitlesAndDetailLines)
{
    PlaylistLoadProgress progress;
    progress.stage = PlaylistLoadStage::slow;
    EXPECT_EQ(playlistStageTitle(en(), progress.stage), en().homeLoadSlow());
    // While the stage is slow and no byte has arrived, the line says it is connecting instead of
    // showing a size.
    EXPECT_EQ(playlistDetailLine(en(), progress), en().homeLoadConnecting());
    // 1,572,864 / 1,048,576 = 1.5, so a megabyte here is 1024 × 1024 bytes.
    progress.bytes = 1'572'864;
    EXPECT_EQ(playlistDetailLine(en(), progress), QStringLiteral("1.5 MB"));
    progress.stage = PlaylistLoadStage::downloading;
    // Zero bytes read differently once downloading: the size is shown as 0.0 MB, not the
    // connecting text.
    progress.bytes = 0;
    EXPECT_EQ(playlistDetailLine(en(), progress), QStringLiteral("0.0 MB"));
    progress.stage = PlaylistLoadStage::processing;
    progress.entries = 12345;
    progress.bytes = 3 * 1048576;
    EXPECT_EQ(playlistDetailLine(en(), progress), QStringLiteral("12,345 channels · 3.0 MB"));
    // Connecting has no title of its own and shares the downloading one; only the detail line
    // tells them apart.
    EXPECT_EQ(playlistStageTitle(en(), PlaylistLoadStage::connecting), en().homeLoadDownloading());
    EXPECT_EQ(playlistStageTitle(en(), PlaylistLoadStage::processing), en().homeLoadProcessing());
    // The decimal point stays a point in every language.
    const AppLocalizations& de = lookupAppLocalizations(AppLocale::fromTag(u"de"));
    // Without entries the channel count drops out and the size opens the line, still 3 MB from
    // above. That lets the prefix check the number alone.
    progress.entries = 0;
    EXPECT_TRUE(playlistDetailLine(de, progress).startsWith(QStringLiteral("3.0")));
}

TEST(LanguageChoices, OrderedByTheirOwnNamesWithArabicLast)
{
    QStringList names;
    for (const LanguageOption& option : languageOptions())
        names.append(option.autonym);
    // The exact list is compared, so a new language has to be added here at its sorted place:
    // Latin names first, then Cyrillic, then Arabic.
    EXPECT_EQ(names, (QStringList{"Deutsch", "English", "Español", "Français", "Italiano", "Nederlands",
                                  "Polski", "Português", "Türkçe", "Русский", "العربية"}));
}
