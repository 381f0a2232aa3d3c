#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "app/organize/channel_organizer.h"
#include "app/organize/organizer_labels.h"
#include "app/l10n/app_localizations.h"
#include "app/stores/memory_store.h"
#include "core/models/library_keys.h"
#include "tests/support/run_task.h"
#include "tests/support/temp_dir.h"

namespace {

const AppLocalizations& applyTestL10n(const char* language)
{
    return *appLocalizationsFor(QString::fromLatin1(language));
}

ChannelPtr applyTestChannel(const QString& name, const QString& group, int id)
{
    ChannelFields fields;
    fields.name = name;
    fields.group = group;
    fields.url = QStringLiteral("http://panel.test/live/u/p/%1.ts").arg(id);
    return Channel::create(fields);
}

// Copies of a sports channel, a news channel, a kids channel and one the classifier leaves
// alone, plus a movie that the organizer must pass through.
PlaylistPtr applyTestPlaylist(int extra = 0)
{
    QList<ChannelPtr> channels{
        applyTestChannel("US: ESPN HD", "USA | Deportes", 1),
        applyTestChannel("CNN International", "News", 2),
        applyTestChannel("US: ESPN", "US Sports", 3),
        applyTestChannel("MX: Canal 5 FHD", "MX | Infantil", 4),
        applyTestChannel("Zeta Uno", "Varios", 5),
    };
    for (int i = 0; i < extra; ++i)
        channels.append(applyTestChannel(QStringLiteral("Canal Extra %1").arg(i), "Varios", 100 + i));
    ChannelFields movie;
    movie.name = "A Movie";
    movie.url = "http://panel.test/movie/u/p/9.mp4";
    movie.group = "Movies";
    channels.append(Channel::create(movie));
    return std::make_shared<const Playlist>(channels);
}

// A file cache that counts what the organizer asks of it (reads on the worker).
class ApplyTestCountingCache : public OrganizerProfileCache {
public:
    explicit ApplyTestCountingCache(QString folder) : file(std::move(folder)) {}
    std::optional<ChannelProfileList> read(const QString& key, const QList<ChannelPtr>& channels) const override
    {
        ++reads;
        std::optional<ChannelProfileList> found = file.read(key, channels);
        if (found) ++hits;
        return found;
    }
    ReadAhead readAhead(const QString& key) const override
    {
        ++readsAhead;
        return file.readAhead(key);
    }
    void write(const QString& key, const QList<ChannelPtr>& channels, const ChannelProfileList& profiles) const override
    {
        file.write(key, channels, profiles);
        ++writes;
    }
    QCoro::Task<void> remove(QString sourceId) const override { return file.remove(std::move(sourceId)); }

    FileOrganizerProfileCache file;
    mutable std::atomic<int> reads{0}, hits{0}, writes{0}, readsAhead{0};
};

bool applyTestWait(const std::function<bool()>& done, int limitMs = 30000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    return done();
}

// "Label: name, name | Label: name".
QString applyTestCategories(const Playlist& playlist)
{
    QStringList parts;
    for (const ChannelCategory& category : playlist.catalog().liveCategories) {
        QStringList names;
        for (const ChannelPtr& c : category.items)
            names << c->name();
        parts << category.name.value_or("-") + ": " + names.join(", ");
    }
    return parts.join(" | ");
}

class OrganizerApplyTest : public TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        runTask(store->setString("organizer_enabled", "on"));
        organizer = makeOrganizer();
    }

    std::unique_ptr<ChannelOrganizer> makeOrganizer()
    {
        cache = std::make_shared<ApplyTestCountingCache>(path("playlists"));
        auto made = std::make_unique<ChannelOrganizer>(store, cache);
        made->setCountrySource([] { return std::optional<QString>("mx"); });
        return made;
    }

    // Applies, waits for the work it started and answers what is then shown.
    PlaylistPtr organized(const PlaylistPtr& playlist, const char* language = "en", const QString& source = "S1")
    {
        organizer->apply(playlist, source + "_key", nullptr, applyTestL10n(language), source);
        EXPECT_TRUE(applyTestWait([&] { return !organizer->busy(); }));
        return organizer->apply(playlist, source + "_key", nullptr, applyTestL10n(language), source);
    }

    std::shared_ptr<MemoryStore> store = std::make_shared<MemoryStore>();
    std::shared_ptr<ApplyTestCountingCache> cache;
    std::unique_ptr<ChannelOrganizer> organizer;
};

} // namespace

TEST_F(OrganizerApplyTest, OffAnswersTheVeryPlaylistAndNothingElse)
{
    for (const char* value : {"off", "yes", ""}) {
        SCOPED_TRACE(value);
        runTask(store->setString("organizer_enabled", value));
        const PlaylistPtr playlist = applyTestPlaylist();
        EXPECT_EQ(organizer->apply(playlist, "S1_key", nullptr, applyTestL10n("en"), "S1"), playlist);
        EXPECT_FALSE(organizer->enabled());
        EXPECT_FALSE(organizer->organization());
        EXPECT_FALSE(organizer->computing());
        EXPECT_FALSE(organizer->introPending());
    }
    EXPECT_EQ(cache->reads, 0);
}

TEST_F(OrganizerApplyTest, TheFirstApplyAnswersTheInputThenTheOrganizedCopyIsPublished)
{
    const PlaylistPtr playlist = applyTestPlaylist();
    QSignalSpy changed(organizer.get(), &ChannelOrganizer::changed);
    EXPECT_EQ(organizer->apply(playlist, "S1_key", nullptr, applyTestL10n("en"), "S1"), playlist);
    EXPECT_TRUE(organizer->computing());
    EXPECT_FALSE(organizer->organization());
    // Asked again while the work runs: the input, and no second run.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(organizer->apply(playlist, "S1_key", nullptr, applyTestL10n("en"), "S1"), playlist);
    EXPECT_EQ(changed.count(), 0) << "apply never notifies";

    ASSERT_TRUE(applyTestWait([&] { return changed.count() > 0; }));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(cache->reads, 1);
    EXPECT_FALSE(organizer->computing());
    ASSERT_TRUE(organizer->organization());
    EXPECT_TRUE(organizer->introPending());

    const PlaylistPtr shown = organizer->apply(playlist, "S1_key", nullptr, applyTestL10n("en"), "S1");
    ASSERT_NE(shown, playlist);
    EXPECT_EQ(organizer->apply(playlist, "S1_key", nullptr, applyTestL10n("en"), "S1"), shown);
    const QString text = applyTestCategories(*shown);
    EXPECT_TRUE(text.startsWith("Sports: ESPN")) << text.toStdString();
    EXPECT_TRUE(text.contains("News: CNN")) << text.toStdString();
    // The two copies of ESPN are one row; movies pass through.
    EXPECT_EQ(shown->catalog().live.size(), 4);
    EXPECT_EQ(shown->catalog().movies, playlist->catalog().movies);
    EXPECT_EQ(shown->channels(), playlist->channels());

    // The classification went to the profile file on a worker.
    ASSERT_TRUE(applyTestWait([&] { return cache->writes == 1; }));
    EXPECT_TRUE(QFile::exists(cache->file.pathFor("S1_key")));

    // Another source id for the same object is a new input.
    EXPECT_EQ(organizer->apply(playlist, "S2_key", nullptr, applyTestL10n("en"), "S2"), playlist);
    EXPECT_TRUE(organizer->computing());
}

TEST_F(OrganizerApplyTest, AfterARestartTheOrganizationComesFromTheProfileFile)
{
    const PlaylistPtr playlist = applyTestPlaylist();
    const QString first = applyTestCategories(*organized(playlist));
    ASSERT_TRUE(applyTestWait([&] { return cache->writes == 1; }));

    organizer = makeOrganizer();
    const PlaylistPtr reloaded = applyTestPlaylist(); // the snapshot read back: another object
    EXPECT_EQ(applyTestCategories(*organized(reloaded)), first);
    EXPECT_EQ(cache->hits, 1);
    EXPECT_EQ(cache->writes, 0) << "nothing classified afresh";
}

// At start-up the profile file is read beside the snapshot: the list's organization takes what
// was read ahead (no second read, nothing classified) when it was written for that very list.
TEST_F(OrganizerApplyTest, ProfilesReadAheadOrganizeTheirOwnListOnly)
{
    const QString first = applyTestCategories(*organized(applyTestPlaylist()));
    ASSERT_TRUE(applyTestWait([&] { return cache->writes == 1; }));

    organizer = makeOrganizer();
    organizer->readProfilesAhead("S1_key");
    EXPECT_TRUE(runTask(organizer->profilesStored("S1_key")));
    EXPECT_EQ(applyTestCategories(*organized(applyTestPlaylist())), first);
    EXPECT_EQ(cache->readsAhead, 1);
    EXPECT_EQ(cache->reads, 0) << "the file is not read again with the list";
    EXPECT_EQ(cache->writes, 0) << "nothing classified afresh";

    // Read ahead for a list that has changed since: classified afresh, and stored.
    organizer = makeOrganizer();
    organizer->readProfilesAhead("S1_key");
    const PlaylistPtr grown = applyTestPlaylist(1);
    organized(grown);
    ASSERT_TRUE(applyTestWait([&] { return cache->writes == 1; }));
    EXPECT_EQ(cache->reads, 0);
    EXPECT_TRUE(organizer->organized());

    // No file: nothing to wait for. Off: nothing read.
    organizer = makeOrganizer();
    organizer->readProfilesAhead("S9_key");
    EXPECT_FALSE(runTask(organizer->profilesStored("S9_key")));
    runTask(store->setString("organizer_enabled", "off"));
    organizer = makeOrganizer();
    organizer->readProfilesAhead("S1_key");
    EXPECT_EQ(cache->readsAhead, 0);
}

// At start-up the list is organized on the worker that reads it, from the profiles read ahead:
// the first apply of that very list, asking the same, publishes that organization, the one it
// would have made itself. Nothing is classified there, and what it was not made for is made anew.
TEST_F(OrganizerApplyTest, AListOrganizedWhereItIsReadIsTheOneApplyMakes)
{
    const QString first = applyTestCategories(*organized(applyTestPlaylist(40)));
    ASSERT_TRUE(applyTestWait([&] { return cache->writes == 1; }));
    // As the reader does: the live channels told in runs as they are decoded (`told`'s, which
    // may not be the list's), then the list read (null: the read failed).
    const auto readOnAWorker = [](const ChannelOrganizer::WhenRead& whenRead, const PlaylistPtr& list,
                                  const PlaylistPtr& told) {
        std::thread reader([&] {
            const QList<ChannelPtr>& live = told->catalog().live;
            for (qsizetype from = 0; from < live.size(); from += 8)
                whenRead.decoded(live.size() + 1, from, live.mid(from, 8));
            whenRead.read(list);
        });
        reader.join();
    };

    organizer = makeOrganizer();
    organizer->readProfilesAhead("S1_key");
    ChannelOrganizer::WhenRead whenRead = organizer->organizeWhenRead("S1_key", "S1", nullptr, applyTestL10n("en"));
    ASSERT_TRUE(whenRead);
    const PlaylistPtr read = applyTestPlaylist(40);
    readOnAWorker(whenRead, read, read);
    EXPECT_TRUE(runTask(organizer->profilesStored("S1_key")));
    QSignalSpy changed(organizer.get(), &ChannelOrganizer::changed);
    EXPECT_EQ(organizer->apply(read, "S1_key", nullptr, applyTestL10n("en"), "S1"), read) << "apply never notifies";
    ASSERT_TRUE(applyTestWait([&] { return changed.count() > 0; }));
    EXPECT_EQ(applyTestCategories(*organizer->apply(read, "S1_key", nullptr, applyTestL10n("en"), "S1")), first);
    EXPECT_FALSE(organizer->busy());
    EXPECT_EQ(cache->readsAhead, 1);
    EXPECT_EQ(cache->reads, 0) << "the file is not read again";
    EXPECT_EQ(cache->writes, 0) << "nothing classified afresh";

    // Told of other channels than the list read's: organized all the same, from the list read.
    organizer = makeOrganizer();
    organizer->readProfilesAhead("S1_key");
    whenRead = organizer->organizeWhenRead("S1_key", "S1", nullptr, applyTestL10n("en"));
    readOnAWorker(whenRead, read, applyTestPlaylist(40));
    QSignalSpy organizedFromRead(organizer.get(), &ChannelOrganizer::changed);
    organizer->apply(read, "S1_key", nullptr, applyTestL10n("en"), "S1");
    ASSERT_TRUE(applyTestWait([&] { return organizedFromRead.count() > 0; }));
    EXPECT_EQ(applyTestCategories(*organizer->apply(read, "S1_key", nullptr, applyTestL10n("en"), "S1")), first);
    EXPECT_EQ(cache->reads, 0);

    // A read that fails after telling: nothing of it is used; the list then read is organized
    // the usual way, from the file read again.
    organizer = makeOrganizer();
    organizer->readProfilesAhead("S1_key");
    whenRead = organizer->organizeWhenRead("S1_key", "S1", nullptr, applyTestL10n("en"));
    readOnAWorker(whenRead, nullptr, read);
    EXPECT_EQ(applyTestCategories(*organized(read)), first);
    EXPECT_EQ(cache->reads, 1);
    EXPECT_EQ(cache->writes, 0);

    // Asked in another language: made anew, from the file read again.
    organizer = makeOrganizer();
    organizer->readProfilesAhead("S1_key");
    whenRead = organizer->organizeWhenRead("S1_key", "S1", nullptr, applyTestL10n("en"));
    readOnAWorker(whenRead, read, read);
    const QString spanish = applyTestCategories(*organized(read, "es"));
    EXPECT_NE(spanish, first);
    EXPECT_EQ(cache->reads, 1);
    EXPECT_EQ(cache->writes, 0);

    // A list that has changed since its profiles were stored: nothing is classified where it is
    // read; its apply classifies it, as without a read ahead.
    organizer = makeOrganizer();
    organizer->readProfilesAhead("S1_key");
    whenRead = organizer->organizeWhenRead("S1_key", "S1", nullptr, applyTestL10n("en"));
    const PlaylistPtr grown = applyTestPlaylist(41);
    readOnAWorker(whenRead, grown, grown);
    EXPECT_EQ(cache->writes, 0);
    organized(grown);
    ASSERT_TRUE(applyTestWait([&] { return cache->writes == 1; }));
    EXPECT_TRUE(organizer->organized());

    // Without a read ahead of the key, or while off: nothing to call.
    organizer = makeOrganizer();
    EXPECT_FALSE(organizer->organizeWhenRead("S1_key", "S1", nullptr, applyTestL10n("en")));
    runTask(store->setString("organizer_enabled", "off"));
    organizer = makeOrganizer();
    organizer->readProfilesAhead("S1_key");
    EXPECT_FALSE(organizer->organizeWhenRead("S1_key", "S1", nullptr, applyTestL10n("en")));
}

TEST_F(OrganizerApplyTest, EditsAGuideAndTheCountryReorganizeFromTheKeptProfiles)
{
    const PlaylistPtr playlist = applyTestPlaylist();
    const PlaylistPtr before = organized(playlist);
    const QString cnn = contentKey(*playlist->catalog().live[1]);
    const QString zeta = contentKey(*playlist->catalog().live[4]);

    QSignalSpy changed(organizer.get(), &ChannelOrganizer::changed);
    runTask(organizer->editSource("S1", [&](const ChannelEdits& e) {
        return e.withRename(cnn, QStringLiteral("My News")).withMove(zeta, "genre", QStringLiteral("text:Sports"));
    }));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(store->getString("organizer_edits_S1"));
    // The previous output stays shown while the new one is made.
    EXPECT_EQ(organizer->apply(playlist, "S1_key", nullptr, applyTestL10n("en"), "S1"), before);
    EXPECT_FALSE(organizer->computing());
    const PlaylistPtr edited = organized(playlist);
    const QString text = applyTestCategories(*edited);
    EXPECT_TRUE(text.contains("News: My News")) << text.toStdString();
    // A user category named like a built-in label joins it, at the built-in one's place.
    EXPECT_TRUE(text.startsWith("Sports: ESPN, Zeta Uno")) << text.toStdString();
    EXPECT_EQ(cache->reads, 1) << "the kept profiles serve";

    // Edits that become empty remove the stored key.
    runTask(organizer->editSource("S1", [](const ChannelEdits&) { return ChannelEdits(); }));
    EXPECT_FALSE(store->getString("organizer_edits_S1"));
    EXPECT_TRUE(organizer->editsFor(std::nullopt).isEmpty());

    // Another device country reorganizes too, without classifying.
    organizer->setCountrySource([] { return std::optional<QString>(" es "); });
    EXPECT_NE(organized(playlist), edited);
    EXPECT_EQ(organizer->currentOrganization()->deviceCountry(), "ES");
    EXPECT_EQ(cache->reads, 1);
}

TEST_F(OrganizerApplyTest, LanguageAndDimensionSwitchesBuildAgainAndOnlyTheLatestRunIsStored)
{
    const PlaylistPtr playlist = applyTestPlaylist();
    const PlaylistPtr english = organized(playlist);
    const LiveOrganizationPtr organization = organizer->organization();

    // Arabic labels, the same organization.
    const PlaylistPtr arabic = organized(playlist, "ar");
    EXPECT_NE(arabic, english);
    EXPECT_EQ(organizer->organization(), organization);
    EXPECT_TRUE(applyTestCategories(*arabic).startsWith(applyTestL10n("ar").organizerGenreSports()));
    // Back to English: built again (only the latest output is kept), with the same texts.
    const PlaylistPtr englishAgain = organized(playlist);
    EXPECT_NE(englishAgain, english);
    EXPECT_EQ(applyTestCategories(*englishAgain), applyTestCategories(*english));

    // Two runs one after the other: only the second one publishes.
    QSignalSpy changed(organizer.get(), &ChannelOrganizer::changed);
    runTask(organizer->setDimension(ChannelDimension::country));
    EXPECT_EQ(organizer->apply(playlist, "S1_key", nullptr, applyTestL10n("en"), "S1"), englishAgain);
    runTask(organizer->setDimension(ChannelDimension::quality));
    EXPECT_EQ(organizer->apply(playlist, "S1_key", nullptr, applyTestL10n("en"), "S1"), englishAgain);
    changed.clear();
    ASSERT_TRUE(applyTestWait([&] { return changed.count() > 0; }));
    applyTestWait([] { return false; }, 300);
    EXPECT_EQ(changed.count(), 1);
    const QString byQuality =
        applyTestCategories(*organizer->apply(playlist, "S1_key", nullptr, applyTestL10n("en"), "S1"));
    EXPECT_TRUE(byQuality.contains("HD: ") || byQuality.contains("Full HD: ")) << byQuality.toStdString();

    // Switched off and on again: the same output at once.
    const PlaylistPtr shown = organizer->apply(playlist, "S1_key", nullptr, applyTestL10n("en"), "S1");
    runTask(organizer->setEnabled(false));
    EXPECT_EQ(organizer->apply(playlist, "S1_key", nullptr, applyTestL10n("en"), "S1"), playlist);
    runTask(organizer->setEnabled(true));
    EXPECT_EQ(organizer->apply(playlist, "S1_key", nullptr, applyTestL10n("en"), "S1"), shown);
}

TEST_F(OrganizerApplyTest, ForgettingTheInputsSourceStartsAfresh)
{
    const PlaylistPtr playlist = applyTestPlaylist();
    organized(playlist);
    ASSERT_TRUE(applyTestWait([&] { return cache->writes == 1; }));
    runTask(organizer->forgetSource("S1"));
    EXPECT_FALSE(organizer->organization());
    EXPECT_FALSE(organizer->sourceId());
    EXPECT_EQ(organizer->apply(playlist, "S1_key", nullptr, applyTestL10n("en"), "S1"), playlist);
    EXPECT_TRUE(organizer->computing());
    organized(playlist);
    EXPECT_EQ(cache->hits, 0) << "the profile file went with the source";
    EXPECT_TRUE(applyTestWait([&] { return cache->writes == 2; }));
}

TEST_F(OrganizerApplyTest, MoveTargetsAlternativesAndSettings)
{
    EXPECT_EQ(organizer->moveTargets(ChannelDimension::language), QStringList());
    EXPECT_EQ(organizer->moveTargets(ChannelDimension::quality),
              (QStringList{"quality:uhd", "quality:fhd", "quality:hd", "quality:unknown", "quality:sd"}));
    const QStringList genres = organizer->moveTargets(ChannelDimension::genre);
    EXPECT_EQ(genres.size(), 12);
    EXPECT_FALSE(genres.contains("genre:adult"));

    const PlaylistPtr playlist = applyTestPlaylist();
    organized(playlist);
    const QStringList countries = organizer->moveTargets(ChannelDimension::country);
    EXPECT_TRUE(countries.contains("country:US")) << countries.join(' ').toStdString();
    for (const QString& key : countries)
        EXPECT_FALSE(key.startsWith("none:"));

    const QList<ChannelPtr>& live = playlist->catalog().live;
    const ChannelPtr other = organizer->alternativeFor(*live[0], {});
    ASSERT_TRUE(other);
    EXPECT_EQ(other, live[2]);
    EXPECT_FALSE(organizer->alternativeFor(*live[0], {contentKey(*live[2])}));
    EXPECT_FALSE(organizer->alternativeFor(*live[1], {})) << "never the channel itself";

    EXPECT_EQ(organizer->dimension(), ChannelDimension::genre);
    runTask(store->setString("organizer_dimension", "planet"));
    EXPECT_EQ(organizer->dimension(), ChannelDimension::genre);
    runTask(store->setString("organizer_dimension", "region"));
    EXPECT_EQ(organizer->dimension(), ChannelDimension::region);

    EXPECT_TRUE(organizer->introPending());
    runTask(organizer->dismissIntro());
    EXPECT_FALSE(organizer->introPending());
    EXPECT_EQ(store->getString("organizer_intro_seen"), "yes");
}

TEST(ChannelOrganizerCountry, PlatformCodesBecomeTheDeviceCountry)
{
    const struct {
        std::optional<QString> code;
        const char* expected;
    } cases[] = {
        {std::nullopt, "US"}, {QString(""), "US"}, {QString("   "), "US"},
        {QString(" mx "), "MX"}, {QString("ZR"), "CD"}, {QString("BU"), "MM"},
        {QString("DD"), "DE"}, {QString("FX"), "FR"}, {QString("TP"), "TL"}, {QString("YD"), "YE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code.value_or("(none)").toStdString());
        EXPECT_EQ(ChannelOrganizer::countryOfPlatformCode(c.code), c.expected);
    }
    EXPECT_EQ(ChannelOrganizer::countryOfLocale(QString(" es ")), "ES");
}

TEST(OrganizerLabels, KeysAndGenresNameTheirCategories)
{
    const AppLocalizations& en = applyTestL10n("en");
    const AppLocalizations& de = applyTestL10n("de");
    const struct {
        const char* key;
        QString expected;
    } cases[] = {
        {"text:My: own", "My: own"},
        {"none:genre", en.organizerNone()},
        {"none:", en.organizerNone()},
        {"genre:sports", en.organizerGenreSports()},
        {"genre:movies", en.organizerGenreMovies()},
        {"genre:planet", en.organizerGenreOther()},
        {"language:es", "Español"},
        {"language:ar", "العربية"},
        {"language:xx", "XX"},
        {"country:MX", "México"},
        {"country:mx", "mx"},
        {"country:ZZ", "ZZ"},
        {"quality:uhd", "4K"},
        {"quality:fhd", "Full HD"},
        {"quality:unknown", en.organizerQualityUnknown()},
        {"type:always247", "24/7"},
        {"type:regular", en.organizerTypeRegular()},
        {"type:ppv", en.organizerTypePpv()},
        {"region:cdmx", "Ciudad de México"},
        {"region:coast", en.organizerRegionCoast()},
        {"region:+1", en.organizerRegionShift("+1")},
        {"planet:mars", "mars"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(organizerCategoryLabel(en, QString::fromUtf8(c.key)), c.expected);
    }
    EXPECT_EQ(organizerCategoryLabel(de, u"type:always247"), "24/7");
    EXPECT_EQ(organizerCategoryLabel(de, u"region:cdmx"), "Ciudad de México");
    EXPECT_EQ(organizerCategoryLabel(en, u"region:+1"), "+1 h");
    EXPECT_EQ(organizerGenreLabel(de, ChannelGenre::news), de.organizerGenreNews());
}
