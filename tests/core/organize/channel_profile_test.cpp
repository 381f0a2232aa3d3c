/*
 * Checks the channel profile value type: fields go into a ChannelProfile and come out as category
 * keys, a copy with another genre, a nine-item JSON list or an entry of a ChannelProfileList.
 * Several cases start from one shared set of ESPN fields and change a little of it, so an edit to
 * that set reaches the expected keys, the literal JSON and the list test alike. Enum indexes and
 * names are compared with literals because the JSON list holds the indexes and the category keys
 * hold the names.
 */
#include <gtest/gtest.h>

#include "core/organize/channel_profile.h"
#include "core/organize/channel_profile_list.h"

#include <QJsonDocument>

namespace {

// Type, adult flag and region stay at their defaults, and tests rely on that: in the list form the
// third item, 0, is the default type, the null is the region, and flags 2 mean backup without
// adult.
ChannelProfile::Fields espnFields()
{
    ChannelProfile::Fields fields;
    fields.genre = ChannelGenre::sports;
    fields.quality = ChannelQuality::fhd;
    fields.language = QLatin1StringView("es");
    fields.country = QLatin1StringView("MX");
    fields.backup = true;
    fields.cleanName = QStringLiteral("ESPN");
    fields.groupKey = QStringLiteral("espn");
    return fields;
}

// Text that does not parse gives an empty array, not an error, so a slip in a literal shows up
// only as an empty list.
QJsonArray listOf(const char* json)
{
    return QJsonDocument::fromJson(json).array();
}

} // namespace

TEST(ChannelProfile, EnumerationsKeepTheirStoredForms)
{
    // Lists store these indexes, so a value put into the middle of an enum would change the
    // meaning of lists already written.
    EXPECT_EQ(indexOf(ChannelGenre::lifestyle), 10);
    EXPECT_EQ(nameOf(ChannelGenre::documentary), QLatin1StringView("documentary"));
    // Quality index 3 is still inside its enum; type index 4 is one past the end and gives no
    // value instead of an invalid one.
    EXPECT_EQ(channelEnumAt<ChannelQuality>(3), ChannelQuality::unknown);
    EXPECT_EQ(channelEnumAt<ChannelType>(4), std::nullopt);
    // Names are matched in their exact case.
    EXPECT_EQ(channelEnumNamed<ChannelDimension>(u"region"), ChannelDimension::region);
    EXPECT_EQ(channelEnumNamed<ChannelDimension>(u"Region"), std::nullopt);
    EXPECT_EQ(diagnosticText(ChannelGenre::sports), QStringLiteral("ChannelGenre.sports"));
    // unknown is declared between hd and sd and ranks between them
    EXPECT_GT(rank(ChannelQuality::hd), rank(ChannelQuality::unknown));
    EXPECT_GT(rank(ChannelQuality::unknown), rank(ChannelQuality::sd));
    // Ranks do not follow the indexes: sd has index 4 yet ranks below unknown and hd, while 4 is
    // the rank of uhd. Compare qualities by rank.
    EXPECT_EQ(rank(ChannelQuality::uhd), 4);
}

TEST(ChannelProfile, CategoryKeysPerDimension)
{
    const ChannelProfile espn(espnFields());
    // The genre stays sports, so the genre:adult key expected below can only come from the flag.
    ChannelProfile::Fields adultFields = espnFields();
    adultFields.adult = true;
    adultFields.region = u"east";
    const ChannelProfile adult(adultFields);
    // Only the name is set, which shows two kinds of default: genre and quality still give a key,
    // while language, country and region give none.
    ChannelProfile::Fields bareFields;
    bareFields.cleanName = QStringLiteral("Canal");
    const ChannelProfile bare(bareFields);
    ChannelProfile::Fields shiftedFields = espnFields();
    shiftedFields.region = u"+1";
    const ChannelProfile shifted(shiftedFields);

    const struct {
        // Held by reference, so each profile in the table has to outlive it.
        const ChannelProfile& profile;
        ChannelDimension dimension;
        std::optional<QString> key;
    } cases[] = {
        {espn, ChannelDimension::genre, QStringLiteral("genre:sports")},
        {espn, ChannelDimension::language, QStringLiteral("language:es")},
        {espn, ChannelDimension::country, QStringLiteral("country:MX")},
        {espn, ChannelDimension::quality, QStringLiteral("quality:fhd")},
        {espn, ChannelDimension::type, QStringLiteral("type:regular")},
        {espn, ChannelDimension::region, std::nullopt},
        {shifted, ChannelDimension::region, QStringLiteral("region:+1")},
        {bare, ChannelDimension::genre, QStringLiteral("genre:other")},
        {bare, ChannelDimension::language, std::nullopt},
        {bare, ChannelDimension::country, std::nullopt},
        {bare, ChannelDimension::quality, QStringLiteral("quality:unknown")},
        {bare, ChannelDimension::region, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.profile.categoryKey(c.dimension), c.key) << c.profile.diagnosticText().toStdString();
    // The adult flag wins in every dimension, even where this profile has a value of its own:
    // asked for its country it answers genre:adult, not country:MX. Casting the index covers a
    // dimension added later too.
    for (int d = 0; d < channelEnumCount<ChannelDimension>; ++d)
        EXPECT_EQ(adult.categoryKey(ChannelDimension(d)), QStringLiteral("genre:adult"));
}

// withGenre returns a new profile and leaves the one it is called on alone; espn is used again at
// the end to show that its flag is still off.
TEST(ChannelProfile, WithGenreKeepsOrSetsTheAdultFlag)
{
    const ChannelProfile espn(espnFields());
    const ChannelProfile madeAdult = espn.withGenre(ChannelGenre::adult);
    EXPECT_TRUE(madeAdult.adult());
    EXPECT_EQ(madeAdult.genre(), ChannelGenre::adult);
    EXPECT_EQ(madeAdult.cleanName(), espn.cleanName());
    EXPECT_TRUE(madeAdult.backup());

    // The flag is only ever switched on here: adult sets it, and news afterwards replaces the
    // genre but leaves it set.
    const ChannelProfile news = madeAdult.withGenre(ChannelGenre::news);
    EXPECT_TRUE(news.adult());
    EXPECT_EQ(news.genre(), ChannelGenre::news);
    EXPECT_FALSE(espn.withGenre(ChannelGenre::news).adult());
}

// Goes through each mix of genre, quality, type and flags, 5 * 4 * 4 = 80 profiles per genre, and
// picks the texts by the counter n. For n = 7 that gives genre 0, quality 0, type 1, flags 3,
// language es (7 % 3 = 1), country GB (7 % 5 = 2) and region -12 (7 % 4 = 3).
TEST(ChannelProfile, ListFormRoundTripsEveryValue)
{
    const char16_t* const regions[] = {nullptr, u"east", u"+1", u"-12"};
    const char* const languages[] = {"", "es", "en"};
    const char* const countries[] = {"", "MX", "GB", "US", "AR"};
    int n = 0;
    for (int genre = 0; genre < channelGenreCount; ++genre) {
        for (int quality = 0; quality < channelEnumCount<ChannelQuality>; ++quality) {
            for (int type = 0; type < channelEnumCount<ChannelType>; ++type) {
                for (int flags = 0; flags < 4; ++flags, ++n) {
                    ChannelProfile::Fields fields;
                    fields.genre = ChannelGenre(genre);
                    fields.quality = ChannelQuality(quality);
                    fields.type = ChannelType(type);
                    // These are the bits of the last list item, 1 for adult and 2 for backup, so
                    // flags can be compared with item 8 as it is.
                    fields.adult = flags & 1;
                    fields.backup = flags & 2;
                    fields.language = QLatin1StringView(languages[n % 3]);
                    fields.country = QLatin1StringView(countries[n % 5]);
                    // The null entry leaves the region unset, so profiles without one make the
                    // round trip as well.
                    if (regions[n % 4]) fields.region = QStringView(regions[n % 4]);
                    // The emoji takes two UTF-16 units, so a length counted in characters would
                    // not bring the name back whole.
                    fields.cleanName = QStringLiteral("Canal %1 😀").arg(n);
                    fields.groupKey = QStringLiteral("canal%1").arg(n);
                    const ChannelProfile profile(fields);
                    const QJsonArray list = profile.toJson();
                    // Another length ends the test here, since the reads by position below would
                    // no longer mean anything.
                    ASSERT_EQ(list.size(), 9);
                    EXPECT_EQ(list.at(0).toInt(), genre);
                    EXPECT_EQ(list.at(1).toInt(), quality);
                    EXPECT_EQ(list.at(8).toInt(), flags);
                    EXPECT_EQ(ChannelProfile::fromJson(list), profile)
                        << profile.diagnosticText().toStdString();
                }
            }
        }
    }
}

TEST(ChannelProfile, ReadsTheListForm)
{
    const ChannelProfile espn =
        ChannelProfile::fromJson(listOf(R"([0, 1, 0, "ESPN", "espn", "es", "MX", null, 2])"));
    EXPECT_EQ(espn, ChannelProfile(espnFields()));
    // Written and read against the same literal: a writer and a reader that swapped two items in
    // the same way would pass the round trip but fail here.
    EXPECT_EQ(ChannelProfile(espnFields()).toJson(),
              listOf(R"([0, 1, 0, "ESPN", "espn", "es", "MX", null, 2])"));

    // Flags 3 set both; quality 4 is sd (an index, not a rank); other bits and extra items are
    // ignored.
    const ChannelProfile both =
        ChannelProfile::fromJson(listOf(R"([12, 4, 3, "Canal", "canal", null, null, "cdmx", 7, "more"])"));
    // The 7 is 4 + 2 + 1; bits 1 and 2 are read, and the 4 is dropped without an error.
    EXPECT_TRUE(both.adult());
    EXPECT_TRUE(both.backup());
    EXPECT_EQ(both.quality(), ChannelQuality::sd);
    EXPECT_EQ(both.type(), ChannelType::radio);
    EXPECT_EQ(both.region(), QStringLiteral("cdmx"));
    EXPECT_EQ(both.language(), std::nullopt);
    EXPECT_EQ(both.diagnosticText(),
              QStringLiteral("ChannelProfile(Canal, other, lang=null, country=null, sd, radio, region=cdmx, "
                             "adult, backup)"));
}

// Apart from the empty list, each literal is the valid ESPN list with one item changed or removed,
// so a refusal points at that item. A new row must be valid JSON, or it only repeats the empty
// case.
TEST(ChannelProfile, RefusesBrokenLists)
{
    for (const char* json : {
             R"([13, 1, 0, "ESPN", "espn", "es", "MX", null, 2])",     // genre outside
             R"([-1, 1, 0, "ESPN", "espn", "es", "MX", null, 2])",     // negative index
             R"([0, 5, 0, "ESPN", "espn", "es", "MX", null, 2])",      // quality outside
             R"([0, 1, 4, "ESPN", "espn", "es", "MX", null, 2])",      // type outside
             R"([0, 1, 0, 7, "espn", "es", "MX", null, 2])",           // a number as clean name
             R"([0, 1, 0, "ESPN", null, "es", "MX", null, 2])",        // no grouping key
             R"([0, 1, 0, "ESPN", "espn", "es", "MX", null])",         // 8 items
             R"(["1", 1, 0, "ESPN", "espn", "es", "MX", null, 2])",    // an index as text
             R"([0, 1.5, 0, "ESPN", "espn", "es", "MX", null, 2])",    // not an integer
             R"([0, 1, 0, "ESPN", "espn", "es", "MX", null, "2"])",    // flags as text
             R"([0, 1, 0, "ESPN", "espn", 3, "MX", null, 2])",         // a number as language
             R"([0, 1, 0, "ESPN", "espn", "es", "MX", false, 2])",     // a flag as region
             R"([0, 1, 0, "ESPN", "espn", "esp", "MX", null, 2])",     // not a two-letter code
             R"([0, 1, 0, "ESPN", "espn", "es", "\u00d1X", null, 2])", // not ASCII
             R"([])",
         }) {
        EXPECT_THROW(ChannelProfile::fromJson(listOf(json)), ChannelProfileError) << json;
    }
}

TEST(ChannelProfile, ListHoldsProfilesUnchanged)
{
    QList<ChannelProfile> profiles;
    ChannelProfile::Fields fields = espnFields();
    profiles.append(ChannelProfile(fields));
    fields.region = u"+1";
    fields.cleanName = QStringLiteral("ESPN +1");
    profiles.append(ChannelProfile(fields)); // same key as the one before
    // Empties the texts but keeps the country, so a profile with a zero-length name and key
    // follows two that have text.
    fields.region.reset();
    fields.cleanName.clear();
    fields.groupKey.clear();
    fields.language = QLatin1StringView();
    profiles.append(ChannelProfile(fields));
    const ChannelProfileList list(profiles);
    ASSERT_EQ(list.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(list.at(i), profiles[i]) << i;
    EXPECT_EQ(list.groupKey(1), QStringLiteral("espn"));
    EXPECT_EQ(list.cleanName(2), QString());
    EXPECT_EQ(list.at(1).region(), QStringLiteral("+1"));

    // A profile taken out of the list keeps its texts, ended like any text, after the list is gone.
    std::optional<ChannelProfile> kept;
    {
        // This list ends with the block while the profile taken from it lives on, so the texts of
        // that profile must keep their storage alive themselves.
        const ChannelProfileList gone(profiles);
        kept = gone.at(1);
    }
    EXPECT_EQ(*kept, profiles[1]);
    // Reads the place just past the last character, where an ordinary QString has a zero that
    // C-style readers of constData() count on.
    EXPECT_EQ(kept->cleanName().constData()[kept->cleanName().size()], QChar(0));
    EXPECT_EQ(kept->groupKey().constData()[kept->groupKey().size()], QChar(0));
    // Appending has to give the copy a buffer of its own; writing in place would change the kept
    // profile too.
    QString changed = kept->cleanName();
    changed.append(u'!');
    EXPECT_EQ(changed, QStringLiteral("ESPN +1!"));
    EXPECT_EQ(kept->cleanName(), QStringLiteral("ESPN +1"));
}
