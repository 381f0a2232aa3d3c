/*
 * Checks that the organize job, which classifies live channels, merges them into entries and
 * builds a playlist with labelled categories, gives what its stages give when run one after
 * another. A small fixed playlist, its edits and a label function feed both the job and a plain
 * run, and the two outcomes are compared as flat texts. Further tests pass profiles through a
 * store in memory, stop the job at different moments, and check where a guide changes a genre.
 * Channels are addressed by their position in the live list, so the order of building matters.
 */
#include <gtest/gtest.h>

#include "core/models/library_keys.h"
#include "core/organize/channel_classifier.h"
#include "core/organize/live_organizer.h"
#include "core/organize/organize_job.h"
#include "core/organize/profile_cache_json.h"
#include "tests/support/run_task.h"

#include <stop_token>

namespace {

ChannelPtr jobChannel(const QString& name, const QString& url, std::optional<QString> group,
                      std::optional<QString> tvgId = std::nullopt)
{
    ChannelFields fields;
    fields.name = name;
    fields.url = url;
    fields.group = std::move(group);
    fields.tvgId = std::move(tvgId);
    return Channel::create(fields);
}

// Live copies of a few channels across groups and countries, one without a genre, and a movie.
PlaylistPtr jobPlaylist()
{
    // Tests pick channels by index: 3 is ESPN, 5 CNN, 6 Zeta Uno and 7 TN. A new live channel
    // belongs after the existing ones, or those indexes shift.
    QList<ChannelPtr> channels;
    // The size is read before the append, so the first copy gets 100.ts and the tenth 109.ts. Each
    // address is unique and tells the copies apart in the compared texts.
    const auto live = [&](const QString& name, const QString& group, std::optional<QString> tvgId = {}) {
        channels.append(
            jobChannel(name, QStringLiteral("http://panel.test/live/u/p/%1.ts").arg(channels.size() + 100),
                       group, std::move(tvgId)));
    };
    live("ES: Telemundo HD", "ES | Entretenimiento");
    live("MX: Canal 5 FHD", "MX | Infantil", "canal5.mx");
    live("ES: Telemundo FHD", "ES | Entretenimiento");
    live("US: ESPN", "US Sports", "espn.us");
    live("US: ESPN HD", "USA | Deportes", "espn.us");
    live("CNN International", "News");
    live("Zeta Uno", "Varios", "zeta.uno");
    live("AR: TN", "Argentina", "tn.ar");
    live("FR: TF1 [Backup]", "France");
    live("FR: TF1", "France");
    channels.append(jobChannel("A Movie", "http://panel.test/movie/u/p/9.mp4", "Movies"));
    return std::make_shared<const Playlist>(channels);
}

// Two genres share a label, so their categories become one.
QString jobLabel(const QString& key)
{
    if (key == QLatin1String("genre:news") || key == QLatin1String("genre:sports"))
        return QStringLiteral("Info");
    return QStringLiteral("L ") + key;
}

// The edits are filed under content keys, not positions: live[5] gets a name of its own and
// live[7] becomes hidden. The playlist needs at least eight live channels.
ChannelEdits jobEdits(const Playlist& playlist)
{
    return ChannelEdits()
        .withRename(contentKey(*playlist.catalog().live[5]), QStringLiteral("Mine"))
        .withHidden(contentKey(*playlist.catalog().live[7]), true);
}

// "category: name@url …; live: …; movies: n".
QString jobCatalogText(const Playlist& playlist)
{
    // Order counts in this text: categories, their items and the live list are written as they
    // stand, so a changed order fails a comparison. Movies appear just as a number.
    QStringList parts;
    const Catalog& catalog = playlist.catalog();
    for (const ChannelCategory& category : catalog.liveCategories) {
        QStringList items;
        for (const ChannelPtr& c : category.items)
            items << c->name() + "@" + c->url() + "/" + c->group().value_or("-") + "/" +
                         c->tvgId().value_or("-");
        parts << category.name.value_or("-") + ": " + items.join(' ');
    }
    QStringList live;
    for (const ChannelPtr& c : catalog.live)
        live << c->name() + "@" + c->url();
    parts << "live: " + live.join(' ') << QStringLiteral("movies: %1").arg(catalog.movies.size());
    return parts.join("; ");
}

// Writes an entry as its name, the last part of each copy's address and "(h)" if hidden. An entry
// X with copies 103.ts and 104.ts reads "X=103.ts+104.ts", which shows what was merged and in what
// order.
QString jobOrganizationText(const LiveOrganization& organization)
{
    QStringList parts;
    for (const auto* list : {&organization.entries(), &organization.hiddenEntries()}) {
        for (const LiveEntryPtr& entry : *list) {
            QStringList urls;
            for (const ChannelPtr& c : entry->channels)
                urls << c->url().section('/', -1);
            parts << entry->name + "=" + urls.join('+') + (entry->hidden ? "(h)" : "");
        }
    }
    return parts.join(' ');
}

// What the job must equal: each stage run by hand on this thread.
struct PlainOrganizeRun {
    LiveOrganizationPtr organization;
    QString catalog;
};

// Organizing needs the profiles and building needs the entries, hence the order of the stages. The
// country and the label function are those jobInput gives the job, so a change on one side has to
// be made on the other.
PlainOrganizeRun plainJobRun(const Playlist& playlist, const ChannelEdits& edits, ChannelDimension dimension)
{
    const QList<ChannelPtr>& live = playlist.catalog().live;
    const ChannelProfileList profiles = classifyChannels(live);
    LiveOrganizationPtr organization = organizeLive(live, edits, {}, QStringLiteral("ES"), profiles);
    QList<ChannelCategory> categories;
    // Maps an entry to its renamed copy, so that the live list below reuses the object put in the
    // category. The raw pointers stay valid because organization is held for the whole function.
    QHash<const LiveEntry*, ChannelPtr> copies;
    for (const OrganizedCategory& category : organization->categories(dimension)) {
        const QString label = jobLabel(category.key);
        // Categories are joined by label, not key: news and sports both give "Info", so the second
        // finds the category of the first and appends to it.
        auto into = std::find_if(categories.begin(), categories.end(),
                                 [&](const ChannelCategory& c) { return c.name == label; });
        if (into == categories.end()) into = categories.insert(categories.end(), ChannelCategory{label, {}});
        for (const LiveEntryPtr& entry : category.entries) {
            // The copy takes the entry's name in place of the primary channel's, and the label as
            // its group. If an entry is in several categories, the live list gets the last copy
            // made.
            copies[entry.get()] = entry->primary()->withNameAndGroup(entry->name, label);
            into->items.append(copies[entry.get()]);
        }
    }
    auto catalog = std::make_shared<Catalog>();
    catalog->liveCategories = categories;
    for (const LiveEntryPtr& entry : organization->entries())
        catalog->live.append(copies.value(entry.get()));
    catalog->movies = playlist.catalog().movies;
    const Playlist built(playlist.channels(), 0, {}, {}, {}, catalog);
    return {organization, jobCatalogText(built)};
}

OrganizeJobInput jobInput(PlaylistPtr playlist, ChannelDimension dimension = ChannelDimension::genre)
{
    OrganizeJobInput input;
    // The edits are read before the next line moves the playlist away; the other order would
    // dereference an empty pointer.
    input.edits = jobEdits(*playlist);
    input.playlist = std::move(playlist);
    input.deviceCountry = QStringLiteral("ES");
    input.dimension = dimension;
    input.label = jobLabel;
    return input;
}

// A store that keeps the cache file's content in memory and counts its writes.
struct JobMemoryProfileStore {
    // The struct and the functions from store() share content and counter through these pointers,
    // so a test sees writes made through any copy of an input.
    std::shared_ptr<QByteArray> json = std::make_shared<QByteArray>();
    std::shared_ptr<int> writes = std::make_shared<int>(0);

    OrganizeProfileStore store() const
    {
        return {
            [json = json](const QList<ChannelPtr>& channels) { return profilesFromJson(*json, channels); },
            [json = json, writes = writes](const QList<ChannelPtr>& channels,
                                           const ChannelProfileList& profiles) {
                *json = profilesToJson(channels, profiles);
                ++*writes;
            }};
    }
};

TEST(OrganizeJob, ResultOnAWorkerEqualsAPlainRunOfEachStage)
{
    const PlaylistPtr playlist = jobPlaylist();
    for (const ChannelDimension dimension : {ChannelDimension::genre, ChannelDimension::country}) {
        SCOPED_TRACE(nameOf(dimension).toString().toStdString());
        const PlainOrganizeRun plain = plainJobRun(*playlist, jobEdits(*playlist), dimension);
        const OrganizeJobResultPtr result = runTask(runOrganizeJobOffThread(jobInput(playlist, dimension)));
        ASSERT_TRUE(result);
        EXPECT_EQ(result->profileOrigin, OrganizeProfileOrigin::classified);
        EXPECT_EQ(*result->profiles, classifyChannels(playlist->catalog().live));
        EXPECT_EQ(jobOrganizationText(*result->organization), jobOrganizationText(*plain.organization));
        EXPECT_EQ(jobCatalogText(*result->playlist), plain.catalog);
        // Everything but the catalogue is the input's.
        EXPECT_EQ(result->playlist->channels(), playlist->channels());
        EXPECT_EQ(result->playlist->catalog().movies, playlist->catalog().movies);
    }
    // The joined label holds the sports and the news entries.
    EXPECT_TRUE(jobCatalogText(*runOrganizeJob(jobInput(playlist))->playlist).contains("Info: "));
}

TEST(OrganizeJob, AnotherDimensionOfAKeptOrganizationEqualsAFreshRun)
{
    const PlaylistPtr playlist = jobPlaylist();
    const OrganizeJobResultPtr genre = runOrganizeJob(jobInput(playlist));
    ASSERT_TRUE(genre);
    // The organization of the genre run is reused, so switching the dimension needs neither
    // classifying nor organizing again.
    const PlaylistPtr byCountry = runTask(
        buildOrganizedPlaylistOffThread(playlist, genre->organization, ChannelDimension::country, jobLabel));
    ASSERT_TRUE(byCountry);
    EXPECT_EQ(jobCatalogText(*byCountry),
              plainJobRun(*playlist, jobEdits(*playlist), ChannelDimension::country).catalog);
}

TEST(OrganizeJob, StoredAndKeptProfilesGiveTheSameOrganizationWithoutClassifying)
{
    const PlaylistPtr playlist = jobPlaylist();
    const JobMemoryProfileStore memory;
    OrganizeJobInput input = jobInput(playlist);
    input.profileStore = memory.store();

    // The first run finds an empty store, classifies and writes once. The second reads those
    // profiles back, and the third gets them in its input. The results are equal, so the origin is
    // what tells the three apart.
    const OrganizeJobResultPtr fresh = runOrganizeJob(input);
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->profileOrigin, OrganizeProfileOrigin::classified);
    EXPECT_EQ(*memory.writes, 1);

    const OrganizeJobResultPtr stored = runTask(runOrganizeJobOffThread(input));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->profileOrigin, OrganizeProfileOrigin::stored);
    EXPECT_EQ(*stored->profiles, *fresh->profiles);
    EXPECT_EQ(jobOrganizationText(*stored->organization), jobOrganizationText(*fresh->organization));
    EXPECT_EQ(jobCatalogText(*stored->playlist), jobCatalogText(*fresh->playlist));

    // Kept profiles come before the store: the replaced read function fails the test if it is
    // called at all.
    input.keptProfiles = fresh->profiles;
    input.profileStore.read = [](const QList<ChannelPtr>&) -> std::optional<ChannelProfileList> {
        ADD_FAILURE() << "kept profiles need no store";
        return std::nullopt;
    };
    const OrganizeJobResultPtr kept = runOrganizeJob(input);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->profileOrigin, OrganizeProfileOrigin::kept);
    // Pointers are compared here, not contents: the job hands on the very list it was given. The
    // stored run above is compared by content, since its list was parsed anew.
    EXPECT_EQ(kept->profiles, fresh->profiles);
    EXPECT_EQ(jobOrganizationText(*kept->organization), jobOrganizationText(*fresh->organization));
    EXPECT_EQ(*memory.writes, 1);
}

TEST(OrganizeJob, ACancelledJobAnswersNothingAndStoresNothing)
{
    const PlaylistPtr playlist = jobPlaylist();
    const JobMemoryProfileStore memory;
    OrganizeJobInput input = jobInput(playlist);
    input.profileStore = memory.store();

    std::stop_source before;
    before.request_stop();
    EXPECT_FALSE(runTask(runOrganizeJobOffThread(input, before.get_token())));

    // Superseded while the store is read: the stages after it do not run.
    std::stop_source during;
    // Without a stop, nullopt would send the job on to classify and then write, as in a first run
    // with an empty store. The stop requested here has to be noticed after the read, so the write
    // count stays at zero.
    input.profileStore.read = [&during](const QList<ChannelPtr>&) -> std::optional<ChannelProfileList> {
        during.request_stop();
        return std::nullopt;
    };
    EXPECT_FALSE(runTask(runOrganizeJobOffThread(input, during.get_token())));
    EXPECT_EQ(*memory.writes, 0);
    EXPECT_TRUE(memory.json->isEmpty());

    // Building by itself heeds a token too. The organization comes from a run that was not
    // stopped, so the stopped token is what makes the build give nothing.
    const OrganizeJobResultPtr genre = runOrganizeJob(jobInput(playlist));
    EXPECT_FALSE(buildOrganizedPlaylist(*playlist, *genre->organization, ChannelDimension::country, jobLabel,
                                        before.get_token()));
}

EpgGuidePtr jobCategoryGuide(const QList<std::optional<QString>>& categories)
{
    QList<Programme> programmes;
    // Programmes lie back to back in list order, each 1000 microseconds long: index 2 runs from
    // 2000 to 3000. The order of the categories is thus the order in time.
    for (qsizetype i = 0; i < categories.size(); ++i) {
        Programme programme;
        programme.start = EpgTime::fromMicros(i * 1000);
        programme.stop = EpgTime::fromMicros(i * 1000 + 1000);
        programme.title = QStringLiteral("P");
        programme.category = categories[i];
        programmes.append(programme);
    }
    return std::make_shared<const EpgGuide>(QList<EpgChannel>{{QStringLiteral("zeta.uno"), {"Zeta Uno"}, {}}},
                                            EpgProgrammeLists{{QStringLiteral("zeta.uno"), programmes}});
}

TEST(OrganizeJob, GuideCategoryCountsTheFirstTwelveProgrammes)
{
    const ChannelPtr zeta = jobChannel("Zeta Uno", "http://panel.test/live/u/p/1.ts", "Varios", "zeta.uno");
    const QString sport = QStringLiteral("Deportes");
    const QString news = QStringLiteral("Noticias");
    // In the second row the spaced text wins by 2 to 1 and comes back with its spaces. In the
    // last, six sports and six absent categories fill the first twelve places; without the limit,
    // news would win by 7 to 6.
    const struct {
        QList<std::optional<QString>> categories;
        std::optional<QString> expected;
    } cases[] = {
        {{news, sport, sport, news}, news},                        // a tie: the first counted
        {{sport, " Noticias ", " Noticias ", news}, " Noticias "}, // spaced text counted apart
        {{"  ", std::nullopt, "  "}, std::nullopt},                // blank and absent not counted
        {{news, news, news, news, news, news, news, news, news, news, news, sport, sport, sport}, news},
        {{sport, sport, sport, sport, sport, sport, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
          std::nullopt, std::nullopt, news, news, news, news, news, news, news},
         sport}, // the 13th and later are never looked at
    };
    for (const auto& c : cases)
        EXPECT_EQ(guideCategoryOf(*jobCategoryGuide(c.categories), *zeta), c.expected) << c.categories.size();
    EXPECT_EQ(guideCategoryOf(*jobCategoryGuide({}), *jobChannel("Other", "http://x/live/1.ts", {})),
              std::nullopt);
}

TEST(OrganizeJob, AGuideGivesAGenreOnlyToChannelsClassifiedOther)
{
    const PlaylistPtr playlist = jobPlaylist();
    OrganizeJobInput input = jobInput(playlist);
    input.guide = jobCategoryGuide({QStringLiteral("Deportes"), QStringLiteral("Deportes")});
    const OrganizeJobResultPtr withGuide = runOrganizeJob(input);
    const OrganizeJobResultPtr without = runOrganizeJob(jobInput(playlist));
    ASSERT_TRUE(withGuide && without);

    // The guide's one channel has the id zeta.uno, which is this channel's guide id.
    // guideCandidates runs parallel to the live list, so index 6 is Zeta Uno and index 3 is ESPN.
    const ChannelPtr& zeta = playlist->catalog().live[6];
    ASSERT_TRUE(without->guideCandidates[6]);
    EXPECT_EQ(without->organization->entryOf(*zeta)->profile.genre(), ChannelGenre::other);
    EXPECT_EQ(withGuide->organization->entryOf(*zeta)->profile.genre(), ChannelGenre::sports);
    // The marks come from the classification, so they stay the same for a channel whose genre the
    // guide has settled.
    EXPECT_EQ(withGuide->guideCandidates, without->guideCandidates);
    const ChannelPtr& espn = playlist->catalog().live[3];
    EXPECT_FALSE(without->guideCandidates[3]);
    EXPECT_EQ(withGuide->organization->entryOf(*espn)->profile.genre(),
              without->organization->entryOf(*espn)->profile.genre());
}

} // namespace

namespace {

// Some tens of thousands of live copies: names, groups, guide ids and countries that repeat in
// the ways provider lists do.
PlaylistPtr jobGeneratedPlaylist(int count)
{
    const char* groups[] = {"ES | Deportes", "MX | Noticias", "US Sports", "Peliculas", "Infantil",
                            "FR | Cinema",   "Musica",        "AR | Variedades", "XXX Adultos", "Radio"};
    const char* tags[] = {"ES: ", "MX: ", "US: ", "", "FR: "};
    const char* tails[] = {"", " HD", " FHD", " 4K", " [Backup]", " Este", " +1"};
    QList<ChannelPtr> channels;
    channels.reserve(count);
    for (int i = 0; i < count; ++i) {
        // Rows some way apart share a number: rows 4 and 15 both give 5, as "ES: Canal 5 [Backup]"
        // and "ES: Canal 5 HD". Such rows are the copies an entry can gather.
        const int channel = i / 3 + i % 5;
        const QString name = QString::fromLatin1(tags[channel % 5]) + QStringLiteral("Canal %1").arg(channel) +
                             QString::fromLatin1(tails[i % 7]);
        std::optional<QString> tvgId;
        if (i % 4 == 0) tvgId = QStringLiteral("canal%1.tv").arg(channel / 2);
        channels.append(jobChannel(name, QStringLiteral("http://panel.test/live/u/p/%1.ts").arg(i),
                                   QString::fromLatin1(groups[(i / 11) % 10]), tvgId));
    }
    return std::make_shared<const Playlist>(channels);
}

} // namespace

TEST(OrganizeJob, ABigListOrganizedOnSeveralThreadsEqualsAPlainRun)
{
    const PlaylistPtr playlist = jobGeneratedPlaylist(25000);
    const PlainOrganizeRun plain = plainJobRun(*playlist, jobEdits(*playlist), ChannelDimension::genre);
    const OrganizeJobResultPtr result = runOrganizeJob(jobInput(playlist));
    ASSERT_TRUE(result);
    EXPECT_EQ(*result->profiles, classifyChannels(playlist->catalog().live));
    EXPECT_EQ(jobOrganizationText(*result->organization), jobOrganizationText(*plain.organization));
    EXPECT_EQ(jobCatalogText(*result->playlist), plain.catalog);
    // The 25000 rows carry numbers up to 8337, about three rows each. This check makes sure that
    // enough entries remain after merging for the comparison to cover a large organization.
    EXPECT_GT(result->organization->entries().size(), 4096);
}
