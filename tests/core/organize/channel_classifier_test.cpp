/*
 * Checks how a channel's name, group, tvg id, country and language texts become a profile with
 * genre, quality, type, region, flags, a display name and a grouping key. Table rows go through
 * textsOf into the classifier, and the result is compared with a profile that expectedProfile
 * builds. The classifier remembers what it learnt from group titles and bracketed texts, so other
 * tests fill those caches and compare the answers with earlier or freshly computed ones. The rest
 * cover tag precedence, classifying a whole list and ill-formed UTF-16.
 */
#include <gtest/gtest.h>

#include "core/organize/channel_classifier.h"

namespace {

// Filled by position, so a row stops at the last member that differs from the defaults. Reordering
// the members would silently change the meaning of the rows. A null language, country or region
// means that none is expected.
struct Expected {
    const char* cleanName;
    const char* groupKey;
    ChannelGenre genre = ChannelGenre::other;
    ChannelQuality quality = ChannelQuality::unknown;
    ChannelType type = ChannelType::regular;
    const char* language = nullptr;
    const char* country = nullptr;
    const char* region = nullptr;
    bool adult = false;
    bool backup = false;
};

// Also filled by position. A null member reaches the classifier as an absent text, which is
// distinct from an empty one.
struct Case {
    const char* name;
    const char* group = nullptr;
    const char* tvgId = nullptr;
    const char* country = nullptr;
    const char* language = nullptr;
};

std::optional<QString> optionalText(const char* text)
{
    return text ? std::optional<QString>(QString::fromUtf8(text)) : std::nullopt;
}

ChannelTexts textsOf(const Case& c)
{
    return ChannelTexts{QString::fromUtf8(c.name), optionalText(c.group), optionalText(c.tvgId),
                        optionalText(c.country), optionalText(c.language)};
}

ChannelProfile expectedProfile(const Expected& e)
{
    ChannelProfile::Fields fields;
    fields.genre = e.genre;
    fields.quality = e.quality;
    fields.type = e.type;
    fields.language = e.language ? QLatin1StringView(e.language) : QLatin1StringView();
    fields.country = e.country ? QLatin1StringView(e.country) : QLatin1StringView();
    // Declared outside the condition because the view stored in the fields points into it, and it
    // has to live until the profile is constructed on return.
    const QString region = QString::fromUtf8(e.region);
    if (e.region) fields.region = QStringView(region);
    fields.adult = e.adult;
    fields.backup = e.backup;
    fields.cleanName = QString::fromUtf8(e.cleanName);
    fields.groupKey = QString::fromUtf8(e.groupKey);
    return ChannelProfile(fields);
}

using G = ChannelGenre;
using Q = ChannelQuality;
using T = ChannelType;

} // namespace

// The rows fix several precedence rules. A brand gives way to the group, so "CNN" in "Deportes" is
// sports, but a genre word in the name wins, so "CNN News" there stays news. The same word can
// count differently inside brackets: "(FULL HD)" is hd while a bare "FULL HD" is fhd, and
// "[Reserva]" marks a backup while a bare "Reserva" stays part of the name.
TEST(ChannelClassifier, ClassifiesTheKnownNameForms)
{
    // A region stays in the clean name but leaves the grouping key, so "Canal 5 (Pacific)" has the
    // key "canal5" and groups with other feeds of that channel. "(+2)" is a time shift, whereas
    // "(+18)" marks adult content and stays in the key. In "MX | LAT | ES | UK | Canal" the first
    // three tags are removed and "UK" remains in the name. A name that is nothing but a tag, such
    // as "ES:", keeps its text and still yields the country.
    const struct {
        Case input;
        Expected profile;
    } cases[] = {
        {{"ES: Canal 7 HD"}, {"Canal 7", "canal7", G::other, Q::hd, T::regular, "es", "ES"}},
        {{"MX | LAT | ES | UK | Canal"},
         {"UK | Canal", "ukcanal", G::other, Q::unknown, T::regular, "es", "MX"}},
        {{"[MX] [LAT] [HD] Canal"}, {"Canal", "canal", G::other, Q::hd, T::regular, "es", "MX"}},
        {{"ESPN 2 [ES HD]"}, {"ESPN 2", "espn2", G::sports, Q::hd, T::regular, "es", "ES"}},
        {{"[MX] Canal 5 (Pacific)"},
         {"Canal 5 (Pacific)", "canal5", G::other, Q::unknown, T::regular, "es", "MX", "pacific"}},
        {{"HBO +1"}, {"HBO +1", "hbo", G::movies, Q::unknown, T::regular, nullptr, nullptr, "+1"}},
        {{"Canal 5 -18"}, {"Canal 5 -18", "canal518"}},
        {{"Canal 9 (+18)"},
         {"Canal 9 (+18)", "canal9+18", G::adult, Q::unknown, T::regular, nullptr, nullptr, nullptr, true}},
        {{"Canal 9 (+2)"},
         {"Canal 9 (+2)", "canal9", G::other, Q::unknown, T::regular, nullptr, nullptr, "+2"}},
        {{"Canal 9 [+2h]"},
         {"Canal 9 [+2h]", "canal9", G::other, Q::unknown, T::regular, nullptr, nullptr, "+2"}},
        {{"Canal Sur Este"},
         {"Canal Sur Este", "canalsur", G::other, Q::unknown, T::regular, nullptr, nullptr, "east"}},
        {{"Canal 4 Mexico City"},
         {"Canal 4 Mexico City", "canal4", G::other, Q::unknown, T::regular, nullptr, nullptr, "cdmx"}},
        {{"Canal 7 [Backup]"},
         {"Canal 7", "canal7", G::other, Q::unknown, T::regular, nullptr, nullptr, nullptr, false, true}},
        {{"Canal 7 [Reserva]"},
         {"Canal 7", "canal7", G::other, Q::unknown, T::regular, nullptr, nullptr, nullptr, false, true}},
        {{"Canal 7 (Mirror)"},
         {"Canal 7", "canal7", G::other, Q::unknown, T::regular, nullptr, nullptr, nullptr, false, true}},
        {{"Canal 7 Reserva"}, {"Canal 7 Reserva", "canal7reserva"}},
        {{"Canal 7 (FULL HD)"}, {"Canal 7", "canal7", G::other, Q::hd}},
        {{"Canal 7 FULL HD"}, {"Canal 7", "canal7", G::other, Q::fhd}},
        {{"Canal 7 HEVC SD"}, {"Canal 7", "canal7", G::other, Q::unknown}},
        {{"Los 80s 24/7"}, {"Los 80s", "los80s", G::other, Q::unknown, T::always247}},
        {{"Canal 7 (Non Stop)"}, {"Canal 7", "canal7", G::other, Q::unknown, T::always247}},
        {{"Event 12: UFC"}, {"Event 12: UFC", "event12ufc", G::sports, Q::unknown, T::ppv}},
        {{"Evento 3"}, {"Evento 3", "evento3", G::other, Q::unknown, T::ppv}},
        {{"PPV1"}, {"PPV1", "ppv1", G::other, Q::unknown, T::ppv}},
        {{"[PPV] Boxing"}, {"Boxing", "boxing", G::sports}},
        {{"Radio Uno"}, {"Radio Uno", "radiouno", G::music, Q::unknown, T::radio}},
        {{"Canal", "RADIO FM"}, {"Canal", "canal", G::music, Q::unknown, T::radio}},
        {{"XXX Hot"},
         {"XXX Hot", "xxxhot", G::adult, Q::unknown, T::regular, nullptr, nullptr, nullptr, true}},
        {{"Canal +18 Hot"},
         {"Canal +18 Hot", "canal+18hot", G::adult, Q::unknown, T::regular, nullptr, nullptr, nullptr, true}},
        {{"Adult Swim", "Adult Swim"}, {"Adult Swim", "adultswim"}},
        {{"CNN", nullptr, "cnn.us"}, {"CNN", "cnn", G::news, Q::unknown, T::regular, "en", "US"}},
        {{"CNN", nullptr, nullptr, "Estados Unidos"}, {"CNN", "cnn", G::news}},
        {{"CNN", nullptr, nullptr, "uk"}, {"CNN", "cnn", G::news, Q::unknown, T::regular, "en", "GB"}},
        {{"Canal", nullptr, nullptr, "AR"}, {"Canal", "canal", G::other, Q::unknown, T::regular, "es", "AR"}},
        {{"Canal", nullptr, nullptr, nullptr, "es-MX"},
         {"Canal", "canal", G::other, Q::unknown, T::regular, "es"}},
        {{"Canal", nullptr, nullptr, nullptr, "Español"},
         {"Canal", "canal", G::other, Q::unknown, T::regular, "es"}},
        {{"Canal", nullptr, nullptr, nullptr, "latam"}, {"Canal", "canal"}},
        {{"AR: Canal Uno"}, {"Canal Uno", "canaluno", G::other, Q::unknown, T::regular, "ar"}},
        {{"CNN", "Deportes"}, {"CNN", "cnn", G::sports}},
        {{"CNN News", "Deportes"}, {"CNN News", "cnnnews", G::news}},
        {{"ESPN", "Noticias"}, {"ESPN", "espn", G::news}},
        {{"Canal", "News Sports"}, {"Canal", "canal", G::sports}},
        {{"Showtime"}, {"Showtime", "showtime", G::movies}},
        {{"Canal", "Mexico y Estados Unidos"},
         {"Canal", "canal", G::other, Q::unknown, T::regular, "es", "MX"}},
        {{"Canal", "Noticias España"}, {"Canal", "canal", G::news, Q::unknown, T::regular, "es", "ES"}},
        {{"ES:"}, {"ES:", "es", G::other, Q::unknown, T::regular, "es", "ES"}},
        // Beyond the known forms: blanks of every kind, other scripts, empty names.
        {{""}, {"", ""}},
        {{" \u00A0\uFEFF "}, {"", ""}},
        {{"\uFEFFTR:\u2003TRT İzmir\u00A0HD"},
         {"TRT İzmir", "trtizmir", G::other, Q::hd, T::regular, "tr", "TR"}},
        {{"الجزيرة الاخبارية", "AR | الأخبار"},
         {"الجزيرة الاخبارية", "الجزيرةالاخبارية", G::news, Q::unknown, T::regular, "ar"}},
        {{"Первый канал HD", "RU | ЭФИРНЫЕ"},
         {"Первый канал", "первыйканал", G::other, Q::hd, T::regular, "ru", "RU"}},
        {{"Canal 𝔸😀 4K"}, {"Canal 𝔸😀", "canal𝔸", G::other, Q::uhd}},
    };
    // One classifier serves all the rows, so anything it remembers from one row must not alter a
    // later one.
    ChannelClassifier classifier;
    for (const auto& c : cases) {
        const ChannelProfile profile = classifier.classify(textsOf(c.input));
        // Whole profiles are compared, so members a row leaves out are checked against their
        // defaults too.
        EXPECT_EQ(profile, expectedProfile(c.profile))
            << c.input.name << " → " << profile.diagnosticText().toStdString();
    }
}

// Each kind of tag is settled separately: "[MX] [US] Canal" takes its country from MX, and the
// language es goes with it.
TEST(ChannelClassifier, FirstTagOfEachKindWins)
{
    const struct {
        const char* name;
        const char* language;
        const char* country;
    } cases[] = {
        {"[MX] [US] Canal", "es", "MX"},      // the second country tag is consumed but not used
        {"[LAT] [ENG] Canal", "es", nullptr}, // likewise for languages
        {"Canal [US] [MX]", "en", "US"},      // flag segments, left to right
        {"US: Canal [MX HD]", "en", "US"},    // leading tags before segments
        {"es: Canal", "es", "ES"},            // two-letter codes are countries first
        {"AR: Canal", "ar", nullptr},         // except "ar", Arabic
        {"[ar] Canal", "ar", nullptr},
    };
    ChannelClassifier classifier;
    for (const auto& c : cases) {
        const ChannelProfile profile =
            classifier.classify(ChannelTexts{QString::fromUtf8(c.name), {}, {}, {}, {}});
        EXPECT_EQ(profile.languageCode(), QLatin1StringView(c.language)) << c.name;
        // A profile without a country returns an empty code, so the null in the table is compared
        // as an empty view.
        EXPECT_EQ(profile.countryCode(), c.country ? QLatin1StringView(c.country) : QLatin1StringView())
            << c.name;
        // Tags that lose are still cut from the name, so the clean name is "Canal" in every row.
        EXPECT_EQ(profile.cleanName(), QStringLiteral("Canal")) << c.name;
    }
}

TEST(ChannelClassifier, GroupCacheHoldsFiveThousandTitles)
{
    // The group number makes each title distinct, so the cache count can be predicted exactly. The
    // channel names repeat every seven groups and do not affect that count.
    const auto channelIn = [](int group) {
        return ChannelTexts{QStringLiteral("Canal %1 HD").arg(group % 7),
                            QStringLiteral("MX | Deportes %1").arg(group),
                            {},
                            {},
                            {}};
    };
    ChannelClassifier classifier;
    QList<ChannelProfile> first;
    for (int group = 0; group < ChannelClassifier::maxCachedGroups; ++group)
        first.append(classifier.classify(channelIn(group)));
    // Filling the cache exactly to its limit must not empty it yet.
    EXPECT_EQ(classifier.cachedGroupCount(), ChannelClassifier::maxCachedGroups);
    // Titles seen before come from the cache; the 5001st title empties it.
    classifier.classify(channelIn(17));
    EXPECT_EQ(classifier.cachedGroupCount(), ChannelClassifier::maxCachedGroups);
    classifier.classify(channelIn(ChannelClassifier::maxCachedGroups));
    // The cache is emptied before the new title is stored, which leaves that one title and not
    // zero.
    EXPECT_EQ(classifier.cachedGroupCount(), 1);
    // Classified again, the titles give the same profiles.
    for (int group = 0; group < ChannelClassifier::maxCachedGroups; group += 499)
        EXPECT_EQ(classifier.classify(channelIn(group)), first[group]);
    // Equal results before and after could both be wrong, so one profile is also checked against
    // known values: "MX | Deportes 3" gives sports and MX.
    EXPECT_EQ(first[3].genre(), ChannelGenre::sports);
    EXPECT_EQ(first[3].countryCode(), QLatin1StringView("MX"));
}

TEST(ChannelClassifier, BracketTextsLearntOnceGiveTheSameProfiles)
{
    // What a bracketed text means is kept per classifier; more distinct texts than it keeps
    // empty the cache, and nothing a name says changes with it.
    const QStringList known = {QStringLiteral("ESPN (HD) [Backup]"), QStringLiteral("Canal 5 (East)"),
                               QStringLiteral("HBO (+1)"), QStringLiteral("Cine (Estreno) [MX]")};
    const auto texts = [](const QString& name) { return ChannelTexts{name, {}, {}, {}, {}}; };
    ChannelClassifier classifier;
    // The four known names return at the start of every block of 500, at 0 to 3, then 500 to 503
    // and so on, with new bracketed texts in between. They are therefore classified again after
    // the cache has changed a great deal.
    for (int i = 0; i <= ChannelClassifier::maxCachedSegments + 10; ++i) {
        const QString name = i % 500 < 4 ? known[i % 500] : QStringLiteral("Canal (Sala %1)").arg(i);
        // A new classifier has nothing cached, so its answer is the reference for the long-lived
        // one.
        ChannelClassifier fresh;
        ASSERT_EQ(classifier.classify(texts(name)), fresh.classify(texts(name))) << name.toStdString();
    }
    // The loop only proves that two classifiers agree. These checks pin the actual values once the
    // loop has run.
    const ChannelProfile espn = classifier.classify(texts(known[0]));
    EXPECT_EQ(espn.cleanName(), QStringLiteral("ESPN"));
    EXPECT_TRUE(espn.backup());
    EXPECT_EQ(espn.quality(), ChannelQuality::hd);
    EXPECT_EQ(classifier.classify(texts(known[1])).region(), QStringLiteral("east"));
}

// Runs channels through classifyChannels and expects the same profiles as classifying each channel
// alone.
TEST(ChannelClassifier, ClassifiesAWholeList)
{
    ChannelFields fields;
    fields.name = QStringLiteral("ESPN 2 HD");
    fields.group = QStringLiteral("MX | Deportes");
    fields.tvgId = QStringLiteral("espn2.mx");
    fields.url = QStringLiteral("http://127.0.0.1/1.ts");
    const ChannelPtr espn = Channel::create(fields);
    fields.name = QStringLiteral("CNN");
    // The fields object is reused for the second channel, so the group has to be cleared or CNN
    // would also carry "MX | Deportes". The URL is left over from the first channel.
    fields.group = std::nullopt;
    fields.tvgId = QStringLiteral("cnn.us");
    const ChannelPtr cnn = Channel::create(fields);
    // The same channel is passed twice on purpose: a duplicate keeps its own position and is not
    // merged, so three channels give three profiles.
    const ChannelProfileList profiles = classifyChannels({espn, cnn, espn});
    // Stops the test here on a wrong size, because the lines below index up to 2.
    ASSERT_EQ(profiles.size(), 3);
    ChannelClassifier classifier;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(profiles.at(i), classifier.classify(*QList<ChannelPtr>{espn, cnn, espn}[i]));
    EXPECT_EQ(profiles.at(0).genre(), ChannelGenre::sports);
    EXPECT_EQ(profiles.at(0).quality(), ChannelQuality::hd);
    EXPECT_EQ(profiles.at(0).countryCode(), QLatin1StringView("MX"));
    // The list also gives the clean name and the grouping key directly by index. Index 2 is the
    // repeated ESPN entry, so its key must be as complete as that of the first.
    EXPECT_EQ(profiles.cleanName(0), QStringLiteral("ESPN 2"));
    EXPECT_EQ(profiles.groupKey(2), QStringLiteral("espn2"));
    EXPECT_EQ(profiles.at(1).countryCode(), QLatin1StringView("US"));
    EXPECT_EQ(profiles.at(1).languageCode(), QLatin1StringView("en"));
}

// A high surrogate followed by a space and a low one at the very end both lack their partner.
TEST(ChannelClassifier, LoneSurrogateIsNoLetter)
{
    // Ill-formed UTF-16 never comes out of a playlist's decoder, but nothing may break on it.
    const QString name =
        QStringLiteral("MX: Canal") + QChar(0xD820) + QStringLiteral(" 5 HD") + QChar(0xDC00);
    ChannelClassifier classifier;
    const ChannelProfile profile = classifier.classify(ChannelTexts{name, {}, {}, {}, {}});
    // Neither surrogate reaches the key. The one directly after "HD" acts as a word boundary, so
    // the quality is still recognised.
    EXPECT_EQ(profile.groupKey(), QStringLiteral("canal5"));
    EXPECT_EQ(profile.quality(), ChannelQuality::hd);
    EXPECT_EQ(profile.countryCode(), QLatin1StringView("MX"));
}
