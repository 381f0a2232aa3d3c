/*
 * Runs the Python text generator as a child process on small catalogues and checks its exit code,
 * its error output and the files it writes. The input comes from fixture folders or from files
 * that a test writes to a temporary directory, and a single helper starts the process and collects
 * the outcome. Without an output folder the generator is asked only to check; with one it writes
 * the tables. Errors from all text folders are reported in one run, which lets a single process
 * cover many broken catalogues. The interpreter, the script and the fixture paths are macros that
 * the build must define.
 */
#include <QDateTime>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace {

struct GeneratorRun {
    // Stays -1 when there is no real exit code: the process did not start, timed out or crashed.
    // The tests expect 0, 1 or 2, so such a run cannot pass for a result.
    int exitCode = -1;
    QString errors;
};

GeneratorRun runGenerator(const QString& texts, const QString& languages, const QString& out = {},
                          const QStringList& extra = {})
{
    // With -S Python does not import its site module, so packages installed on the machine stay
    // out of the run.
    QStringList arguments{"-S",     QStringLiteral(VEXILO_L10N_GENERATOR), "--texts", texts, "--languages",
                          languages};
    // An empty output folder selects the checking mode, so a caller that wants files written has
    // to name one.
    arguments += out.isEmpty() ? QStringList{"--check"} : QStringList{"--out", out};
    arguments += extra;
    QProcess process;
    process.start(QStringLiteral(VEXILO_PYTHON3), arguments);
    // Waits up to 30 seconds. The call also returns false when the process could not be started;
    // either way the caller gets the default run, with -1 and no error text. A process still
    // running is killed when the QProcess goes out of scope.
    if (!process.waitForFinished(30000)) return {};
    // The exit code means something only after a normal exit, so a crash is turned into -1.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardError())};
}

class GeneratorTest : public TempDirTest {};

} // namespace

TEST(GeneratorFixtureTest, RejectsACatalogueWithAMissingKey)
{
    const GeneratorRun run = runGenerator(QStringLiteral(VEXILO_L10N_FIXTURES "/missing_key"), "en,de");
    // 1 reports faults in the texts; bad arguments give 2, as the last test shows.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.errors.contains("de.json: retry: missing key")) << run.errors.toStdString();
}

// Texts are written in every table even where a rule makes them equal; the rule catches a table
// that drifts. Forms in another order and excepted languages are no fault.
TEST(GeneratorFixtureTest, RejectsTablesThatBreakASameTextRule)
{
    const GeneratorRun run = runGenerator(QStringLiteral(VEXILO_L10N_FIXTURES "/same_text"), "en,de,ru");
    EXPECT_EQ(run.exitCode, 1);
    // The line end in an entry matters: without it, "is declared the same" would also match the
    // longer "is declared the same in every language". The closing count catches an unexpected
    // fifth error, for instance one for de, which the clearHistoryTitle rule excepts.
    const char* expected[] = {
        "de.json: statsAspectRatio: differs from fitTooltip, but is declared the same\n",
        "ru.json: clearHistoryTitle: differs from clearHistory, but is declared the same in every language "
        "but de\n",
        "ru.json: episodeCount: differs from seasonsEpisodes (its choice on episodes), but is declared the "
        "same\n",
        "ru.json: signalSummary: differs from en.json, but is declared the same in every language\n",
        "4 error(s)",
    };
    for (const char* error : expected)
        EXPECT_TRUE(run.errors.contains(QString::fromUtf8(error))) << error << "\n"
                                                                   << run.errors.toStdString();
}

// Every case sits in a text folder of its own with keys of its own, so one run reports them all.
TEST_F(GeneratorTest, RejectsEveryInconsistency)
{
    // The two byte arrays become en.json and ru.json of one folder. The error is a part of the
    // expected output, and the first field only labels a failure.
    struct Case {
        const char* what;
        QByteArray english;
        QByteArray russian;
        const char* error;
    };
    // The plural cases rest on the forms of each language. English has one and other, while
    // Russian also needs few and many, so the Russian text of a6 with just one and other is two
    // forms short. In a8 the literal "1 file" is fine in English, where the one form covers only
    // 1, but the Russian one form also covers 21 and 31, so it must show {count}.
    const Case cases[] = {
        {"unknown key", R"({"a1": "A"})", R"({"a1": "А", "b1": "Б"})", "ru.json: b1: unknown key"},
        {"undeclared placeholder", R"({"a2": "Hi {name}"})", R"({"a2": "Привет {name}"})",
         "en.json: a2: {name} is not a declared value"},
        {"value dropped in a translation", R"({"a3": "Hi {name}", "@a3": "name: text"})",
         R"({"a3": "Привет"})",
         "ru.json: a3: value names differ between languages: the text does not use name"},
        {"placeholder renamed in a translation", R"({"a4": "Hi {name}", "@a4": "name: text"})",
         R"({"a4": "Привет {nome}"})", "ru.json: a4: {nome} is not a declared value"},
        {"declaration differs", R"({"a5": "{n} s", "@a5": "n: integer"})",
         R"({"a5": "{n} с", "@a5": "n: text"})", "ru.json: a5: value names or types differ"},
        {"plural lacks a form of the language",
         R"({"a6": "{count, plural, one{{count} file} other{{count} files}}", "@a6": "count: integer"})",
         R"({"a6": "{count, plural, one{{count} файл} other{{count} файла}}"})",
         "ru.json: a6: plural on count lacks the form few, many that ru needs"},
        {"plural lacks the English zero form",
         R"({"a7": "{count, plural, zero{none} one{1 file} other{{count} files}}", "@a7": "count: integer"})",
         R"({"a7": "{count, plural, one{{count} файл} few{{count} файла} many{{count} файлов} other{{count} файла}}"})",
         "ru.json: a7: plural on count lacks the form zero that ru needs (en has a zero form)"},
        {"one form hides the count",
         R"({"a8": "{count, plural, one{1 file} other{{count} files}}", "@a8": "count: integer"})",
         R"({"a8": "{count, plural, one{1 файл} few{{count} файла} many{{count} файлов} other{{count} файла}}"})",
         "ru.json: a8: plural on count: the one form must show {count}"},
        {"form that the language lacks",
         R"({"a9": "{count, plural, one{1} few{2} other{3}}", "@a9": "count: integer"})",
         R"({"a9": "{count, plural, one{{count}} few{{count}} many{{count}} other{{count}}}"})",
         "en.json: a9: plural on count: few is not a form of en"},
        {"plural on a text", R"({"a10": "{s, plural, one{1} other{2}}", "@a10": "s: text"})",
         R"({"a10": "{s, plural, one{{s}} few{2} many{3} other{4}}"})",
         "a10: plural on s, which is not an integer"},
        {"select without other", R"({"a11": "{k, select, a{A}}", "@a11": "k: text"})",
         R"({"a11": "{k, select, a{А}}"})", "en.json: a11: select on k has no other case"},
        {"unbalanced braces", R"({"a12": "Hi {name"})", R"({"a12": "Привет"})",
         "en.json: a12: a placeholder is not closed"},
        {"stray closing brace", R"({"a13": "Hi }"})", R"({"a13": "Привет"})", "en.json: a13: unexpected }"},
        {"number without a format", R"({"a14": "{x} s", "@a14": "x: number"})", R"({"a14": "{x} с"})",
         "a14: value x: a number needs the format decimal or oneDecimal"},
        {"reserved key", R"({"localeName": "A"})", R"({"localeName": "А"})", "localeName: not a usable key"},
        {"duplicate key in a file", R"({"a16": "A", "a16": "B"})", R"({"a16": "А"})",
         "key a16 appears twice"},
        {"broken JSON", R"({"a17": "A",})", R"({"a17": "А"})", "case17/en.json: Expecting property name"},
        {"key defined in two folders", R"({"a1": "A again"})", R"({"a1": "А"})",
         "a1: key already defined in case01"},
        {"missing language file", R"({"a19": "A"})", {}, "case19/ru.json: missing"},
        {"same text as an unknown key", R"({"a20": "A", "@a20": {"sameAs": "nowhere"}})", R"({"a20": "А"})",
         "en.json: a20: sameAs names nowhere, which is not a key"},
        {"same-text rule repeated in a translation", R"({"a21": "A", "@a21": {"sameInEveryLanguage": true}})",
         R"({"a21": "A", "@a21": {"sameInEveryLanguage": true}})",
         "ru.json: @a21: same-text rules are declared once, in en.json"},
        {"excepted language that is not a table", R"({"a22": "A", "@a22": {"sameAs": "a1", "except": "xx"}})",
         R"({"a22": "А"})", "en.json: a22: except names xx"},
        {"forms of a value the other key lacks",
         R"({"a23": "{n, plural, one{1} other{{n}}}", "@a23": {"values": "n: integer", "sameAs": "a1.count"}})",
         R"({"a23": "{n, plural, one{{n}} few{{n}} many{{n}} other{{n}}}"})",
         "en.json: a23: sameAs a1.count: a23 must take one value"},
        {"unknown declaration field", R"({"a24": "A", "@a24": {"same": "a1"}})", R"({"a24": "А"})",
         "en.json: a24: unknown declaration field same"},
        {"value declared unused but shown",
         R"({"a25": "{n} s", "@a25": {"values": "n: integer", "unused": "n"}})", R"({"a25": "{n} с"})",
         "ru.json: a25: the text uses n, which en.json declares unused"},
        {"unused value that is not declared",
         R"({"a26": "A", "@a26": {"values": "n: integer", "unused": "m"}})", R"({"a26": "А"})",
         "en.json: a26: \"unused\" names m, which is not a declared value"},
        {"another value dropped beside an unused one",
         R"({"a27": "A", "@a27": {"values": "n: integer, m: integer", "unused": "n"}})", R"({"a27": "А"})",
         "ru.json: a27: value names differ between languages: the text does not use m"},
        {"build constant the run was not given", R"({"a28": "From {@host}."})", R"({"a28": "С {@host}."})",
         "en.json: a28: {@host} is not a build constant"},
    };
    int number = 0;
    for (const Case& c : cases) {
        // The number is raised before use and padded to two digits, so the folders run from
        // case01. Some expected errors name case01, case17 and case19, so inserting or moving a
        // case would shift those numbers; add new ones at the end.
        const QString folder = QStringLiteral("texts/case%1/").arg(++number, 2, 10, QLatin1Char('0'));
        writeFile(folder + "en.json", c.english);
        // Case 19 has no Russian text, so its ru.json is never written and the generator meets a
        // missing file.
        if (!c.russian.isEmpty()) writeFile(folder + "ru.json", c.russian);
    }
    const GeneratorRun run = runGenerator(path("texts"), "en,ru");
    EXPECT_EQ(run.exitCode, 1);
    // Messages are searched for anywhere in the output, so their order does not matter, and a case
    // that causes a further error still passes.
    for (const Case& c : cases)
        EXPECT_TRUE(run.errors.contains(QString::fromUtf8(c.error))) << c.what << ":\n"
                                                                     << run.errors.toStdString();
}

TEST_F(GeneratorTest, WritesOnlyWhatChanged)
{
    writeFile("texts/one/en.json", R"({"a": "A", "b": "{n} s", "@b": "n: integer"})");
    writeFile("texts/one/ru.json", R"({"a": "А", "b": "{n} с"})");
    // Everything below reads files from this first run, so the test stops here if it fails.
    ASSERT_EQ(runGenerator(path("texts"), "en,ru", path("out")).exitCode, 0);
    const QString russian = path("out/app/l10n/app_localizations_ru.cpp");
    const QString english = path("out/app/l10n/app_localizations_en.cpp");
    ASSERT_TRUE(QFileInfo::exists(russian));
    // Taken as a value before the second run. The comparison at the end builds a new QFileInfo,
    // because an existing one may answer from its cache.
    const QDateTime englishTime = QFileInfo(english).lastModified();
    const QByteArray englishBefore = readFile("out/app/l10n/app_localizations_en.cpp");

    // Only the Russian text of one key changes, from А to Б; the English input stays as it was.
    writeFile("texts/one/ru.json", R"({"a": "Б", "b": "{n} с"})");
    ASSERT_EQ(runGenerator(path("texts"), "en,ru", path("out")).exitCode, 0);
    // Looks for the characters \x411 in the generated source: Б is U+0411 and is written as an
    // escape, not as a letter.
    EXPECT_TRUE(readFile("out/app/l10n/app_localizations_ru.cpp").contains("\\x411")); // Б
    EXPECT_EQ(readFile("out/app/l10n/app_localizations_en.cpp"), englishBefore);
    // Equal contents would also result from rewriting the same bytes. The unchanged time shows
    // that the file was left alone, so a build that goes by timestamps need not compile it again.
    EXPECT_EQ(QFileInfo(english).lastModified(), englishTime);
}

TEST_F(GeneratorTest, InsertsBuildConstantsAsText)
{
    // {@host} is filled in while the tables are generated, {size} only when the text is asked for.
    // That is why size alone is declared as a value.
    writeFile("texts/one/en.json", R"({"ask": "From {@host}, {size}?", "@ask": "size: text"})");
    writeFile("texts/one/ru.json", R"({"ask": "С {@host}, {size}?"})");
    ASSERT_EQ(
        runGenerator(path("texts"), "en,ru", path("out"), {"--constant", "host=dl.example.org"}).exitCode, 0);
    // The host is literal text in both tables; the message still takes only its size.
    EXPECT_TRUE(readFile("out/app/l10n/app_localizations_ru.cpp").contains("dl.example.org"));
    // A constant must not turn into a parameter, or every caller would have to supply the host.
    EXPECT_TRUE(
        readFile("out/app/l10n/app_localizations.h").contains("QString ask(const QString& size) const;"));

    // A tab inside the value is refused. The output folder is empty here, so this is a checking
    // run, and the texts are the same ones that just passed; only the argument can cause the 2.
    const GeneratorRun bad = runGenerator(path("texts"), "en,ru", {}, {"--constant", "host=a\tb"});
    EXPECT_EQ(bad.exitCode, 2) << bad.errors.toStdString();
}
