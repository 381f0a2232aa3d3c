#include <QDateTime>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace {

struct GeneratorRun {
    int exitCode = -1;
    QString errors;
};

GeneratorRun runGenerator(const QString& texts, const QString& languages, const QString& out = {})
{
    QStringList arguments{"-S",     QStringLiteral(VEXILO_L10N_GENERATOR), "--texts", texts, "--languages",
                          languages};
    arguments += out.isEmpty() ? QStringList{"--check"} : QStringList{"--out", out};
    QProcess process;
    process.start(QStringLiteral(VEXILO_PYTHON3), arguments);
    if (!process.waitForFinished(30000)) return {};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardError())};
}

class GeneratorTest : public TempDirTest {
protected:
    // Writes one text folder in English and Russian and checks it.
    GeneratorRun check(const QByteArray& english, const QByteArray& russian)
    {
        writeFile("texts/sample/en.json", english);
        writeFile("texts/sample/ru.json", russian);
        return runGenerator(path("texts"), "en,ru");
    }
};

} // namespace

TEST(GeneratorFixtureTest, RejectsACatalogueWithAMissingKey)
{
    const GeneratorRun run = runGenerator(QStringLiteral(VEXILO_L10N_FIXTURES "/missing_key"), "en,de");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.errors.contains("de.json: retry: missing key")) << run.errors.toStdString();
}

TEST_F(GeneratorTest, RejectsEveryInconsistency)
{
    struct Case {
        const char* what;
        QByteArray english;
        QByteArray russian;
        const char* error;
    };
    const QByteArray plural =
        R"("n": "{count, plural, one{{count} file} other{{count} files}}", "@n": "count: integer")";
    const Case cases[] = {
        {"unknown key", R"({"a": "A"})", R"({"a": "А", "b": "Б"})", "ru.json: b: unknown key"},
        {"undeclared placeholder", R"({"a": "Hi {name}"})", R"({"a": "Привет {name}"})",
         "en.json: a: {name} is not a declared value"},
        {"value dropped in a translation", R"({"a": "Hi {name}", "@a": "name: text"})", R"({"a": "Привет"})",
         "ru.json: a: value names differ between languages: the text does not use name"},
        {"placeholder renamed in a translation", R"({"a": "Hi {name}", "@a": "name: text"})",
         R"({"a": "Привет {nome}"})", "ru.json: a: {nome} is not a declared value"},
        {"declaration differs", R"({"a": "{n} s", "@a": "n: integer"})", R"({"a": "{n} с", "@a": "n: text"})",
         "ru.json: a: value names or types differ"},
        {"plural lacks a form of the language", "{" + plural + "}",
         R"({"n": "{count, plural, one{{count} файл} other{{count} файла}}"})",
         "ru.json: n: plural on count lacks the form few, many that ru needs"},
        {"plural lacks the English zero form",
         R"({"n": "{count, plural, zero{none} one{1 file} other{{count} files}}", "@n": "count: integer"})",
         R"({"n": "{count, plural, one{{count} файл} few{{count} файла} many{{count} файлов} other{{count} файла}}"})",
         "ru.json: n: plural on count lacks the form zero that ru needs (en has a zero form)"},
        {"one form hides the count", "{" + plural + "}",
         R"({"n": "{count, plural, one{1 файл} few{{count} файла} many{{count} файлов} other{{count} файла}}"})",
         "ru.json: n: plural on count: the one form must show {count}"},
        {"form that the language lacks",
         R"({"n": "{count, plural, one{1} few{2} other{3}}", "@n": "count: integer"})",
         R"({"n": "{count, plural, one{{count}} few{{count}} many{{count}} other{{count}}}"})",
         "en.json: n: plural on count: few is not a form of en"},
        {"plural on a text", R"({"n": "{s, plural, one{1} other{2}}", "@n": "s: text"})",
         R"({"n": "{s, plural, one{{s}} few{2} many{3} other{4}}"})", "plural on s, which is not an integer"},
        {"select without other", R"({"s": "{k, select, a{A}}", "@s": "k: text"})",
         R"({"s": "{k, select, a{А}}"})", "en.json: s: select on k has no other case"},
        {"unbalanced braces", R"({"a": "Hi {name"})", R"({"a": "Привет"})",
         "en.json: a: a placeholder is not closed"},
        {"stray closing brace", R"({"a": "Hi }"})", R"({"a": "Привет"})", "en.json: a: unexpected }"},
        {"number without a format", R"({"a": "{x} s", "@a": "x: number"})", R"({"a": "{x} с"})",
         "a number needs the format decimal or oneDecimal"},
        {"reserved key", R"({"objectName": "A"})", R"({"objectName": "А"})", "objectName: not a usable key"},
        {"duplicate key", R"({"a": "A", "a": "B"})", R"({"a": "А"})", "en.json: key a appears twice"},
        {"broken JSON", R"({"a": "A",})", R"({"a": "А"})", "en.json: "},
    };
    for (const Case& c : cases) {
        const GeneratorRun run = check(c.english, c.russian);
        EXPECT_EQ(run.exitCode, 1) << c.what;
        EXPECT_TRUE(run.errors.contains(QString::fromUtf8(c.error))) << c.what << ":\n"
                                                                     << run.errors.toStdString();
    }
}

TEST_F(GeneratorTest, RejectsAMissingLanguageFileAndAKeyDefinedTwice)
{
    writeFile("texts/one/en.json", R"({"a": "A"})");
    writeFile("texts/one/ru.json", R"({"a": "А"})");
    writeFile("texts/two/en.json", R"({"a": "A again"})");
    const GeneratorRun run = runGenerator(path("texts"), "en,ru");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.errors.contains("two/ru.json: missing")) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains("two/en.json: a: key already defined in one"))
        << run.errors.toStdString();
}

TEST_F(GeneratorTest, WritesOnlyWhatChanged)
{
    writeFile("texts/one/en.json", R"({"a": "A", "b": "{n} s", "@b": "n: integer"})");
    writeFile("texts/one/ru.json", R"({"a": "А", "b": "{n} с"})");
    ASSERT_EQ(runGenerator(path("texts"), "en,ru", path("out")).exitCode, 0);
    const QString russian = path("out/app/l10n/app_localizations_ru.cpp");
    const QString english = path("out/app/l10n/app_localizations_en.cpp");
    ASSERT_TRUE(QFileInfo::exists(russian));
    const QDateTime englishTime = QFileInfo(english).lastModified();
    const QByteArray englishBefore = readFile("out/app/l10n/app_localizations_en.cpp");

    writeFile("texts/one/ru.json", R"({"a": "Б", "b": "{n} с"})");
    ASSERT_EQ(runGenerator(path("texts"), "en,ru", path("out")).exitCode, 0);
    EXPECT_TRUE(readFile("out/app/l10n/app_localizations_ru.cpp").contains("u0411")); // Б
    EXPECT_EQ(readFile("out/app/l10n/app_localizations_en.cpp"), englishBefore);
    EXPECT_EQ(QFileInfo(english).lastModified(), englishTime);
}
