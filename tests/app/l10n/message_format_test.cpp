/*
 * Tests the rules that turn a message and its values into text, first one by one and then
 * combined. MessageLocale picks plural forms and formats numbers, and chooseSelectCase picks a
 * branch by key. The sample classes for six languages then use plurals, selects and number formats
 * together, including plurals nested in selects. Expected texts are literals, so a wrong rule
 * cannot hide behind the same rule in the test.
 */
#include <gtest/gtest.h>

#include "app/l10n/message_locale.h"
#include "tests/app/l10n/sample_localizations.h"
#include "tests/app/l10n/sample_localizations_ar.h"
#include "tests/app/l10n/sample_localizations_de.h"
#include "tests/app/l10n/sample_localizations_en.h"
#include "tests/app/l10n/sample_localizations_fr.h"
#include "tests/app/l10n/sample_localizations_pl.h"
#include "tests/app/l10n/sample_localizations_ru.h"

namespace {

// A PluralForms value lists the forms one message provides, not those its language knows. The
// choice has to end on a form in that list.
constexpr PluralForms allForms{PluralForm::zero, PluralForm::one,  PluralForm::two,
                               PluralForm::few,  PluralForm::many, PluralForm::other};
constexpr PluralForms slavicForms{PluralForm::one, PluralForm::few, PluralForm::many, PluralForm::other};
constexpr PluralForms oneOther{PluralForm::one, PluralForm::other};

// Returns the form chosen for a count among the forms offered, so that each row below needs only
// data.
PluralForm formOf(const char16_t* language, qint64 count, PluralForms forms)
{
    return MessageLocale::forLanguage(language).pluralForm(count, forms);
}

} // namespace

TEST(PluralChoiceTest, FollowsTheCountRulesThenTheLanguageCategories)
{
    using F = PluralForm;
    struct Case {
        const char16_t* language;
        qint64 count;
        PluralForms forms;
        PluralForm expected;
    };
    // An offered zero, one or two form is taken for exactly 0, 1 or 2 before the language's
    // categories count: English 0 gives zero if that form exists, and other if not. After that the
    // category decides. Arabic looks at the last two digits, so 103 acts like 3 and gives few,
    // while 100 and 1000 give other. Russian 21 is one but Polish 21 is many. The sign is ignored,
    // so -1 gives one.
    const Case cases[] = {
        {u"ar", 0, allForms, F::zero},
        {u"ar", 1, allForms, F::one},
        {u"ar", 2, allForms, F::two},
        {u"ar", 3, allForms, F::few},
        {u"ar", 11, allForms, F::many},
        {u"ar", 100, allForms, F::other},
        {u"ar", 103, allForms, F::few},
        {u"ar", 1000, allForms, F::other},
        {u"fr", 0, oneOther, F::one},
        {u"fr", 1, oneOther, F::one},
        {u"fr", 0, {F::zero, F::one, F::other}, F::zero},
        {u"fr", 2, oneOther, F::other},
        {u"ru", 1, slavicForms, F::one},
        {u"ru", 2, slavicForms, F::few},
        {u"ru", 5, slavicForms, F::many},
        {u"ru", 21, slavicForms, F::one},
        {u"ru", 11, slavicForms, F::many},
        {u"ru", 0, slavicForms, F::many},
        {u"pl", 1, slavicForms, F::one},
        {u"pl", 2, slavicForms, F::few},
        {u"pl", 5, slavicForms, F::many},
        {u"pl", 22, slavicForms, F::few},
        {u"pl", 25, slavicForms, F::many},
        {u"pl", 21, slavicForms, F::many},
        {u"en", 0, oneOther, F::other},
        {u"en", 0, {F::zero, F::one, F::other}, F::zero},
        {u"en", 1, oneOther, F::one},
        {u"en", 2, {F::one, F::two, F::other}, F::two},
        {u"en", -1, oneOther, F::one},
        {u"tr", 1000000, oneOther, F::other},
        // Missing forms: zero, few and many fall back to other; two to few, then other.
        {u"ar", 0, {F::one, F::other}, F::other},
        {u"ar", 2, {F::one, F::few, F::other}, F::few},
        {u"ar", 2, oneOther, F::other},
        {u"ar", 3, oneOther, F::other},
        {u"ar", 11, {F::one, F::few, F::other}, F::other},
        {u"ru", 5, oneOther, F::other},
    };
    // The forms are compared as integers so that a failure prints readable numbers.
    for (const Case& c : cases)
        EXPECT_EQ(int(formOf(c.language, c.count, c.forms)), int(c.expected))
            << QString::fromUtf16(c.language).toStdString() << " " << c.count;
}

TEST(SelectChoiceTest, ExactKeyThenLastSegmentThenOther)
{
    // The result is the position in the list of keys; -1 means that no key fits and the message's
    // other branch applies.
    EXPECT_EQ(chooseSelectCase(u"5", {u"5", u"1"}), 0);
    EXPECT_EQ(chooseSelectCase(u"1", {u"5", u"1"}), 1);
    EXPECT_EQ(chooseSelectCase(u"3", {u"5", u"1"}), -1);
    // Only the part after the last dot is compared here, so an enum value written with its type
    // name still finds its key.
    EXPECT_EQ(chooseSelectCase(u"DownloadStatus.queued", {u"done", u"queued"}), 1);
    // The whole key is searched through the full list first. A single pass testing both ways would
    // stop at index 0, where done equals the last segment.
    EXPECT_EQ(chooseSelectCase(u"b.done", {u"done", u"b.done"}), 1); // the exact key wins
    // Nothing follows the dot, so the last segment is empty and matches no key.
    EXPECT_EQ(chooseSelectCase(u"status.", {u"done"}), -1);
    EXPECT_EQ(chooseSelectCase(u"", {u"done"}), -1);
    // Keys are compared with case.
    EXPECT_EQ(chooseSelectCase(u"EN", {u"en"}), -1);
}

TEST(NumberFormatTest, DecimalPatternOfEachLanguage)
{
    const MessageLocale& en = MessageLocale::forLanguage(u"en");
    const MessageLocale& de = MessageLocale::forLanguage(u"de");
    const MessageLocale& fr = MessageLocale::forLanguage(u"fr");
    const MessageLocale& ar = MessageLocale::forLanguage(u"ar");
    // The cast selects the integer version of decimal(); the calls with 2.5 and 1234.5 further
    // down use the one for fractions.
    EXPECT_EQ(en.decimal(qint64(1234)), "1,234");
    EXPECT_EQ(de.decimal(qint64(1234)), "1.234");
    // French groups with U+202F, a narrow no-break space, written as an escape because it looks
    // like an ordinary space.
    EXPECT_EQ(fr.decimal(qint64(1234567)), QString::fromUtf16(u"1\u202F234\u202F567"));
    EXPECT_EQ(ar.decimal(qint64(1234)), "1,234"); // Latin digits, like plain numbers
    EXPECT_EQ(en.decimal(qint64(960)), "960");
    EXPECT_EQ(en.decimal(qint64(-5000)), "-5,000");

    EXPECT_EQ(en.oneDecimal(3.5), "3.5");
    EXPECT_EQ(de.oneDecimal(3.5), "3,5");
    // oneDecimal() keeps the digit after the point even when it is zero.
    EXPECT_EQ(en.oneDecimal(2.0), "2.0");
    EXPECT_EQ(de.oneDecimal(2.0), "2,0");
    // 2.25 is exact in binary, so this is a true tie and it goes up. Rounding half to even would
    // give 2.2.
    EXPECT_EQ(en.oneDecimal(2.25), "2.3");
    EXPECT_EQ(en.oneDecimal(1234.56), "1,234.6");
    EXPECT_EQ(ar.oneDecimal(3.5), "3.5");
    EXPECT_EQ(en.decimal(2.5), "2.5");
    EXPECT_EQ(de.decimal(1234.5), "1.234,5");
    // Equal addresses show that repeated lookups return the same object, so the references taken
    // above stay usable.
    EXPECT_EQ(&MessageLocale::forLanguage(u"de"), &de);
}

TEST(GeneratedCatalogueTest, InsertsValuesWithTheirFormats)
{
    const SampleLocalizationsEn en;
    const SampleLocalizationsDe de;
    const SampleLocalizationsFr fr;
    EXPECT_EQ(en.localeName(), "en");
    // Empty braces are ordinary text here and not a placeholder.
    EXPECT_EQ(en.greeting(), "Hello 👋 {}");
    EXPECT_EQ(en.skipIn(1000), "Skip in 1000 s"); // plain digits: no grouping
    EXPECT_EQ(en.skipIn(-3), "Skip in -3 s");
    EXPECT_EQ(de.skipIn(7), "Überspringen in 7 s");
    // The count is a number and is grouped by language, while the size is ready-made text. That is
    // why the German line below shows 1.234.567 but keeps the point in 12.5.
    EXPECT_EQ(en.loadCount(1234567, "12.5"), "1,234,567 channels · 12.5 MB");
    EXPECT_EQ(de.loadCount(1234567, "12.5"), "1.234.567 Sender · 12.5 MB");
    EXPECT_EQ(fr.loadCount(1234, "3"), QString::fromUtf16(u"1\u202F234 chaînes · 3\u00A0Mo"));
    EXPECT_EQ(en.bufferAhead(3.5), "Buffer: 3.5 s");
    // The whole number 2 still gets one decimal, because the format belongs to the message and not
    // to the value passed.
    EXPECT_EQ(en.bufferAhead(2), "Buffer: 2.0 s");
    EXPECT_EQ(de.bufferAhead(3.5), "Puffer: 3,5 s");
    EXPECT_EQ(en.literalBraces(), "Use {braces} and \\ as they are\nthen a second line");
}

TEST(GeneratedCatalogueTest, PluralsAndSelectsNestAndCombine)
{
    const SampleLocalizationsEn en;
    const SampleLocalizationsFr fr;
    const SampleLocalizationsAr ar;
    const SampleLocalizationsRu ru;
    const SampleLocalizationsPl pl;

    EXPECT_EQ(en.itemCount(0), "No items");
    EXPECT_EQ(en.itemCount(1), "1 item");
    EXPECT_EQ(en.itemCount(2), "2 items");
    EXPECT_EQ(fr.itemCount(0), "Aucun élément");
    EXPECT_EQ(fr.itemCount(1), "1 élément");
    EXPECT_EQ(fr.itemCount(2), "2 éléments");

    // The key is chosen first, and only the other branch looks at the count. Key 5 therefore
    // ignores the 9, and key 1 ignores the 0. Key 3 has no branch of its own, so 0, 1 and larger
    // counts pick a plural form there.
    EXPECT_EQ(en.signalDetail("5", 9), "stable stream");
    EXPECT_EQ(en.signalDetail("1", 0), "the stream keeps cutting out");
    EXPECT_EQ(en.signalDetail("3", 0), "playback is choppy");
    EXPECT_EQ(en.signalDetail("3", 1), "1 interruption in the last minute");
    EXPECT_EQ(en.signalDetail("7", 4), "4 interruptions in the last minute");
    EXPECT_EQ(ru.signalDetail("3", 2), "2 обрыва за последнюю минуту");
    EXPECT_EQ(ru.signalDetail("3", 5), "5 обрывов за последнюю минуту");
    // 21 takes the Russian singular although it is more than one.
    EXPECT_EQ(ru.signalDetail("3", 21), "21 обрыв за последнюю минуту");
    EXPECT_EQ(pl.signalDetail("2", 22), "22 przerwy w ostatniej minucie");
    EXPECT_EQ(pl.signalDetail("2", 25), "25 przerw w ostatniej minucie");
    EXPECT_EQ(ar.signalDetail("4", 0), "التشغيل متقطع");
    EXPECT_EQ(ar.signalDetail("4", 2), "انقطاعان في الدقيقة الأخيرة");
    EXPECT_EQ(ar.signalDetail("4", 3), "3 انقطاعات في الدقيقة الأخيرة");
    EXPECT_EQ(ar.signalDetail("4", 11), "11 انقطاعًا في الدقيقة الأخيرة");
    EXPECT_EQ(ar.signalDetail("4", 100), "100 انقطاع في الدقيقة الأخيرة");

    EXPECT_EQ(en.seasonsAndEpisodes(1, 1), "1 season · 1 episode");
    EXPECT_EQ(en.seasonsAndEpisodes(3, 24), "3 seasons · 24 episodes");
    // Each count picks its form independently: 21 takes the singular for seasons, and 5 takes the
    // many form for episodes.
    EXPECT_EQ(ru.seasonsAndEpisodes(21, 5), "21 сезон · 5 серий");
    EXPECT_EQ(ar.seasonsAndEpisodes(2, 11), "موسمان · 11 حلقة");

    EXPECT_EQ(en.kindName("movie"), "Movie");
    EXPECT_EQ(en.kindName("ContentKind.series"), "Series");
    // An unknown key comes back whole, not cut down to the segment after the dot.
    EXPECT_EQ(en.kindName("x.y"), "x.y");
    EXPECT_EQ(en.kindName(""), "");
}

TEST(GeneratedCatalogueTest, OneSharedTablePerLanguage)
{
    // Stops on null, since the next line dereferences the pointer.
    ASSERT_NE(sampleLocalizationsFor(u"ru"), nullptr);
    EXPECT_EQ(sampleLocalizationsFor(u"ru")->localeName(), "ru");
    // Both calls must give the same pointer: the table is shared, not built for each lookup.
    EXPECT_EQ(sampleLocalizationsFor(u"ru"), sampleLocalizationsFor(u"ru"));
    EXPECT_EQ(sampleLocalizationsFor(u"es"), nullptr);
    // The lookup takes the lower-case code only. An unknown language gives null rather than a
    // fallback table.
    EXPECT_EQ(sampleLocalizationsFor(u"RU"), nullptr);
}
