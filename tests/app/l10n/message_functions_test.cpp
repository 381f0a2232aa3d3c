/*
 * Tests the functions that turn technical values into text for the user: playback and loading
 * errors, dates, site addresses, version labels and licence entries, plus the commands that show a
 * file in its folder. Much of this reads process-wide state, namely the remembered interface
 * language, the time zone and the service host. Small scope objects set the first two and undo
 * them at the end of a test, while the host override is lifted by hand. Programs are replaced by a
 * launcher that only records what it was asked to do.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include <QDir>

#include "app/l10n/app_version_text.h"
#include "app/app/bundled_licenses.h"
#include "app/l10n/date_formats.h"
#include "app/l10n/message_functions.h"
#include "app/app/site_links.h"
#include "app/l10n/app_localizations_lookup.h"
#include "app/platform/reveal_in_folder.h"
#include "core/util/service_host.h"
#include "tests/support/run_task.h"

namespace {

// The interface language for one test.
class InterfaceLanguage {
public:
    // Must exist before currentL10n() is called, because the language is read from the remembered
    // locale.
    explicit InterfaceLanguage(const char* tag)
    {
        rememberAppLocale(AppLocale::fromTag(QString::fromLatin1(tag)));
    }
    // Forgets the locale instead of restoring an earlier one, so two of these objects should not
    // overlap.
    ~InterfaceLanguage() { forgetRememberedAppLocale(); }
    // Switches the language in the middle of a test; the destructor still clears it at the end.
    void use(const char* tag) { rememberAppLocale(AppLocale::fromTag(QString::fromLatin1(tag))); }
};

// The process's time zone for one test.
class TimeZone {
public:
    // The old value is saved before the body overwrites it. The separate flag is needed because
    // qgetenv() gives an empty array both for an unset variable and for an empty one.
    explicit TimeZone(const char* zone) : old_(qgetenv("TZ")), had_(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", zone);
        // The C library keeps its own copy of the zone rules, and tzset() makes it read TZ again.
        // Without it, local times could still follow the old zone.
        tzset();
    }
    ~TimeZone()
    {
        if (had_)
            qputenv("TZ", old_);
        else
            qunsetenv("TZ");
        // Needed after both branches, so that the restored or removed variable takes effect.
        tzset();
    }

private:
    QByteArray old_;
    bool had_;
};

// The fields are read in the zone in force when the value is used, so a test that depends on the
// zone must create its TimeZone first.
QDateTime local(int y, int mo, int d, int h, int mi)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::LocalTime);
}

// Stands in for the desktop: it starts no program and writes down each request in order. The two
// flags set the answers, so a test can play a missing file manager or a program that does not
// start.
class FakeLauncher final : public RevealLauncher {
public:
    QStringList calls;
    // The answer of run(): whether the program could be started.
    bool starts = true;
    // The answer of showItem(). It is false by default, which sends the Linux path on to its
    // fallback.
    bool fileManager = false;

    QCoro::Task<bool> run(QString program, QStringList arguments) override
    {
        // Arguments are joined with a bar so that their borders stay visible: "open -R|/path" is
        // two arguments, not one.
        calls.append(program + QLatin1Char(' ') + arguments.join(QLatin1Char('|')));
        co_return starts;
    }
    QCoro::Task<bool> showItem(QString fileUri) override
    {
        calls.append(QStringLiteral("ShowItems ") + fileUri);
        co_return fileManager;
    }
};

} // namespace

TEST(MessageFunctions, PlaybackTextsByPrecedence)
{
    InterfaceLanguage language("en");
    const AppLocalizations& en = currentL10n();
    // Many of these texts fit several rules, and the row shows which one wins. "HTTP error 404
    // while trying to connect" mentions a connection, but the status decides. "Connection timed
    // out" is a time-out and not a network fault. Letter case does not matter, and a missing text
    // counts like an empty one. The digits 503 inside "15030" are not taken for a status.
    const struct {
        std::optional<QString> text;
        QString expected;
    } cases[] = {
        {"HTTP error 404 while trying to connect", en.errorPlaybackNotFound()},
        {"Connection timed out", en.errorPlaybackTimeout()},
        {"Stream: THE CHANNEL DID NOT START IN TIME.", en.errorPlaybackTimeout()},
        {"403 Forbidden", en.errorPlaybackForbidden()},
        {"Failed to resolve hostname", en.errorPlaybackNetwork()},
        {"", en.errorPlaybackGeneric()},
        {std::nullopt, en.errorPlaybackGeneric()},
        {"moov atom not found", en.errorPlaybackNotFound()},
        {"unsupported codec", en.errorPlaybackGeneric()},
        // A give-up after the provider's own failures says so, not that the format may be wrong.
        {"http: HTTP error 503 Service Unavailable", en.errorContentUnavailable()},
        {"Server returned 502 Bad Gateway", en.errorContentUnavailable()},
        {"tcp: Connection reset by peer", en.errorContentUnavailable()},
        {"Connection to tcp://panel:80 failed: Connection refused", en.errorContentUnavailable()},
        {en.playerStreamCut(), en.errorContentUnavailable()},
        {en.playerStreamCutDetail(QStringLiteral("end of file")), en.errorContentUnavailable()},
        // A silent provider is no reason to check the user's connection.
        {"La transmisión se quedó sin datos.", en.errorPlaybackTimeout()},
        {"Network is unreachable", en.errorPlaybackNetwork()},
        {"position 15030 ms", en.errorPlaybackGeneric()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(friendlyPlaybackMessage(c.text), c.expected) << c.text.value_or("(none)").toStdString();
    // The same failures of a live channel name the channel.
    EXPECT_EQ(friendlyPlaybackMessage(QStringLiteral("HTTP error 503"), true), en.errorChannelUnavailable());
    // The second argument marks a live channel. It changes the wording for the same cause, not how
    // the cause is recognised.
    EXPECT_EQ(friendlyPlaybackMessage(en.playerStreamCut(), true), en.errorChannelUnavailable());

    // The engine's start time-out text, also one made before a switch of the interface language.
    language.use("de");
    // The English reference from above is still used after the switch, so the tables must stay
    // alive when the language changes.
    const AppLocalizations& de = currentL10n();
    EXPECT_EQ(friendlyPlaybackMessage(de.playerStartTimeout()), de.errorPlaybackTimeout());
    // The text was made in English but is still recognised, and the answer comes in the current
    // language, German.
    EXPECT_EQ(friendlyPlaybackMessage(en.playerStartTimeout()), de.errorPlaybackTimeout());
}

TEST(MessageFunctions, EveryLoadFailureAndUrlErrorHasItsText)
{
    InterfaceLanguage language("en");
    const AppLocalizations& l = currentL10n();
    using F = PlaylistLoadFailure;
    // Each failure is paired with its text; httpStatus and rejected share one on purpose of the
    // pairing, the others differ by getter.
    const std::pair<F, QString> cases[] = {
        {F::network, l.errorLoadNetwork()},           {F::timeout, l.errorLoadTimeout()},
        {F::httpStatus, l.errorLoadRejected()},       {F::empty, l.errorLoadEmpty()},
        {F::unauthorized, l.errorLoadUnauthorized()}, {F::offline, l.errorLoadOffline()},
        {F::interrupted, l.errorLoadInterrupted()},   {F::rejected, l.errorLoadRejected()},
        {F::notFound, l.errorLoadNotFound()},         {F::serverError, l.errorLoadServerError()},
        {F::invalid, l.errorLoadInvalid()},           {F::cancelled, l.errorLoadCancelled()},
    };
    // The same status, 418, goes with each failure, so only the kind of failure can account for
    // the different texts.
    for (const auto& [failure, text] : cases)
        EXPECT_EQ(loadErrorMessage(PlaylistLoadException(failure, 418)), text);
    EXPECT_EQ(urlErrorMessage(SourceError::empty), l.errorUrlEmpty());
    EXPECT_EQ(urlErrorMessage(SourceError::invalidUrl), l.errorUrlInvalid());
    EXPECT_EQ(urlErrorMessage(SourceError::unsupportedScheme), l.errorUrlUnsupportedScheme());
}

TEST(DateFormats, WhenComparesCalendarDates)
{
    InterfaceLanguage language("en");
    // Set before the first local() value, because the clock changes and the UTC row below hold
    // only for this zone.
    TimeZone zone("Europe/Madrid");
    const QDateTime now = local(2026, 3, 10, 12, 0);
    // The day is found by comparing dates, not by counting hours: 23:59 and 00:01 are two minutes
    // apart and still give Yesterday. Other days of the same year show date and time, while
    // another year replaces the time with the year. In the last row 23:30 UTC is 00:30 the next
    // day in Madrid, one hour ahead in March, and so becomes Today.
    const struct {
        QDateTime time;
        QDateTime now;
        QString expected;
    } cases[] = {
        {local(2026, 3, 10, 9, 0), now, "Today, 09:00"},
        {local(2026, 3, 10, 18, 45), now, "Today, 18:45"},
        {local(2026, 3, 9, 23, 59), local(2026, 3, 10, 0, 1), "Yesterday, 23:59"},
        {local(2026, 3, 8, 12, 0), now, "Mar 8, 12:00"},
        {local(2026, 3, 14, 20, 0), now, "Mar 14, 20:00"},
        {local(2025, 12, 31, 23, 0), now, "Dec 31, 2025"},
        // Clocks went forward on 29 March: a 23-hour day is still one day back.
        {local(2026, 3, 29, 0, 10), local(2026, 3, 30, 0, 5), "Yesterday, 00:10"},
        // And back on 25 October: a 25-hour day is still one day back.
        {local(2026, 10, 25, 0, 0), local(2026, 10, 26, 23, 59), "Yesterday, 00:00"},
        // A UTC time is read in local time.
        {QDateTime(QDate(2026, 3, 9), QTime(23, 30), Qt::UTC), now, "Today, 00:30"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatWhen(c.time, c.now), c.expected) << c.time.toString(Qt::ISODate).toStdString();
}

TEST(DateFormats, ClockDayLabelsAndLatinDigits)
{
    InterfaceLanguage language("en");
    // No zone is fixed here, as the value is built and shown in the same local time and reads
    // 09:05 either way.
    const QDateTime morning = local(2026, 3, 10, 9, 5);
    EXPECT_EQ(formatClock(morning), "09:05");
    EXPECT_EQ(formatDayLabel(morning), "Tuesday, Mar 10");
    EXPECT_EQ(formatDate(morning), "March 10, 2026");
    // The day is taken in the value's own offset. 23:30 at five hours behind UTC is already 04:30
    // on January 3 in UTC, yet January 2 must be shown.
    EXPECT_EQ(formatCalendarDay(QDateTime(QDate(2026, 1, 2), QTime(23, 30), Qt::OffsetFromUTC, -5 * 3600)),
              "January 2, 2026");
    language.use("tr");
    EXPECT_EQ(formatDayLabel(morning), "10 Mar Salı"); // the Turkish text puts the date first
    language.use("ar");
    const QString arabic = formatDate(morning);
    EXPECT_TRUE(arabic.contains("2026") && arabic.contains("10")) << arabic.toStdString();
    // The range U+0660 to U+0669 holds the Arabic-Indic digits; a locale's default date format
    // could bring them in.
    for (QChar c : arabic)
        EXPECT_FALSE(c.unicode() >= 0x0660 && c.unicode() <= 0x0669) << arabic.toStdString();
    EXPECT_EQ(formatClock(morning), "09:05");
}

TEST(SiteLinks, PathsPerLanguageAndNoAddressWithoutAHost)
{
    // The region is dropped, so pt-BR leads to /pt. Spanish is the site's root and has no prefix,
    // and a language without pages of its own falls back to /en.
    const struct {
        const char* tag;
        const char* privacy;
    } cases[] = {{"pt-BR", "/pt/privacy"},
                 {"ja", "/en/privacy"},
                 {"es", "/privacy"},
                 {"en", "/en/privacy"},
                 {"iw", "/en/privacy"}};
    // The override applies to the whole process, so it must be lifted again at the end of this
    // test.
    overrideMakerServiceHost(QStringLiteral("site.test"));
    for (const auto& c : cases) {
        const AppLocale locale = AppLocale::fromTag(QString::fromLatin1(c.tag));
        EXPECT_EQ(SiteLinks::privacyFor(locale), QUrl(QStringLiteral("https://site.test") + c.privacy))
            << c.tag;
    }
    const AppLocale de = AppLocale::fromTag(u"de-AT");
    EXPECT_EQ(SiteLinks::languageOf(de), "de");
    EXPECT_EQ(SiteLinks::pathFor(de, "/"), "/de/");
    EXPECT_EQ(SiteLinks::pathFor(AppLocale::fromTag(u"es-MX"), "/"), "/");
    EXPECT_EQ(SiteLinks::downloadFor(de).toString(), "https://site.test/de/downloads");
    {
        // support() takes no locale and follows the interface language, which this inner scope
        // sets and then forgets.
        InterfaceLanguage language("nl");
        EXPECT_EQ(SiteLinks::support().toString(), "https://site.test/nl/support");
    }
    // An empty host means there is no site, and the link must then be an empty URL rather than one
    // without a host.
    overrideMakerServiceHost(QString());
    EXPECT_TRUE(SiteLinks::termsFor(de).isEmpty());
    // Passing no value lifts the override, which is different from overriding with an empty host.
    overrideMakerServiceHost(std::nullopt);
}

TEST(RevealInFolder, ArgumentsPerSystemAndFailures)
{
    // The space and the parentheses show how each form treats the name: plain in the program
    // arguments, and with %20 in the file URI.
    const QString file = "/home/ana/Downloads/Night Train (2019).mp4";
    {
        FakeLauncher launcher;
        EXPECT_TRUE(runTask(revealInFolder(file, "windows", &launcher)));
        EXPECT_TRUE(runTask(revealInFolder(file, "macos", &launcher)));
        EXPECT_TRUE(runTask(revealInFolder(file, "linux", &launcher)));
        EXPECT_FALSE(runTask(revealInFolder(file, "plan9", &launcher)));
        // Four requests leave four entries, but not one each. Linux makes two, first asking the
        // file manager and then, refused, opening the folder with xdg-open. The unknown system
        // makes none and just reports failure.
        EXPECT_EQ(launcher.calls,
                  (QStringList{"explorer.exe /select,|" + file, "open -R|" + file,
                               "ShowItems file:///home/ana/Downloads/Night%20Train%20(2019).mp4",
                               "xdg-open /home/ana/Downloads"}));
    }
    {
        FakeLauncher launcher;
        launcher.fileManager = true;
        EXPECT_TRUE(runTask(revealInFolder(file, "linux", &launcher)));
        EXPECT_EQ(launcher.calls.size(), 1); // the file manager took it
        launcher.fileManager = false;
        launcher.starts = false;
        // Both ways fail here: the file manager declines and xdg-open does not start, so the
        // result is false.
        EXPECT_FALSE(runTask(revealInFolder(file, "linux", &launcher)));
        EXPECT_FALSE(runTask(revealInFolder(file, "windows", &launcher)));
    }
    {
        // A relative path is made absolute before it reaches any program.
        FakeLauncher launcher;
        runTask(revealInFolder("clip.mp4", "macos", &launcher));
        // value(0) gives an empty string if nothing was recorded, so the test fails instead of
        // reading past the end.
        EXPECT_EQ(launcher.calls.value(0), "open -R|" + QDir::current().absoluteFilePath("clip.mp4"));
    }
}

TEST(VersionText, LabelAndCodeFromTheBuild)
{
    // Builds a version query that returns fixed values. The inner lambda copies both strings,
    // because it outlives the parameters of the outer one.
    const auto with = [](QString version, QString build) {
        return [=] { return AppVersionInfo{version, build}; };
    };
    EXPECT_EQ(loadVersionLabel(with("1.4.0", "12")), "v1.4.0 (12)");
    EXPECT_EQ(loadVersionCode(with("1.4.0", "12")), "1.4.0+12");
    // An empty build number drops its whole suffix, brackets or plus sign included.
    EXPECT_EQ(loadVersionLabel(with("1.4.0", "")), "v1.4.0");
    EXPECT_EQ(loadVersionCode(with("1.4.0", "")), "1.4.0");
    // Without a version there is no label at all, even though a build number is present.
    EXPECT_EQ(loadVersionLabel(with("", "12")), std::nullopt);
    EXPECT_EQ(loadVersionCode(with("", "")), std::nullopt);
    // The return type is written out because a body that only throws would be deduced as void. The
    // exception must end inside the load functions and become an empty result.
    const VersionQuery failing = []() -> AppVersionInfo { throw std::runtime_error("no version"); };
    EXPECT_EQ(loadVersionLabel(failing), std::nullopt);
    EXPECT_EQ(loadVersionCode(failing), std::nullopt);
    // The build's own version parses.
    EXPECT_TRUE(loadVersionCode().has_value());
}

TEST(BundledLicenses, TwoEntriesFromTheBundledTexts)
{
    LicenseRegistry registry;
    registerBundledLicenses(registry);
    // One collector supplies both entries, so the number of collectors differs from the number of
    // entries.
    EXPECT_EQ(registry.collectorCount(), 1);
    const QList<LicenseEntry> entries = registry.entries();
    // Stops the test before entries[0] and entries[1] are read from a list that is too short.
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].packages, (QStringList{"libmpv (mpv)", "FFmpeg"}));
    EXPECT_TRUE(entries[0].text.startsWith("Vexilon uses the following libraries."));
    // A line of 70 equals signs between blank lines separates the parts joined into this one
    // entry.
    EXPECT_TRUE(entries[0].text.contains("\n\n" + QString(70, '=') + "\n\n"));
    EXPECT_TRUE(entries[0].text.contains("GNU LESSER GENERAL PUBLIC LICENSE"));
    EXPECT_EQ(entries[1].packages,
              QStringList{"GNU General Public License v3 (incorporated by the LGPL-3.0)"});
    EXPECT_TRUE(entries[1].text.contains("GNU GENERAL PUBLIC LICENSE"));
    EXPECT_TRUE(entries[1].text.contains("Version 3, 29 June 2007"));
}
