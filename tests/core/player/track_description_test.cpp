/*
 * Covers how raw track data becomes what the user can be shown. Language values are first brought
 * to a short code through the alias table; describeTrack() then combines that code with the title,
 * channel count and position, and leaves out whatever would say the same thing twice.
 */
#include <gtest/gtest.h>

#include "core/player/track_description.h"

TEST(TrackLanguageTest, NormalizesValues)
{
    // Known languages lose their region, so "pt-BR" gives "pt", while unknown ones are only
    // lower-cased and kept whole, as "xx-yy" is. Blank and placeholder values give nothing.
    const struct {
        std::optional<QString> value;
        std::optional<QString> code;
    } rows[] = {
        {"Spanish", "es"}, {"es_AR", "es"},   {"pt-BR", "pt"},       {"SPA", "es"},
        {"Klingon", "klingon"}, {"xx-yy", "xx-yy"}, {"   ", std::nullopt}, {"und", std::nullopt},
        {" N/A ", std::nullopt}, {std::nullopt, std::nullopt}, {"zh_TW", "zh"}, {"nb", "no"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(normalizeLanguage(row.value), row.code) << row.value.value_or("none").toStdString();

    for (const LanguageAlias& entry : languageAliases()) {
        EXPECT_EQ(normalizeLanguage(entry.alias), entry.code) << entry.alias.toStdString();
        EXPECT_EQ(normalizeLanguage(entry.alias.toUpper()), entry.code) << entry.alias.toStdString();
    }
    // A fixed count, so adding or removing an alias means changing it here too.
    EXPECT_EQ(languageAliases().size(), 41 + 100);

    EXPECT_TRUE(sameLanguage(QStringLiteral("pt-BR"), QStringLiteral("por")));
    EXPECT_TRUE(sameLanguage(QStringLiteral("Klingon"), QStringLiteral("KLINGON")));
    // Two unknown languages are not the same language.
    EXPECT_FALSE(sameLanguage(std::nullopt, std::nullopt));
    EXPECT_FALSE(sameLanguage(QStringLiteral("n/a"), QStringLiteral("n/a")));
    EXPECT_EQ(knownLanguage(QStringLiteral("Klingon")), std::nullopt);
    EXPECT_EQ(knownLanguage(QStringLiteral("en-AU")), "en");
}

TEST(TrackLanguageTest, DescribesTracks)
{
    using L = ChannelLayout;
    // A title that repeats the language's name or code is dropped, and an unknown code such as
    // "qaa" serves as title when there is none. The layout is left out for two channels and where
    // the title already says "5.1".
    const struct {
        std::optional<QString> language;
        int position;
        std::optional<QString> title;
        std::optional<int> channels;
        TrackDescription expected;
    } rows[] = {
        {"spa", 1, "Spanish", {}, {"es", std::nullopt, std::nullopt, 1}},
        {"spa", 1, "Latino", {}, {"es", "Latino", std::nullopt, 1}},
        {std::nullopt, 2, std::nullopt, {}, {std::nullopt, std::nullopt, std::nullopt, 2}},
        {"qaa", 1, std::nullopt, {}, {std::nullopt, "qaa", std::nullopt, 1}},
        {"und", 1, std::nullopt, {}, {std::nullopt, std::nullopt, std::nullopt, 1}},
        {"eng", 1, "English 5.1", 6, {"en", "English 5.1", std::nullopt, 1}},
        {"eng", 1, "Commentary", 6, {"en", "Commentary", L::surround51, 1}},
        {"eng", 3, "  eng ", 2, {"en", std::nullopt, std::nullopt, 3}},
        {"fre", 1, std::nullopt, 1, {"fr", std::nullopt, L::mono, 1}},
        {"xx", 1, " Director ", 8, {std::nullopt, "Director", L::surround71, 1}},
    };
    for (const auto& row : rows) {
        const TrackDescription description = describeTrack(row.language, row.position, row.title, row.channels);
        EXPECT_EQ(description, row.expected) << description.toString().toStdString();
    }
}
