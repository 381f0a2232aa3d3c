#include <gtest/gtest.h>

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
    EXPECT_EQ(readFile("preferences.json"), QByteArray(R"({"vexilo::home_view":"classic"})"));
    EXPECT_EQ(open()->getString(QStringLiteral("home_view")), QStringLiteral("classic"));
    runTask(preferences->remove(QStringLiteral("home_view")));
    EXPECT_EQ(open()->getString(QStringLiteral("home_view")), std::nullopt);
}

TEST_F(PlatformPreferencesTest, AnUnreadableFileIsKeptAsideAndTheStoreStartsEmpty)
{
    writeFile("preferences.json", "{\"vexilo::a\":");
    testing::internal::CaptureStderr();
    auto preferences = open();
    const std::string console = testing::internal::GetCapturedStderr();
    EXPECT_NE(console.find("[Vexilo] No se pudieron leer las preferencias: "), std::string::npos) << console;
    EXPECT_EQ(readFile("preferences.json.unreadable"), QByteArray("{\"vexilo::a\":"));
    EXPECT_FALSE(exists("preferences.json"));
    runTask(preferences->setString(QStringLiteral("a"), QStringLiteral("1")));
    EXPECT_EQ(open()->getString(QStringLiteral("a")), QStringLiteral("1"));
}
