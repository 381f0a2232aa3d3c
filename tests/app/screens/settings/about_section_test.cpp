// The about section's version card for each update state, the short address of a site link and
// the legal links in the interface language.
#include <gtest/gtest.h>

#include "app/app/app_controller.h"
#include "app/l10n/app_localizations_lookup.h"
#include "app/screens/settings/about_section_state.h"
#include "core/util/service_host.h"

namespace {
using Status = UpdateController::Status;
} // namespace

TEST(AboutVersionCard, LineAndButtonsForEachState)
{
    // The language is fixed to English so that the lines can be compared word for word.
    const AppLocalizations& en = lookupAppLocalizations(AppLocale::fromTag(u"en"));
    const struct {
        Status status;
        const char* latest;
        // Decides the buttons of an available update: true offers the install with a plain
        // download beside it, false leaves a filled download alone. After a failed install it
        // makes no difference, and only the download is offered.
        bool installable;
        // A fraction from 0 to 1. The percentage is cut, not rounded: 0.429 reads 42% and 0.999
        // reads 99%, so an unfinished download does not claim 100%.
        double progress;
        const char* line;
        bool check, install, download, downloadFilled;
    } rows[] = {
        {Status::idle, "", false, 0, "", true, false, false, false},
        {Status::upToDate, "", false, 0, "You have the latest version.", true, false, false, false},
        {Status::failed, "", false, 0, "Couldn’t check. Check your internet connection.", true, false, false, false},
        {Status::checking, "", false, 0, "Checking for updates…", false, false, false, false},
        {Status::downloading, "2.0.0", true, 0.429, "Downloading the update… 42%", false, false, false, false},
        {Status::downloading, "2.0.0", true, 0.999, "Downloading the update… 99%", false, false, false, false},
        {Status::installing, "2.0.0", true, 1, "Installing… Vexilon will close and reopen.", false, false, false, false},
        // With its release, or remembered from an earlier run before any manifest: both.
        {Status::available, "2.0.0", true, 0, "A new version is available: 2.0.0.", false, true, true, false},
        // The manifest has no release for this system: the download page only.
        {Status::available, "2.0.0-pre", false, 0, "A new version is available: 2.0.0-pre.", false, false, true, true},
        {Status::installFailed, "2.0.0", true, 0,
         "The update couldn’t be installed. You can download it from the website.", false, false, true, true},
    };
    for (const auto& row : rows) {
        // Names the row by its line in a failure, as the checks below are the same for all rows.
        SCOPED_TRACE(row.line);
        const VersionCardView view = versionCardFor(en, row.status, QString::fromLatin1(row.latest),
                                                    row.installable, row.progress, true);
        // The lines hold a curly apostrophe and an ellipsis, so they must be read as UTF-8; the
        // version numbers are plain ASCII.
        EXPECT_EQ(view.statusLine, QString::fromUtf8(row.line));
        EXPECT_EQ(view.check, row.check);
        EXPECT_EQ(view.install, row.install);
        EXPECT_EQ(view.download, row.download);
        // The filled style says something only about a button that is there, so it is compared
        // only with the download shown.
        if (row.download) {
            EXPECT_EQ(view.downloadFilled, row.downloadFilled);
        }
    }
    // Without a service host nothing is checked or downloaded; the line stays.
    const VersionCardView idle = versionCardFor(en, Status::idle, {}, false, 0, false);
    EXPECT_FALSE(idle.check);
    // The same input as the last row of the table except for the final argument: there the
    // download is offered, here it is not.
    const VersionCardView failed = versionCardFor(en, Status::installFailed, QStringLiteral("2.0.0"), true, 0, false);
    EXPECT_FALSE(failed.download);
    EXPECT_FALSE(failed.statusLine.isEmpty());
}

TEST(AboutTvAddress, HostAndPathOnly)
{
    const struct {
        const char* link;
        const char* address;
    } cases[] = {{"https://h/en/support", "h/en/support"},
                 {"https://h/", "h"},
                 {"https://h", "h"},
                 {"https://h/en/support/", "h/en/support"},
                 {"https://h:8443/terms?x=1#top", "h/terms"}};
    for (const auto& c : cases)
        EXPECT_EQ(tvAddressOf(QUrl(QString::fromLatin1(c.link))), QString::fromLatin1(c.address)) << c.link;
}

TEST(AboutLegalLinks, PagesInTheInterfaceLanguageAndNoneWithoutAHost)
{
    AboutSectionState about;
    // The override is shared by the whole process, not held by the section's state, which reads it
    // again at each call below.
    overrideMakerServiceHost(QStringLiteral("h.test"));
    about.setLocaleName(QStringLiteral("en"));
    QVariantList pages = about.legalPages();
    // The checks below index into the list, so a wrong size must stop the test here.
    ASSERT_EQ(pages.size(), 3);
    // The order is part of what is checked; the lines below rely on support being the third page.
    const QStringList keys{QStringLiteral("legal-terms"), QStringLiteral("legal-privacy"), QStringLiteral("legal-support")};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(pages[i].toMap().value(QStringLiteral("key")).toString(), keys[i]);
    const QVariantMap support = pages[2].toMap();
    EXPECT_EQ(support.value(QStringLiteral("label")).toString(), QStringLiteral("Support"));
    EXPECT_EQ(support.value(QStringLiteral("url")).toUrl(), QUrl(QStringLiteral("https://h.test/en/support")));
    about.setLocaleName(QStringLiteral("es"));
    // The English address has a language segment, /en/support, while the Spanish one is just
    // /support. The same object gives both, so the links follow a change of language.
    EXPECT_EQ(about.legalPages()[2].toMap().value(QStringLiteral("url")).toUrl(),
              QUrl(QStringLiteral("https://h.test/support")));
    overrideMakerServiceHost(QString());
    EXPECT_TRUE(about.legalPages().isEmpty());
    EXPECT_FALSE(about.showCheck());
    // Takes the override away, so that tests run later in the same process do not inherit it.
    overrideMakerServiceHost(std::nullopt);
}
