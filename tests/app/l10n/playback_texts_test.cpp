/*
 * Compares the texts that the generated language tables give for playback screens with literal
 * expected strings. Tables are fetched by tag through table(), so a test can put several languages
 * in one list of rows and run the same call over them. The rows are picked around plural rules and
 * special input rather than for full coverage of each language. Language and input are streamed
 * into the row checks, because the loop alone would not tell which row failed.
 */
#include <gtest/gtest.h>

#include "app/l10n/app_localizations_lookup.h"
#include "tests/app/l10n/text_tables.h"

namespace {

// Written out by hand and used by the loop over language name tables below; a language left out
// here is not covered by that loop.
const char* const allLanguages[] = {"ar", "de", "en", "es", "fr", "it", "nl", "pl", "pt", "ru", "tr"};

} // namespace

// Two counts share one line and each must pick its own plural form: 2 and 1 in English give "2
// seasons" beside "1 episode", and 1 and 2 give the reverse.
TEST(PlaybackTextsTest, SeasonsAndEpisodesChooseTheirFormsApart)
{
    struct Row {
        const char* language;
        int seasons;
        int episodes;
        const char* text;
    };
    // The counts sit where plural rules part. French and Portuguese use the singular for 0.
    // Russian uses the singular for 21, a second form for 22 and a third for 25. Polish treats 22
    // like 2, but 12 takes the same form as 25 although it ends in 2. Arabic has wording without a
    // digit for 0 and for two seasons, yet writes 11 as a number.
    const Row rows[] = {
        {"en", 2, 1, "2 seasons · 1 episode"},     {"en", 1, 2, "1 season · 2 episodes"},
        {"tr", 3, 10, "3 sezon · 10 bölüm"},       {"ar", 0, 0, "لا توجد مواسم · لا توجد حلقات"},
        {"ar", 2, 11, "موسمان · 11 حلقة"},         {"fr", 1, 1, "1 saison · 1 épisode"},
        {"fr", 0, 0, "0 saison · 0 épisode"},      {"pt", 0, 1, "0 temporada · 1 episódio"},
        {"pl", 22, 25, "22 sezony · 25 odcinków"}, {"pl", 1, 12, "1 sezon · 12 odcinków"},
        {"ru", 21, 21, "21 сезон · 21 серия"},     {"ru", 22, 25, "22 сезона · 25 серий"},
    };
    for (const Row& row : rows) {
        const AppLocalizations& l10n = table(row.language);
        const QString text = QString::fromUtf8(row.text);
        EXPECT_EQ(l10n.upNextSeriesSeasonsEpisodes(row.seasons, row.episodes), text)
            << row.language << " " << row.seasons << "/" << row.episodes;
        // The one-or-two-season detail line has the episodes part's forms.
        EXPECT_EQ(l10n.upNextSeriesEpisodes(row.episodes), text.section(QStringLiteral(" · "), 1))
            << row.language;
    }
}

// The level is looked at before the count. "5" and "1" have fixed sentences that ignore the count,
// while "2", "3", "4" and an empty level report the interruptions. At level "3" a count of 0 gives
// a general sentence instead of "0 interruptions".
TEST(PlaybackTextsTest, SignalDetailByLevelAndCount)
{
    struct Row {
        const char* language;
        const char* level;
        int count;
        const char* text;
    };
    // Arabic needs the longest run of counts: 1 and 2 are spelled out without digits, and 3, 11
    // and 100 each take a different noun form.
    const Row rows[] = {
        {"en", "5", 0, "stable stream"},
        {"en", "5", 7, "stable stream"},
        {"en", "1", 3, "the stream keeps cutting out"},
        {"en", "3", 0, "playback is choppy"},
        {"en", "3", 1, "1 interruption in the last minute"},
        {"en", "3", 4, "4 interruptions in the last minute"},
        {"en", "", 4, "4 interruptions in the last minute"},
        {"ru", "3", 0, "воспроизведение прерывается"},
        {"ru", "3", 21, "21 обрыв за последнюю минуту"},
        {"ru", "4", 3, "3 обрыва за последнюю минуту"},
        {"ru", "2", 5, "5 обрывов за последнюю минуту"},
        {"pl", "3", 1, "1 przerwa w ostatniej minucie"},
        {"pl", "3", 2, "2 przerwy w ostatniej minucie"},
        {"pl", "3", 12, "12 przerw w ostatniej minucie"},
        {"ar", "3", 0, "التشغيل متقطّع"},
        {"ar", "3", 1, "انقطاع واحد في الدقيقة الأخيرة"},
        {"ar", "3", 2, "انقطاعان في الدقيقة الأخيرة"},
        {"ar", "3", 3, "3 انقطاعات في الدقيقة الأخيرة"},
        {"ar", "3", 11, "11 انقطاعًا في الدقيقة الأخيرة"},
        {"ar", "3", 100, "100 انقطاع في الدقيقة الأخيرة"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(table(row.language).playerSignalDetail(row.level, row.count), QString::fromUtf8(row.text))
            << row.language << " level " << row.level << " count " << row.count;

    const AppLocalizations& en = table("en");
    EXPECT_EQ(en.playerSignalLabel("1"), "Weak signal");
    // A level outside the known ones falls back to the label of level "1".
    EXPECT_EQ(en.playerSignalLabel("9"), "Weak signal");
    EXPECT_EQ(en.playerSignalLabel("4"), "Good signal");
    // The summary only joins two finished texts, so the caller has to build the label and the
    // detail from the same level.
    EXPECT_EQ(en.playerSignalSummary(en.playerSignalLabel("5"), en.playerSignalDetail("5", 0)),
              "Excellent signal · stable stream");
}

TEST(PlaybackTextsTest, NumbersAndValuesGoInAsGiven)
{
    const AppLocalizations& en = table("en");
    const AppLocalizations& de = table("de");
    EXPECT_EQ(en.playerSignalBuffer(3.5), "Buffer: 3.5 s");
    // A whole number still shows one decimal, so 2 becomes "2.0".
    EXPECT_EQ(en.playerSignalBuffer(2), "Buffer: 2.0 s");
    EXPECT_EQ(de.playerSignalBuffer(3.5), "Puffer: 3,5 s");
    EXPECT_EQ(de.playerSignalBuffer(2), "Puffer: 2,0 s");
    // These three share the English word, so the decimal comma is the only thing that tells their
    // text from the English one.
    for (const char* language : {"it", "nl", "pt"})
        EXPECT_EQ(table(language).playerSignalBuffer(2), "Buffer: 2,0 s") << language;
    EXPECT_EQ(en.playerSignalTuning(4), "Auto adjustment: waits 4.0 s after an interruption");

    EXPECT_EQ(en.playerReconnecting(2, 4), "Reconnecting… attempt 2 of 4");
    EXPECT_EQ(en.trackUntitled(3), "Track 3");
    EXPECT_EQ(en.trackLanguageAndTitle("Spanish", "Director’s cut"), "Spanish · Director’s cut");
    EXPECT_EQ(en.trackWithLayout("Spanish", en.trackLayoutMono()), "Spanish · mono");
    // Braces and a percent sign inside the value must come out as they went in and not be taken
    // for a placeholder.
    EXPECT_EQ(en.playerStreamCutDetail("{demuxer} 100%"), "The stream was cut off ({demuxer} 100%).");
    EXPECT_EQ(en.playerSkipBack(10), "Rewind 10 s");
    // No thousands separator is put into an episode number.
    EXPECT_EQ(en.commonEpisode(1234), "Episode 1234");
    EXPECT_EQ(table("tr").commonEpisode(5), "5. Bölüm");
}

TEST(PlaybackTextsTest, LanguageNames)
{
    const AppLocalizations& en = table("en");
    EXPECT_EQ(en.languageName("ca"), "Catalan");
    // A code without a name comes back as it is. The empty code stays empty, and "EN" shows that
    // the lookup minds upper and lower case.
    EXPECT_EQ(en.languageName("xx"), "xx");
    EXPECT_EQ(en.languageName(""), "");
    EXPECT_EQ(en.languageName("EN"), "EN");

    struct Row {
        const char* language;
        const char* spanish;
        const char* german;
    };
    const Row rows[] = {
        {"ar", "الإسبانية", "الألمانية"}, {"de", "Spanisch", "Deutsch"},     {"en", "Spanish", "German"},
        {"es", "Español", "Alemán"},      {"fr", "Espagnol", "Allemand"},    {"it", "Spagnolo", "Tedesco"},
        {"nl", "Spaans", "Duits"},        {"pl", "Hiszpański", "Niemiecki"}, {"pt", "Espanhol", "Alemão"},
        {"ru", "Испанский", "Немецкий"},  {"tr", "İspanyolca", "Almanca"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(table(row.language).languageName("es"), QString::fromUtf8(row.spanish)) << row.language;
        EXPECT_EQ(table(row.language).languageName("de"), QString::fromUtf8(row.german)) << row.language;
    }

    // Every table names the same 41 codes.
    const char* const codes[] = {"es", "en", "pt", "fr", "de", "it", "ca", "gl", "eu", "nl", "sv",
                                 "no", "da", "fi", "pl", "cs", "ro", "hu", "el", "tr", "ru", "uk",
                                 "ar", "he", "hi", "ja", "ko", "zh", "th", "vi", "id", "ur", "fa",
                                 "bg", "sr", "hr", "bs", "sq", "sk", "sl", "mk"};
    for (const char* language : allLanguages) {
        QStringList names;
        for (const char* code : codes) {
            const QString name = table(language).languageName(QString::fromLatin1(code));
            // An unknown code returns itself, so a name equal to its code means that this table
            // lacks the entry.
            EXPECT_NE(name, QString::fromLatin1(code)) << language << " " << code;
            names << name;
        }
        // Two codes with the same name would shrink the list below 41, which catches an entry
        // copied under a second code.
        names.removeDuplicates();
        EXPECT_EQ(names.size(), 41) << language;
    }
}
