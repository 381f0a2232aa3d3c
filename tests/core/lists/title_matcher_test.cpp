#include <gtest/gtest.h>

#include "core/lists/title_matcher.h"
#include "core/models/text_rules.h"

#include <random>

// The matcher lowers titles without allocating; whatever the characters, it must say what
// lowering the whole title and looking for the query says.
TEST(TitleMatcher, AgreesWithLoweringTheWholeTitle)
{
    // ASCII runs longer than eight units, Latin, Greek, Cyrillic and Arabic letters, the Kelvin
    // sign (lowers to "k"), U+0130 (lowers to two units), a surrogate pair (lowers to another
    // pair) and a lone surrogate.
    const QString alphabet =
        QString::fromUtf8("aAkK sS1 İiÉé\u212AΣσςДдقZz-") + QChar(0xD801) + QChar(0xDC00) + QChar(0xDC00);
    std::mt19937 random(11);
    auto below = [&](int n) { return int(random() % unsigned(n)); };
    auto text = [&](int maxLength) {
        QString s;
        for (int n = below(maxLength + 1); n > 0; --n)
            s += below(4) == 0 ? QStringLiteral("NEWS sport ")
                               : QString(alphabet[below(int(alphabet.size()))]);
        return s;
    };
    for (int round = 0; round < 3000; ++round) {
        const QString title = text(30);
        const QString query = lowerCased(text(3));
        TitleMatcher matcher(query);
        ASSERT_EQ(matcher.matches(title), lowerCased(title).contains(query))
            << "title '" << title.toStdString() << "' query '" << query.toStdString() << "'";
    }
}

// The table of single-unit lowerings, made from the units that change when lowered, is what
// lowering each unit on its own gives.
TEST(TitleMatcher, LoweringTableAgreesWithLoweringEachUnit)
{
    const char16_t* table = search_detail::loweringUnits();
    for (char32_t c = 0; c < 0x10000; ++c) {
        const char16_t unit = char16_t(c);
        char16_t expected = search_detail::kNotOneUnit;
        if ((unit < 0xD800 || unit > 0xDFFF) && unit != 0x03A3) {
            const QString lowered = lowerCased(QStringView(&unit, 1));
            if (lowered.size() == 1 && !lowered[0].isSurrogate()) expected = lowered[0].unicode();
        }
        ASSERT_EQ(table[c], expected) << "unit " << unsigned(c);
    }
}

TEST(TitleMatcher, KnownCases)
{
    struct Case {
        const char* title;
        const char* query;
        bool matches;
    };
    const Case cases[] = {
        {"BBC News HD International", "news hd", true},
        {"BBC NEWS", "", true},
        {"bbc", "bbc news", false},
        {"\u212Aids TV", "kids", true},         // Kelvin sign
        {"Make it \u212Aids", "e it k", true},  // ... and past the first eight units
        {"MA\u212AE IT NOW", "ake", true},      // ... as the second unit
        {"Cinema \u03A3 HD", "cinema σ", true}, // capital sigma, lowered by its context
        {"ΣΚΑΪ", "σκαϊ", true},
        {"Кино HD", "кино", true},
        {"Cinéma", "cinema", false},
        // Lowerings that change the length: the title grows past the query's raw length.
        {"İstanbul", "İstanbul", true},
        {"İ", "İ", true},
        {"DİZİ", "dizi̇", false},
        {"DİZİ", "DİZİ", true},
        {"TV İ", "tv i", true},
        {"İİ", "i̇i̇", true},
    };
    for (const Case& c : cases) {
        // The query as the search gives it: lowered.
        TitleMatcher matcher(lowerCased(QString::fromUtf8(c.query)));
        EXPECT_EQ(matcher.matches(QString::fromUtf8(c.title)), c.matches) << c.title << " / " << c.query;
    }
}

// The unit scan against a plain loop: every start and end around the 8- and 16-unit blocks,
// a pair found at every place, a pair cut by the end, and one unit alone.
TEST(TitleMatcher, FindUnitsAgreesWithAPlainLoopAcrossBlocks)
{
    const auto plain = [](const char16_t* at, const char16_t* end, char16_t first, char16_t second) {
        for (; at != end; ++at)
            if (*at == first && (second == 0 || (at + 1 != end && at[1] == second))) return at;
        return end;
    };
    std::u16string text(70, u'a');
    for (const size_t place : {size_t(0), size_t(7), size_t(8), size_t(15), size_t(16), size_t(31), size_t(33),
                               size_t(47), size_t(69)}) {
        std::u16string probe = text;
        probe[place] = u'x';
        if (place + 1 < probe.size()) probe[place + 1] = u'y';
        const char16_t* const base = probe.data();
        for (size_t from = 0; from <= 20; ++from) {
            for (size_t to = from; to <= probe.size(); ++to) {
                for (const auto& [first, second] : {std::pair(u'x', u'y'), std::pair(u'x', u'\0'),
                                                    std::pair(u'y', u'\0'), std::pair(u'a', u'x')}) {
                    EXPECT_EQ(search_detail::findUnits(base + from, base + to, first, second) - base,
                              plain(base + from, base + to, first, second) - base)
                        << place << ' ' << from << ' ' << to << ' ' << char(first) << char(second ? second : '0');
                }
            }
        }
    }
}
