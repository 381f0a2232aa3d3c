/*
 * Tests the rules of organizeLive on short lists whose expected result can be written out by hand.
 * OrganizerList keeps channels and profiles side by side, so one index names a channel, its
 * profile and, through key, the content key that edits use. Its organize method passes both to
 * organizeLive, and layout turns the result into a short text of those indexes. The tests compare
 * such texts, or look into the entries for merged profiles, names, moves, lookups and category
 * order.
 */
#include <gtest/gtest.h>

#include "core/models/library_keys.h"
#include "core/organize/live_organizer.h"

#include <functional>

namespace {

// A copy as the table rows describe it: a guide id and the profile fields that matter.
struct OrganizerCopy {
    std::optional<QString> tvgId;
    QString groupKey;
    // Runs after the other profile fields are set, so it can also overwrite them; left empty, the
    // defaults stay.
    std::function<void(ChannelProfile::Fields&)> tune = {};
};

// A hand-made live list with set profiles. Channel i plays "…/live/u/p/<100 + i>.ts", so its
// content key is "live:<100 + i>".
class OrganizerList {
public:
    // Channel and profile go in together and share the returned index, which starts at 0. The
    // index also gives the name and URL, so the first channel is "Channel 0" with the key
    // "live:100".
    int add(const OrganizerCopy& copy)
    {
        const int index = int(m_channels.size());
        ChannelFields fields;
        fields.name = QStringLiteral("Channel %1").arg(index);
        fields.url = QStringLiteral("http://panel.test/live/u/p/%1.ts").arg(100 + index);
        fields.tvgId = copy.tvgId;
        m_channels.append(Channel::create(fields));
        ChannelProfile::Fields profile;
        profile.groupKey = copy.groupKey;
        // The clean name is the group key in capitals, "telefe" giving "TELEFE"; without a group
        // key it is the channel's own name.
        profile.cleanName = copy.groupKey.isEmpty() ? fields.name : copy.groupKey.toUpper();
        if (copy.tune) copy.tune(profile);
        m_profiles.append(ChannelProfile(profile));
        return index;
    }
    void addMany(int count, const OrganizerCopy& copy)
    {
        for (int i = 0; i < count; ++i)
            add(copy);
    }
    // A second channel with the same URL as `index`.
    int addSameUrlAs(int index)
    {
        // All fields are taken over, so the new channel has the old one's content key: a repeat of
        // index 0 at index 3 still has "live:100", and key(3) would not name it.
        ChannelFields fields = m_channels[index]->fields();
        m_channels.append(Channel::create(fields));
        m_profiles.append(m_profiles[index]);
        return int(m_channels.size() - 1);
    }

    // Follows the URL that add builds, so it holds only for channels made by add.
    static QString key(int index) { return QStringLiteral("live:%1").arg(100 + index); }
    const ChannelPtr& channel(int index) const { return m_channels[index]; }

    LiveOrganizationPtr organize(const ChannelEdits& edits = {}, const QString& deviceCountry = {},
                                 const QHash<QString, QString>& guide = {}) const
    {
        return organizeLive(m_channels, edits, guide, deviceCountry, ChannelProfileList(m_profiles));
    }

    // "0+1 2": visible entries in order with their members best first; hidden ones after "|".
    QString layout(const LiveOrganization& organization) const
    {
        // Members are found by pointer, so two channels with one URL still print as different
        // indexes.
        const auto entries = [this](const QList<LiveEntryPtr>& list) {
            QStringList texts;
            for (const LiveEntryPtr& entry : list) {
                QStringList members;
                for (const ChannelPtr& copy : entry->channels)
                    members.append(QString::number(m_channels.indexOf(copy)));
                texts.append(members.join(u'+'));
            }
            return texts.join(u' ');
        };
        QString text = entries(organization.entries());
        if (!organization.hiddenEntries().isEmpty())
            text += QStringLiteral(" | ") + entries(organization.hiddenEntries());
        return text;
    }
    QString layout(const ChannelEdits& edits = {}, const QString& deviceCountry = {}) const
    {
        return layout(*organize(edits, deviceCountry));
    }

private:
    QList<ChannelPtr> m_channels;
    // Kept in the same length and order as m_channels, because organizeLive throws when a channel
    // has no profile.
    QList<ChannelProfile> m_profiles;
};

// The returned function keeps the pointer, not a copy of the text, so the argument must outlive
// it, as string literals do.
std::function<void(ChannelProfile::Fields&)> organizerCountry(const char* country)
{
    return [country](ChannelProfile::Fields& f) { f.country = QLatin1StringView(country); };
}

// Sets the two fields that decide which copy of an entry ranks first; being a backup outweighs
// quality.
std::function<void(ChannelProfile::Fields&)> organizerQuality(ChannelQuality quality, bool backup = false)
{
    return [quality, backup](ChannelProfile::Fields& f) {
        f.quality = quality;
        f.backup = backup;
    };
}

QStringList organizerCategoryKeys(const LiveOrganization& organization, ChannelDimension dimension)
{
    QStringList keys;
    for (const OrganizedCategory& category : organization.categories(dimension))
        keys.append(category.key);
    return keys;
}

} // namespace

TEST(LiveOrganizer, GroupsCopiesByGuideIdAndNameAsTheRulesSay)
{
    struct Row {
        const char* what;
        std::function<void(OrganizerList&)> make;
        ChannelEdits edits;
        const char* layout;
    };
    // The returned function holds the copies by value, because a row runs it long after this
    // call's argument is gone.
    const auto copies = [](QList<OrganizerCopy> list) {
        return [list](OrganizerList& l) {
            for (const OrganizerCopy& copy : list)
                l.add(copy);
        };
    };
    // Rows about guide ids use an empty group key, so that nothing but the id can join their
    // channels.
    const QString none;
    // Some rows show how rules interact. Among MX, MX, US and no country, the two MX copies join
    // and the last channel stays alone; with MX as the only country it would join. In the quality
    // row the UHD copy leads, the SD copies follow in list order and the HD backup is last:
    // 2+1+3+0. The row with a split and a merge adds the merge through copyWith, so both edits are
    // present and the merge wins.
    const Row rows[] = {
        {"guide ids differing in case and blanks join",
         copies({{"ESPN.mx", none}, {" espn.MX ", none}}),
         {},
         "0+1"},
        {"placeholder ids never join",
         copies({{"N/A", none}, {"n/a", none}, {"Unknown", none}, {"unknown", none}}),
         {},
         "0 1 2 3"},
        {"one-character and absent ids never join",
         copies({{"0", none}, {"0", none}, {"x", none}, {"x", none}, {{}, none}, {{}, none}}),
         {},
         "0 1 2 3 4 5"},
        {"twelve channels with one id join",
         [](OrganizerList& l) {
             // Twelve is the largest group that one id may join; together with the next row this
             // fixes the limit from both sides.
             l.addMany(12, {"pack.id", {}});
         },
         {},
         "0+1+2+3+4+5+6+7+8+9+10+11"},
        {"thirteen channels with one id do not",
         [](OrganizerList& l) {
             // With one more, the id joins none of them, rather than joining twelve and leaving
             // one over.
             l.addMany(13, {"pack.id", {}});
         },
         {},
         "0 1 2 3 4 5 6 7 8 9 10 11 12"},
        {"regions keep copies apart",
         copies({{{}, "tlnovelas", [](auto& f) { f.region = u"east"; }},
                 {{}, "tlnovelas", [](auto& f) { f.region = u"west"; }},
                 {{}, "tlnovelas"},
                 {{}, "tlnovelas"}}),
         {},
         "0 1 2+3"},
        {"types keep copies apart",
         copies({{{}, "hits", [](auto& f) { f.type = ChannelType::radio; }}, {{}, "hits"}}),
         {},
         "0 1"},
        {"two countries split a name group by country",
         copies({{{}, "canal5", organizerCountry("MX")},
                 {{}, "canal5", organizerCountry("MX")},
                 {{}, "canal5", organizerCountry("US")},
                 {{}, "canal5"}}),
         {},
         "0+1 2 3"},
        {"one country joins the whole name group",
         copies({{{}, "canal5", organizerCountry("MX")}, {{}, "canal5"}}),
         {},
         "0+1"},
        {"non-backup copies first, then better quality, then list order",
         copies({{{}, "hbo", organizerQuality(ChannelQuality::hd, true)},
                 {{}, "hbo", organizerQuality(ChannelQuality::sd)},
                 {{}, "hbo", organizerQuality(ChannelQuality::uhd)},
                 {{}, "hbo", organizerQuality(ChannelQuality::sd)}}),
         {},
         "2+1+3+0"},
        {"a split key stays out of id and name grouping",
         copies({{"espn.mx", "espn"}, {"espn.mx", "espn"}, {{}, "espn"}}),
         ChannelEdits().withSeparated(OrganizerList::key(1), {OrganizerList::key(1)}, std::nullopt), "0+2 1"},
        {"a merge joins even a split key", copies({{{}, "a"}, {{}, "b"}}),
         ChannelEdits()
             .withSeparated(OrganizerList::key(0), {OrganizerList::key(0)}, std::nullopt)
             .copyWith(
                 {.merge = ChannelEdits().withMerge(OrganizerList::key(0), OrganizerList::key(1)).merge()}),
         "0+1"},
        {"a merge into a key the list lacks does nothing", copies({{{}, "a"}, {{}, "b"}}),
         ChannelEdits().withMerge(OrganizerList::key(0), "live:9"), "0 1"},
        {"a hide under a copy that is not the best hides the entry",
         copies({{{}, "a", organizerQuality(ChannelQuality::sd)},
                 {{}, "a", organizerQuality(ChannelQuality::fhd)},
                 {{}, "b"}}),
         ChannelEdits().withHidden(OrganizerList::key(0), true), "2 | 1+0"},
    };
    for (const Row& row : rows) {
        OrganizerList list;
        row.make(list);
        EXPECT_EQ(list.layout(row.edits), QString::fromUtf8(row.layout)) << row.what;
    }
}

// The group keys all differ, so nothing joins and only the order is tested. With MX as the device
// country, channels 2 and 4 lead, the US ones 0 and 5 follow, then 1 without a country and 3 from
// AR; list order decides within each rank.
TEST(LiveOrganizer, VisibleEntriesComeByDeviceCountryThenUsThenTheRest)
{
    OrganizerList list;
    list.add({{}, "a", organizerCountry("US")});
    list.add({{}, "b"});
    list.add({{}, "c", organizerCountry("MX")});
    list.add({{}, "d", organizerCountry("AR")});
    list.add({{}, "e", organizerCountry("MX")});
    list.add({{}, "f", organizerCountry("US")});
    EXPECT_EQ(list.layout({}, QStringLiteral("MX")), "2 4 0 5 1 3");
    EXPECT_EQ(list.layout({}, QStringLiteral("US")), "0 5 1 2 3 4");
    // Without a device country every entry has rank 0, which leaves the plain list order.
    EXPECT_EQ(list.layout(), "0 1 2 3 4 5");
    EXPECT_EQ(countryRank(u"mx", u"MX"), 0);
    EXPECT_EQ(countryRank(std::nullopt, u"MX"), 2);
    EXPECT_EQ(countryRank(std::nullopt, u""), 0);
}

// The first copy is best by quality but has neither country nor genre, so those come from the
// copies after it. The second gives AR and news, ahead of the third's sports, while quality and
// key stay those of the first.
TEST(LiveOrganizer, MergedProfileFillsPlaceAndGenreFromTheOtherCopies)
{
    OrganizerList list;
    list.add({{}, "telefe", organizerQuality(ChannelQuality::fhd)});
    list.add({{}, "telefe", [](auto& f) {
                  f.country = QLatin1StringView("AR");
                  f.genre = ChannelGenre::news;
              }});
    list.add({{}, "telefe", [](auto& f) {
                  f.language = QLatin1StringView("en");
                  f.genre = ChannelGenre::sports;
              }});
    const LiveOrganizationPtr organization = list.organize();
    ASSERT_EQ(organization->entries().size(), 1);
    const LiveEntry& entry = *organization->entries().first();
    EXPECT_EQ(entry.profile.country(), "AR");
    EXPECT_EQ(entry.profile.language(), "es"); // from the country, not the third copy
    EXPECT_EQ(entry.profile.genre(), ChannelGenre::news);
    EXPECT_EQ(entry.profile.quality(), ChannelQuality::fhd);
    EXPECT_EQ(entry.name, "TELEFE");
    EXPECT_EQ(entry.key(), OrganizerList::key(0));
    EXPECT_EQ(entry.position, 0);
    EXPECT_EQ(entry.categoryKey(ChannelDimension::country), "country:AR");
    EXPECT_EQ(entry.categoryKey(ChannelDimension::region), "none:region");
}

// The guide id is on the second copy, so the lookup must go past the first one. "Fútbol en vivo"
// is read as sports; an adult copy in the entry keeps the genre at other even though the id
// matches.
TEST(LiveOrganizer, TheGuideGenreFillsAnOtherEntryButNeverAnAdultOne)
{
    const QHash<QString, QString> guide{{QStringLiteral(" Canal.X "), QStringLiteral("Fútbol en vivo")}};
    OrganizerList plain;
    plain.add({{}, "x"});
    plain.add({QStringLiteral(" Canal.X "), "x"});
    EXPECT_EQ(plain.organize({}, {}, guide)->entries().first()->profile.genre(), ChannelGenre::sports);
    EXPECT_EQ(plain.organize()->entries().first()->profile.genre(), ChannelGenre::other);

    OrganizerList adult;
    adult.add({{}, "x", [](auto& f) { f.adult = true; }});
    adult.add({QStringLiteral(" Canal.X "), "x"});
    // The entry pointer is copied out, as the organization itself is a temporary that ends with
    // this statement.
    const LiveEntryPtr entry = adult.organize({}, {}, guide)->entries().first();
    EXPECT_EQ(entry->profile.genre(), ChannelGenre::other);
    EXPECT_TRUE(entry->adult);
}

// The adult copy outweighs both the other copy's news genre and the move to kids. The key is
// "genre:adult" in all six dimensions, so the entry cannot turn up under a country or a quality
// instead.
TEST(LiveOrganizer, AnAdultCopyPutsTheEntryUnderAdultInEveryDimension)
{
    OrganizerList list;
    list.add({{}, "x", [](auto& f) { f.genre = ChannelGenre::news; }});
    list.add({{}, "x", [](auto& f) { f.adult = true; }});
    const ChannelEdits edits =
        ChannelEdits().withMove(OrganizerList::key(0), "genre", QStringLiteral("genre:kids"));
    const LiveEntryPtr entry = list.organize(edits)->entries().first();
    for (const ChannelDimension dimension :
         {ChannelDimension::genre, ChannelDimension::language, ChannelDimension::country,
          ChannelDimension::quality, ChannelDimension::type, ChannelDimension::region})
        EXPECT_EQ(entry->categoryKey(dimension), "genre:adult") << nameOf(dimension).data();
}

// The best copy, index 2, has no edits, so the others count in rank order: 1, then 0. Each edit is
// settled by itself: the name and the genre move come from 1, but the country move comes from 0,
// since 1 has none. Quality has no move and follows the profile.
TEST(LiveOrganizer, EditsApplyUnderEveryMembersKeyTheBestRankedFirst)
{
    OrganizerList list;
    list.add({{}, "x", organizerQuality(ChannelQuality::sd)});
    list.add({{}, "x", organizerQuality(ChannelQuality::hd)});
    list.add({{}, "x", organizerQuality(ChannelQuality::uhd)});
    const ChannelEdits edits = ChannelEdits()
                                   .withRename(OrganizerList::key(0), QStringLiteral("Worst"))
                                   .withRename(OrganizerList::key(1), QStringLiteral("Middle"))
                                   .withMove(OrganizerList::key(0), "genre", QStringLiteral("genre:news"))
                                   .withMove(OrganizerList::key(0), "country", QStringLiteral("country:CL"))
                                   .withMove(OrganizerList::key(1), "genre", QStringLiteral("text:Mine"));
    const LiveEntryPtr entry = list.organize(edits)->entries().first();
    EXPECT_EQ(entry->key(), OrganizerList::key(2));
    EXPECT_EQ(entry->name, "Middle");
    EXPECT_EQ(entry->categoryKey(ChannelDimension::genre), "text:Mine");
    EXPECT_EQ(entry->categoryKey(ChannelDimension::country), "country:CL");
    EXPECT_EQ(entry->categoryKey(ChannelDimension::quality), "quality:uhd");
}

// Moves are kept apart from the entry's record; a copy (also one assigned over another entry)
// holds its own, and an entry without moves answers an empty list.
TEST(LiveOrganizer, CopiedEntriesKeepTheirMovesAndUnmovedOnesHaveNone)
{
    OrganizerList list;
    list.add({{}, "moved", organizerQuality(ChannelQuality::hd)});
    list.add({{}, "kept", organizerQuality(ChannelQuality::hd)});
    const ChannelEdits edits =
        ChannelEdits().withMove(OrganizerList::key(0), "genre", QStringLiteral("text:Mine"));
    const LiveOrganizationPtr organization = list.organize(edits);
    const LiveEntryPtr moved = organization->entryForKey(OrganizerList::key(0));
    const LiveEntryPtr kept = organization->entryForKey(OrganizerList::key(1));
    ASSERT_TRUE(moved && kept);
    using Moves = QList<std::pair<QString, QString>>;
    EXPECT_EQ(moved->moves.list(), Moves({{"genre", "text:Mine"}}));
    EXPECT_TRUE(kept->moves.isEmpty());
    EXPECT_TRUE(kept->moves.begin() == kept->moves.end());

    LiveEntry copy = *moved;
    EXPECT_EQ(copy.moves.list(), moved->moves.list());
    EXPECT_EQ(copy.categoryKey(ChannelDimension::genre), "text:Mine");
    // Assigning an unmoved entry has to drop the moves the target already held; otherwise the copy
    // would stay under "text:Mine".
    copy = *kept;
    EXPECT_TRUE(copy.moves.isEmpty());
    EXPECT_EQ(copy.categoryKey(ChannelDimension::genre), kept->categoryKey(ChannelDimension::genre));
    LiveEntry assigned = *kept;
    assigned = *moved;
    EXPECT_EQ(assigned.categoryKey(ChannelDimension::genre), "text:Mine");
    EXPECT_EQ(moved->moves.size(), 1);
}

// The x copies are at 0 to 2, a repeat of URL 0 at 3, lone and its twin at 4 and 5, and y at 6.
// Hiding key 0 hides the whole x entry. Splitting the key that 4 and 5 share keeps them from
// joining by name, so the text is "4 5 6 | 1+2+0+3".
TEST(LiveOrganizer, LookupsFindHiddenEntriesAndOtherCopiesBestFirst)
{
    OrganizerList list;
    list.add({{}, "x", organizerQuality(ChannelQuality::sd)});
    list.add({{}, "x", organizerQuality(ChannelQuality::fhd)});
    list.add({{}, "x", organizerQuality(ChannelQuality::hd)});
    const int again = list.addSameUrlAs(0);
    const int lone = list.add({{}, "lone"});
    const int twin = list.addSameUrlAs(lone);
    list.add({{}, "y"});
    const LiveOrganizationPtr organization =
        list.organize(ChannelEdits()
                          .withHidden(OrganizerList::key(0), true)
                          .withSeparated(OrganizerList::key(lone), {OrganizerList::key(lone)}, std::nullopt));
    EXPECT_EQ(list.layout(*organization), QStringLiteral("%1 %2 6 | 1+2+0+3").arg(lone).arg(twin));

    const LiveEntryPtr hidden = organization->entryOf(*list.channel(0));
    ASSERT_TRUE(hidden);
    EXPECT_TRUE(hidden->hidden);
    // Asked for channel 3, the answer leaves out channel 0 too, since it has the same URL and is
    // no real alternative. The rest come best first, FHD before HD.
    const QList<ChannelPtr> others = organization->alternativesOf(*list.channel(again));
    EXPECT_EQ(others, (QList<ChannelPtr>{list.channel(1), list.channel(2)}));
    ChannelFields stranger;
    stranger.url = QStringLiteral("http://elsewhere.test/live/u/p/1.ts");
    EXPECT_TRUE(organization->alternativesOf(*Channel::create(stranger)).isEmpty());
    EXPECT_FALSE(organization->entryOf(*Channel::create(stranger)));
    // One URL in two unjoined entries: the later entry holds the key.
    EXPECT_EQ(organization->entryOf(*list.channel(lone))->position, twin);
}

TEST(LiveOrganizer, AnEmptyListHasNoEntriesAndNoCategories)
{
    const LiveOrganizationPtr organization = OrganizerList().organize();
    EXPECT_TRUE(organization->entries().isEmpty());
    EXPECT_TRUE(organization->hiddenEntries().isEmpty());
    EXPECT_TRUE(organization->keyCount() == 0);
    EXPECT_TRUE(organization->categories(ChannelDimension::genre).isEmpty());
    OrganizerList one;
    one.add({{}, "x"});
    // One channel but no profile: the mismatch is refused with an exception instead of being
    // organized with defaults.
    EXPECT_THROW(organizeLive({one.channel(0)}, {}, {}, {}, ChannelProfileList()), std::invalid_argument);
}

TEST(LiveOrganizer, GenreCategoriesComeInTheSystemOrderThenNamedThenAdultThenOther)
{
    OrganizerList list;
    ChannelEdits edits;
    // Added first, yet its category has to come last, so list order alone cannot give the expected
    // result.
    const int other = list.add({{}, "o"});
    list.add({{}, "adult", [](auto& f) { f.adult = true; }});
    // Adds the system genres from last to first, the reverse of the expected order. The group keys
    // g0, g1 and so on keep them in separate entries.
    for (int genre = indexOf(ChannelGenre::lifestyle); genre >= 0; --genre)
        list.add({{}, QStringLiteral("g%1").arg(genre), [genre](auto& f) { f.genre = ChannelGenre(genre); }});
    const int named = list.add({{}, "n1"});
    const int namedToo = list.add({{}, "n2"});
    // Zeta is added before Alpha, so the expected order shows that named categories sort by name.
    edits = edits.withMove(OrganizerList::key(named), "genre", QStringLiteral("text:Zeta"))
                .withMove(OrganizerList::key(namedToo), "genre", QStringLiteral("text:Alpha"));
    const LiveOrganizationPtr organization = list.organize(edits);
    EXPECT_EQ(organizerCategoryKeys(*organization, ChannelDimension::genre),
              (QStringList{"genre:sports", "genre:news", "genre:kids", "genre:movies", "genre:series",
                           "genre:music", "genre:documentary", "genre:entertainment", "genre:religious",
                           "genre:culture", "genre:lifestyle", "text:Alpha", "text:Zeta", "genre:adult",
                           "genre:other"}));
    EXPECT_EQ(organization->categories(ChannelDimension::genre).last().entries.first()->position, other);
}

// ES leads as the device country and US follows, though each category holds just one entry. Then
// size decides: IT has three, DE and FR two each, and DE comes first although FR is earlier in the
// list.
TEST(LiveOrganizer, CountryCategoriesComeDeviceUsThenFullerThenNamedAdultAndNone)
{
    OrganizerList list;
    int distinct = 0;
    // The counter gives each channel its own group key, so none of them join and nine entries
    // result.
    for (const char* country : {"FR", "US", "DE", "IT", "FR", "ES", "IT", "DE", "IT"})
        list.add({{}, QStringLiteral("c%1").arg(++distinct), organizerCountry(country)});
    list.add({{}, "nowhere"});
    list.add({{}, "adult", [](auto& f) { f.adult = true; }});
    // Its own country is US, but the move takes it out of that category and into a named one.
    const int named = list.add({{}, "named", organizerCountry("US")});
    const ChannelEdits edits =
        ChannelEdits().withMove(OrganizerList::key(named), "country", QStringLiteral("text:Mine"));
    EXPECT_EQ(organizerCategoryKeys(*list.organize(edits, QStringLiteral("ES")), ChannelDimension::country),
              (QStringList{"country:ES", "country:US", "country:IT", "country:DE", "country:FR", "text:Mine",
                           "genre:adult", "none:country"}));
}
