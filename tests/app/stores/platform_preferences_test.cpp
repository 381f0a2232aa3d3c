/*
 * Checks the preferences store that is opened on a folder and saves to preferences.json there. Its
 * keys get a prefix in the file that callers do not see, and a file it cannot read is moved aside
 * so that the store can start empty. The tests open the store again after each change to see what
 * was saved.
 */
#include <gtest/gtest.h>

#include <QDir>

#include "app/stores/platform_preferences.h"
#include "tests/support/run_task.h"
#include "tests/support/temp_dir.h"

class PlatformPreferencesTest : public TempDirTest {
protected:
    std::shared_ptr<KeyValueStore> open() { return runTask(openPlatformPreferences(path())); }
};

TEST_F(PlatformPreferencesTest, KeepsPrefixedKeysInItsFile)
{
    auto preferences = open();
    runTask(preferences->setString(QStringLiteral("home_view"), QStringLiteral("classic")));
    // The prefix exists only on disk: "home_view" is saved as "vexilo::home_view" and read back as
    // "home_view".
    EXPECT_EQ(readFile("preferences.json"), QByteArray(R"({"vexilo::home_view":"classic"})"));
    EXPECT_EQ(open()->getString(QStringLiteral("home_view")), QStringLiteral("classic"));
    runTask(preferences->remove(QStringLiteral("home_view")));
    EXPECT_EQ(open()->getString(QStringLiteral("home_view")), std::nullopt);
}

TEST_F(PlatformPreferencesTest, EachUnreadableFileIsKeptAsideUnderItsOwnNameAndTheStoreStartsEmpty)
{
    // An older version's copy counts as the oldest.
    writeFile("preferences.json.unreadable", "older");
    // QDir lists by name unless told otherwise, so the comparisons below also require the copies'
    // names to sort from oldest to newest.
    const auto copies = [this] {
        QList<QByteArray> kept;
        for (const QString& name : QDir(path()).entryList({"preferences.json.unreadable*"}, QDir::Files))
            kept.append(readFile(name));
        return kept;
    };
    QList<QByteArray> expected{"older"};
    // Valid JSON that is no object is as unreadable: saving over it would lose it.
    for (const QByteArray& content : {QByteArray("{\"vexilo::a\":"), QByteArray("[]"), QByteArray("42")}) {
        writeFile("preferences.json", content);
        testing::internal::CaptureStderr();
        auto preferences = open();
        const std::string console = testing::internal::GetCapturedStderr();
        EXPECT_NE(console.find("[Vexilo] No se pudieron leer las preferencias: "), std::string::npos) << console;
        EXPECT_NE(console.find("[Vexilo] Preferencias ilegibles apartadas en "), std::string::npos) << console;
        expected.append(content);
        EXPECT_EQ(copies(), expected) << content.constData();
        // The file was moved, not copied, so the next write starts a new one.
        EXPECT_FALSE(exists("preferences.json"));
        runTask(preferences->setString(QStringLiteral("a"), QStringLiteral("1")));
        EXPECT_EQ(open()->getString(QStringLiteral("a")), QStringLiteral("1"));
    }
    // Bounded: the oldest go first.
    for (int i = 0; i < 4; ++i) {
        // Each is valid JSON but an array, hence unreadable as preferences.
        writeFile("preferences.json", "[" + QByteArray::number(i) + "]");
        testing::internal::CaptureStderr();
        open();
        testing::internal::GetCapturedStderr();
    }
    // Four copies were there before the loop and four were added. Five of the eight remain, so
    // "older", the cut-off object and "[]" are gone.
    EXPECT_EQ(copies(), (QList<QByteArray>{"42", "[0]", "[1]", "[2]", "[3]"}));
}
