/*
 * Checks how the player preferences translate between typed values and the texts in a key-value
 * store, and when they notify. Reading tests put raw text into a memory store and ask for the
 * value; writing tests call the setters and look at the stored text. A wrapper around the memory
 * store counts the writes and can make them fail, which shows calls that save nothing and setters
 * that must not notify. The last test uses a store file, where the save is still under way when
 * the setter returns its task.
 */
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "app/player/player_preferences.h"
#include "app/stores/file_key_value_store.h"
#include "app/stores/memory_store.h"
#include "core/util/io_error.h"
#include "tests/support/run_task.h"
#include "tests/support/temp_dir.h"

namespace {

// A memory store that counts its writes and can be made to fail them.
class PreferenceWriteCountingStore final : public KeyValueStore {
public:
    int writes = 0;
    // While set, setString() throws before it counts or stores anything, so the old value stays
    // readable.
    bool failing = false;

    std::optional<QString> getString(const QString& key) const override { return inner.getString(key); }
    QCoro::Task<void> setString(QString key, QString value) override
    {
        // Thrown inside a coroutine, so the error reaches whoever awaits the task; that is how it
        // passes through the setter to runTask().
        if (failing) throw IoError(QStringLiteral("disco lleno"));
        ++writes;
        QCoro::Task<void> writing = inner.setString(key, value);
        co_await std::move(writing);
    }
    QCoro::Task<void> remove(QString key) override
    {
        QCoro::Task<void> removing = inner.remove(key);
        co_await std::move(removing);
    }
    // Writes to the inner store directly, past the counter and the failure switch, so preparing a
    // value does not disturb what a test measures.
    void put(const QString& key, const QString& value) { runTask(inner.setString(key, value)); }

    MemoryStore inner;
};

} // namespace

TEST(PlayerPreferencesTest, EmptyStoreReadsTheDefaults)
{
    // A null store pointer is a permitted argument and must read just like a store without
    // entries.
    for (const std::shared_ptr<KeyValueStore>& store :
         {std::shared_ptr<KeyValueStore>(), std::shared_ptr<KeyValueStore>(std::make_shared<MemoryStore>())}) {
        const PlayerPreferences prefs(store);
        EXPECT_EQ(prefs.fit(), VideoFit::original);
        EXPECT_TRUE(prefs.autoplayNext());
        EXPECT_FALSE(prefs.subtitleLanguage().has_value());
        EXPECT_FALSE(prefs.audioLanguage().has_value());
        EXPECT_TRUE(prefs.pipEnabled());
        EXPECT_EQ(prefs.enginePreference(), EnginePreference::automatic);
        EXPECT_TRUE(prefs.mpvFirstHosts().isEmpty());
        EXPECT_FALSE(prefs.appLocale().has_value());
    }
}

TEST(PlayerPreferencesTest, StoredTextsReadAsValues)
{
    auto store = std::make_shared<PreferenceWriteCountingStore>();
    const PlayerPreferences prefs(store);
    // Changes the store behind an existing preferences object and reads at once, so a value kept
    // from an earlier read would fail here.
    const auto fitOf = [&](const QString& text) {
        store->put(QStringLiteral("player_fit"), text);
        return prefs.fit();
    };
    EXPECT_EQ(fitOf(QStringLiteral("zoom")), VideoFit::zoom);
    // Names are matched with their case; a text that does not match gives the default, not an
    // error.
    EXPECT_EQ(fitOf(QStringLiteral("Zoom")), VideoFit::original);
    EXPECT_EQ(fitOf(QStringLiteral("WIDE")), VideoFit::original);
    EXPECT_EQ(fitOf(QStringLiteral("bigger")), VideoFit::original);

    for (const char* key : {"player_pip", "player_autoplay_next"}) {
        // Both switches default to on, and only the exact text "off" turns them off. "OFF",
        // "false" and an empty text all count as on.
        const auto onFor = [&](const QString& text) {
            store->put(QLatin1String(key), text);
            // Comparing with a string_view compares the characters; two plain char pointers would
            // compare addresses.
            return key == std::string_view("player_pip") ? prefs.pipEnabled() : prefs.autoplayNext();
        };
        EXPECT_FALSE(onFor(QStringLiteral("off"))) << key;
        EXPECT_TRUE(onFor(QStringLiteral("OFF"))) << key;
        EXPECT_TRUE(onFor(QStringLiteral("false"))) << key;
        EXPECT_TRUE(onFor(QString())) << key;
        EXPECT_TRUE(onFor(QStringLiteral("on"))) << key;
    }

    // Empty pieces between the commas are dropped and a repeated host keeps its first place, so
    // the five pieces leave two hosts.
    store->put(QStringLiteral("player_mpv_hosts_v2"), QStringLiteral(",a.example,,b.example,a.example"));
    EXPECT_EQ(prefs.mpvFirstHosts(), (QStringList{"a.example", "b.example"}));

    store->put(QStringLiteral("player_engine"), QStringLiteral("mpv"));
    EXPECT_EQ(prefs.enginePreference(), EnginePreference::mpv);
    store->put(QStringLiteral("player_engine"), QStringLiteral("MPV"));
    EXPECT_EQ(prefs.enginePreference(), EnginePreference::automatic);

    // Only a plain, supported, lower-case language code gives a locale. A code with a region is
    // not shortened: "pt-BR" does not fall back to "pt".
    const struct {
        const char* stored;
        const char* language; // empty: follows the system
    } languages[] = {
        {"pt", "pt"}, {"system", ""}, {"", ""}, {"pt-BR", ""}, {"pt_BR", ""}, {"sv", ""}, {"EN", ""}, {"de", "de"},
    };
    for (const auto& row : languages) {
        store->put(QStringLiteral("app_language"), QLatin1String(row.stored));
        const std::optional<AppLocale> locale = prefs.appLocale();
        // An absent locale is turned into an empty text, so it can be compared with the empty
        // entries of the table.
        EXPECT_EQ(locale ? locale->toTag() : QString(), QLatin1String(row.language)) << row.stored;
    }
}

TEST(PlayerPreferencesTest, SettersWriteTheStoredForms)
{
    auto store = std::make_shared<PreferenceWriteCountingStore>();
    PlayerPreferences prefs(store);
    runTask(prefs.setFit(VideoFit::standard));
    runTask(prefs.setAutoplayNext(false));
    runTask(prefs.setPipEnabled(true));
    runTask(prefs.setSubtitleLanguage(QStringLiteral("off")));
    // The three-letter code is stored as given, not shortened to "es".
    runTask(prefs.setAudioLanguage(QStringLiteral("spa")));
    runTask(prefs.setAppLocale(AppLocale{QStringLiteral("pt"), {}, {}}));
    EXPECT_EQ(store->getString("player_fit"), "standard");
    EXPECT_EQ(store->getString("player_autoplay_next"), "off");
    EXPECT_EQ(store->getString("player_pip"), "on");
    EXPECT_EQ(store->getString("player_subtitle_language"), "off");
    EXPECT_EQ(store->getString("player_audio_language"), "spa");
    EXPECT_EQ(store->getString("app_language"), "pt");
    EXPECT_EQ(prefs.appLanguageTag(), "pt");
    // Choosing no locale writes the word "system" and does not remove the key; read back, that
    // word gives no locale again.
    runTask(prefs.setAppLocale(std::nullopt));
    EXPECT_EQ(store->getString("app_language"), "system");
    EXPECT_EQ(prefs.fitName(), "standard");
}

TEST(PlayerPreferencesTest, HostListKeepsTwentyAndWritesOnlyChanges)
{
    auto store = std::make_shared<PreferenceWriteCountingStore>();
    PlayerPreferences prefs(store);
    QSignalSpy notified(&prefs, &PlayerPreferences::changed);
    // Fills the list to its limit with h1 to h20, one write for each host.
    for (int i = 1; i <= 20; ++i) runTask(prefs.setMpvFirst(QStringLiteral("h%1").arg(i), true));
    EXPECT_EQ(store->writes, 20);

    // Four calls that change nothing: a host already listed, the removal of one that is not, and
    // an empty name both ways.
    runTask(prefs.setMpvFirst(QStringLiteral("h5"), true));
    runTask(prefs.setMpvFirst(QStringLiteral("nothere"), false));
    runTask(prefs.setMpvFirst(QString(), true));
    runTask(prefs.setMpvFirst(QString(), false));
    EXPECT_EQ(store->writes, 20) << "no-op changes write nothing";
    // h5 was added fifth, so its index is 4; moving it to the end would make it 19.
    EXPECT_EQ(prefs.mpvFirstHosts().indexOf("h5"), 4) << "a repeated add keeps the host's place";

    // The 21st host pushes out the oldest, h1, so the list runs from h2 to h21. With the removal
    // of h10 below, the writes come to 20 + 1 + 1 = 22.
    runTask(prefs.setMpvFirst(QStringLiteral("h21"), true));
    const QStringList hosts = prefs.mpvFirstHosts();
    EXPECT_EQ(hosts.size(), 20);
    EXPECT_EQ(hosts.first(), "h2");
    EXPECT_EQ(hosts.last(), "h21");

    runTask(prefs.setMpvFirst(QStringLiteral("h10"), false));
    EXPECT_FALSE(prefs.mpvFirstHosts().contains("h10"));
    EXPECT_EQ(store->writes, 22);
    EXPECT_EQ(notified.count(), 0) << "the host list notifies nobody";
}

TEST(PlayerPreferencesTest, FailedWriteFailsTheSetterAndNotifiesNobody)
{
    auto store = std::make_shared<PreferenceWriteCountingStore>();
    PlayerPreferences prefs(store);
    QSignalSpy notified(&prefs, &PlayerPreferences::changed);
    store->failing = true;
    EXPECT_THROW(runTask(prefs.setFit(VideoFit::zoom)), IoError);
    // Choosing no locale fails as well, since it too is a write.
    EXPECT_THROW(runTask(prefs.setAppLocale(std::nullopt)), IoError);
    EXPECT_THROW(runTask(prefs.setMpvFirst(QStringLiteral("h"), true)), IoError);
    EXPECT_EQ(notified.count(), 0);
    EXPECT_EQ(prefs.fit(), VideoFit::original);

    // The same object must work again once the store does, with no trace of the failed calls.
    store->failing = false;
    runTask(prefs.setFit(VideoFit::zoom));
    runTask(prefs.setFit(VideoFit::zoom));
    EXPECT_EQ(notified.count(), 2) << "every setter call notifies, even with an unchanged value";
}

class PlayerPreferencesFileTest : public TempDirTest {};

TEST_F(PlayerPreferencesFileTest, NotifiesAfterTheWriteAndSharesTheStore)
{
    const QString file = path("store.json");
    std::shared_ptr<FileKeyValueStore> store = runTask(FileKeyValueStore::open(file));
    PlayerPreferences writer(store);
    const PlayerPreferences reader(store);
    QSignalSpy notified(&writer, &PlayerPreferences::changed);

    // The task is kept and not awaited yet, which gives the next line a moment at which the setter
    // has been called but its save has not been seen to complete.
    QCoro::Task<void> writing = writer.setSubtitleLanguage(QStringLiteral("es"));
    EXPECT_EQ(notified.count(), 0) << "the save runs on a worker; no notice before it completes";
    runTask(std::move(writing));
    EXPECT_EQ(notified.count(), 1);
    // The reader was built before the change and has no part in it; it sees the new value through
    // the shared store.
    EXPECT_EQ(reader.subtitleLanguage(), "es");
    EXPECT_TRUE(readFile("store.json").contains("player_subtitle_language"));

    // A second store opened from the same file shows that the value can be read back from disk,
    // not just from memory.
    std::shared_ptr<FileKeyValueStore> reopened = runTask(FileKeyValueStore::open(file));
    EXPECT_EQ(PlayerPreferences(reopened).subtitleLanguage(), "es");
}
