#include <gtest/gtest.h>

#include "core/organize/text_normalize.h"

TEST(TextNormalize, FoldsText)
{
    const struct {
        const char* text;
        const char* folded;
    } cases[] = {
        {"İSTANBUL", "istanbul"}, // U+0307 from lowering "İ" goes
        {"Straße", "strasse"},
        {"Fútbol", "futbol"},
        {"الأخبار", "الاخبار"},
        {"قرآن إسلام", "قران اسلام"},
        {"Ærø", "æro"}, // ø folds, æ is not in the table
        {"ŁÓDŹ ŞIŞLI Ğ ČEŘ", "lodz sisli g cer"},
        {"DIYARBAKIR ı", "diyarbakir i"},
        {"CANAL+ 24/7", "canal+ 24/7"},
        {"", ""},
        // Outside the Basic Multilingual Plane, and combining marks other than U+0307, stay.
        {"Ñ𝔸😀x", "n𝔸😀x"},
        {"e\u0301 o\u0308 i\u0307", "e\u0301 o\u0308 i"},
        {"ΣΟΦΟΣ", "σοφος"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(foldText(QString::fromUtf8(c.text)), QString::fromUtf8(c.folded)) << c.text;
}

TEST(TextNormalize, SplitsWords)
{
    const struct {
        const char* text;
        QStringList words;
    } cases[] = {
        {"canal+ 24/7 hd", {"canal+", "24", "7", "hd"}},
        {"a&e", {"a", "e"}},
        {"", {}},
        {" -- ", {}},
        {"+18 y 18+", {"+18", "y", "18+"}},
        {"\u00A0noticias\u2003\uFEFFhoy\u3000", {"noticias", "hoy"}},
        // Letters and numbers of every script; a surrogate pair is one character, a letter
        // outside the Basic Multilingual Plane joins a word, a symbol there separates.
        {"الأخبار مباشر", {"الأخبار", "مباشر"}},
        {"новости-24", {"новости", "24"}},
        {"x𝔸y😀z", {"x𝔸y", "z"}},
        {"٣ ½ Ⅻ", {"٣", "½", "Ⅻ"}},
        {"e\u0301te", {"e", "te"}}, // a combining mark is neither letter nor number
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        QStringList words;
        for (const QStringView word : wordsOf(text))
            words.append(word.toString());
        EXPECT_EQ(words, c.words) << c.text;
    }
    // A lone surrogate is not a letter.
    const QString lone = QStringLiteral("ab") + QChar(0xD835) + QStringLiteral("cd");
    EXPECT_EQ(wordsOf(lone),
              (QList<QStringView>{QStringView(lone).sliced(0, 2), QStringView(lone).sliced(3, 2)}));
}
