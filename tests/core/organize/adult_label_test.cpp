#include <gtest/gtest.h>

#include "core/organize/adult_label.h"

TEST(AdultLabel, NamesAdultContent)
{
    for (const char* label : {"Adultos",
                              "Canales +18",
                              "18 +",
                              "+ 18",
                              "18+",
                              "Mayores de 18",
                              "mayores \t de  18",
                              "Erótico",
                              "Pornô",
                              "Playboy TV",
                              "Sex and the City",
                              "XXX",
                              " XXX Adultos ",
                              "VIP | XXX",
                              "hentai",
                              "SEXY",
                              "sexo",
                              "ADULTS_ONLY",
                              "[+18]",
                              "Canal-adulto",
                              "18\u00A0+",
                              "\uFEFFXXX\u2003"}) {
        EXPECT_TRUE(isAdultLabel(QString::fromUtf8(label))) << label;
    }
}

TEST(AdultLabel, LeavesOtherLabelsAlone)
{
    for (const char* label : {"ADULT SWIM",
                              "Adult Swim Latino",
                              "adult swim 18+",
                              "Sexta",
                              "Essex",
                              "Sussex",
                              "Unisex",
                              "Sexto sentido",
                              "xxxl",
                              "1080p",
                              "+180",
                              "118+",
                              "+18a",
                              "mayores de 180",
                              "mayoresde 18",
                              "Erotik" /* the word list has "erotic" only */,
                              "Deportes",
                              "",
                              "   ",
                              "\u00A0\uFEFF"}) {
        EXPECT_FALSE(isAdultLabel(QString::fromUtf8(label))) << label;
    }
}

TEST(AdultLabel, AbsentAndFoldedForms)
{
    EXPECT_FALSE(isAdultLabel(std::optional<QString>()));
    EXPECT_TRUE(isAdultLabel(std::optional<QString>(QStringLiteral("Adultos"))));
    // Only the listed accents fold: "ø" stays, so "pørn" is no "porn"; a capital with an accent
    // is lower-cased first and then folded.
    EXPECT_FALSE(isAdultLabel(QStringLiteral("Pørn")));
    EXPECT_TRUE(isAdultLabel(QStringLiteral("ERÓTICA")));
    // Boundaries are ASCII letters and digits only: an accented neighbour is a boundary after
    // folding only when it does not fold to a-z.
    EXPECT_TRUE(isAdultLabel(QStringLiteral("ßsex")));
    EXPECT_FALSE(isAdultLabel(QStringLiteral("ésex")));
}

TEST(AdultLabel, OtherScriptsAndMarks)
{
    // A character outside the Basic Multilingual Plane is a boundary; a combining mark is not
    // folded away, and is a boundary too (it is not a-z or 0-9).
    EXPECT_TRUE(isAdultLabel(QStringLiteral("😀XXX😀")));
    EXPECT_TRUE(isAdultLabel(QStringLiteral("porn\u0301o")));
    EXPECT_FALSE(isAdultLabel(QStringLiteral("se\u0301xo")));
    EXPECT_FALSE(isAdultLabel(QStringLiteral("𝔸dult")));
}
