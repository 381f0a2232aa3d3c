// Tracks, seeks, volume and fit of the player controller end to end: real libmpv (no screen, no
// sound) on the loopback server, with the preferences in a store file.
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include "app/player/player_controller.h"
#include "app/player/player_preferences.h"
#include "app/stores/file_key_value_store.h"
#include "mpv_engine_fixture.h"
#include "tracked_engines_fixture.h"

using namespace std::chrono_literals;

// Runs the controller against an engine that really decodes, so state arrives with a delay and the
// tests wait for it with spinUntil. Each test calls makeController() itself and then plays one of
// the served clips.
class PlayerControllerTracksTest : public TrackedEnginesTest<MpvEngineTest> {
protected:
    void SetUp() override
    {
        TrackedEnginesTest::SetUp();
        // The tests rely on what these clips hold: the mkv has two audio and two subtitle tracks,
        // in Spanish and English, while the mp4 and the live stream have one audio track each.
        serveFile("/movie/user/pass/7.mkv", MediaClips::mkvWithTracks());
        serveFile("/movie/user/pass/8.mp4", MediaClips::mp4());
        serveFile("/live/user/pass/9.ts", MediaClips::mpegTs());
        store = runTask(FileKeyValueStore::open(path(QStringLiteral("store.json"))));
        preferences = std::make_unique<PlayerPreferences>(store);
    }

    // Needs the preferences SetUp made, as the options take a plain pointer to them. The function
    // passed on builds a new engine with the same settings at each call.
    void makeController()
    {
        PlayerControllerOptions options;
        options.preferences = preferences.get();
        makeTrackedController(options, [this] {
            // In real time, so that the 5 s clip is still playing while the test acts.
            MpvEngineSettings settings;
            settings.headless = true;
            settings.cacheDirectory = path(QStringLiteral("cache"));
            // The null audio output of mpv drops the sound but still keeps playback at normal
            // speed; hwdec=no decodes in software, so no graphics hardware is needed.
            settings.extraOptions = {{"ao", "null"}, {"hwdec", "no"}};
            return std::make_unique<MpvPlaybackEngine>(settings);
        });
    }

    // Plays the path and waits until its tracks are listed.
    void playUntilTracks(const char* path, int audioTracks)
    {
        play(server.url(path), QStringLiteral("Película"));
        // Waits for the exact number of audio tracks as well as the phase, because the tests read
        // the track list right after this returns.
        ASSERT_TRUE(spinUntil(
            [&] {
                return controller->phase() == PlayerPhase::playing &&
                       controller->tracks().audio.size() == audioTracks;
            },
            15s));
    }

    // The stored value as the store file holds it.
    QString storedValue(const QString& key)
    {
        // Saves run on a worker; the setter completed after its save, but give it a moment.
        QString value;
        // Reads the file itself and not the store object, so a value found here has reached the
        // disk. The result of the wait is ignored: if the key stays missing for 2 s, the empty
        // text is returned and the caller's comparison fails.
        spinUntil(
            [&] {
                value = QJsonDocument::fromJson(readFile(QStringLiteral("store.json")))
                            .object()
                            .value(key)
                            .toString();
                return !value.isEmpty();
            },
            2s);
        return value;
    }

    // The engine made last, so after a retry this is the new one; null before the first has been
    // made.
    MpvPlaybackEngine* engine() const { return engines.isEmpty() ? nullptr : engines.last().data(); }
    // Returns the first track in list order with exactly this language, or nullopt if there is
    // none.
    std::optional<QString> trackIdOf(const QList<MediaTrack>& list, const QString& language) const
    {
        for (const MediaTrack& track : list)
            if (track.language == language) return track.id;
        return std::nullopt;
    }

    std::shared_ptr<FileKeyValueStore> store;
    std::unique_ptr<PlayerPreferences> preferences;
};

TEST_F(PlayerControllerTracksTest, StoredAudioIsSelectedOncePerOpeningAttempt)
{
    // The clip lists Spanish first, which libmpv takes by itself.
    runTask(preferences->setAudioLanguage(QStringLiteral("eng")));
    makeController();
    playUntilTracks("/movie/user/pass/7.mkv", 2);
    // The preference holds "eng" while the tracks carry two-letter codes, so this also shows that
    // the three-letter form finds the "en" track.
    const std::optional<QString> english = trackIdOf(controller->tracks().audio, QStringLiteral("en"));
    const std::optional<QString> spanish = trackIdOf(controller->tracks().audio, QStringLiteral("es"));
    ASSERT_TRUE(english && spanish);
    EXPECT_TRUE(spinUntil([&] { return controller->tracks().selectedAudio == english; }, 5s));

    // A change made behind the preference's back stands for the rest of this attempt.
    runTask(engine()->selectAudio(*spanish));
    // The condition is never true, so this simply keeps events running for 300 ms, time in which
    // an unwanted second selection would show.
    spinUntil([] { return false; }, 300ms);
    EXPECT_EQ(controller->tracks().selectedAudio, spanish);

    // The next attempt applies it again.
    runTask(controller->retry());
    playUntilTracks("/movie/user/pass/7.mkv", 2);
    EXPECT_TRUE(spinUntil([&] { return controller->tracks().selectedAudio == english; }, 5s));
}

TEST_F(PlayerControllerTracksTest, StoredOffTurnsSubtitlesOffOnceAndCyclingStoresTheChoice)
{
    makeController();
    playUntilTracks("/movie/user/pass/7.mkv", 2);
    // Establishes that a subtitle is on when nothing is stored; without this, finding none after
    // storing "off" would prove little.
    ASSERT_TRUE(spinUntil([&] { return controller->tracks().selectedSubtitle.has_value(); }, 5s))
        << "libmpv picks a subtitle by itself";
    // Stopping makes the next play a new opening, which is when the stored value is applied.
    runTask(controller->stop());

    runTask(preferences->setSubtitleLanguage(QStringLiteral("off")));
    playUntilTracks("/movie/user/pass/7.mkv", 2);
    EXPECT_TRUE(spinUntil([&] { return !controller->tracks().selectedSubtitle.has_value(); }, 5s));

    // A manual choice afterwards is not undone.
    const QList<MediaTrack> subtitles = controller->tracks().subtitles;
    // The checks below depend on the order in the clip: the first subtitle is stored as "es", the
    // second as "en".
    ASSERT_EQ(subtitles.size(), 2);
    runTask(controller->selectSubtitle(subtitles[1].id));
    spinUntil([] { return false; }, 300ms);
    EXPECT_EQ(controller->tracks().selectedSubtitle, subtitles[1].id);
    EXPECT_EQ(storedValue(QStringLiteral("player_subtitle_language")), "en");
    runTask(controller->selectSubtitle(std::nullopt));

    // off → first → second → off
    EXPECT_EQ(runTask(controller->cycleSubtitles()), subtitles[0].label);
    EXPECT_EQ(controller->tracks().selectedSubtitle, subtitles[0].id);
    EXPECT_EQ(storedValue(QStringLiteral("player_subtitle_language")), "es");
    // Each call returns the label of the track it turned on, and nullopt for the step from the
    // last track to off.
    EXPECT_EQ(runTask(controller->cycleSubtitles()), subtitles[1].label);
    EXPECT_EQ(controller->tracks().selectedSubtitle, subtitles[1].id);
    EXPECT_EQ(runTask(controller->cycleSubtitles()), std::nullopt);
    EXPECT_EQ(controller->tracks().selectedSubtitle, std::nullopt);
    // Off is stored as a word of its own, which keeps it apart from a key that was never written.
    EXPECT_EQ(storedValue(QStringLiteral("player_subtitle_language")), "off");

    // A manual audio pick stores its language.
    const std::optional<QString> english = trackIdOf(controller->tracks().audio, QStringLiteral("en"));
    ASSERT_TRUE(english);
    runTask(controller->selectAudio(*english));
    EXPECT_EQ(controller->tracks().selectedAudio, english);
    EXPECT_EQ(storedValue(QStringLiteral("player_audio_language")), "en");
}

TEST_F(PlayerControllerTracksTest, OneAudioTrackDoesNotCycle)
{
    makeController();
    playUntilTracks("/movie/user/pass/8.mp4", 1);
    const MediaTracks before = controller->tracks();
    // With nothing to switch to, the call returns nullopt, leaves the track state equal in full
    // and stores no language.
    EXPECT_EQ(runTask(controller->cycleAudio()), std::nullopt);
    EXPECT_EQ(controller->tracks(), before);
    EXPECT_FALSE(preferences->audioLanguage().has_value());
}

TEST_F(PlayerControllerTracksTest, SeeksAreClampedAndLiveStreamsAreNotSought)
{
    makeController();
    playUntilTracks("/movie/user/pass/8.mp4", 1);
    // The upper limit of a seek is the duration, which may still be 0 when the tracks are listed.
    ASSERT_TRUE(spinUntil([&] { return controller->durationMs() > 0; }, 5s));
    const std::chrono::milliseconds duration{controller->durationMs()};

    auto seeking = controller->seekTo(duration + 60s);
    // The target is read before the task is awaited, so it must be set, already clamped, by the
    // call itself: 60 s past the end becomes the duration, and -5 s becomes 0.
    EXPECT_EQ(controller->seekTarget(), duration);
    runTask(std::move(seeking));
    seeking = controller->seekTo(-5s);
    EXPECT_EQ(controller->seekTarget(), 0ms);
    runTask(std::move(seeking));

    // Paused, the target is never played past: the supervision settles by itself.
    if (controller->playback().playing) runTask(controller->togglePause());
    // Waits until the pause is reported, so the next seek starts from a paused state.
    ASSERT_TRUE(spinUntil([&] { return !controller->playback().playing; }, 5s));
    runTask(controller->seekTo(2s));
    EXPECT_TRUE(controller->seeking());
    EXPECT_TRUE(spinUntil([&] { return !controller->seeking(); }, 3s));
    EXPECT_FALSE(controller->playback().playing);

    playUntilTracks("/live/user/pass/9.ts", 1);
    runTask(controller->seekTo(2s));
    runTask(controller->seekBy(10s));
    // On a live stream both calls complete without an error and leave no target behind.
    EXPECT_FALSE(controller->seeking());
    EXPECT_FALSE(controller->seekTarget().has_value());
}

TEST_F(PlayerControllerTracksTest, VolumeMuteAndFitReachTheEngine)
{
    makeController();
    playUntilTracks("/movie/user/pass/8.mp4", 1);
    // Asks mpv itself; its volume runs to 100 where the controller's runs to 1.0.
    const auto mpvVolume = [&] {
        return runTask(engine()->player()->getProperty(QStringLiteral("volume"))).toDouble();
    };

    runTask(controller->toggleMute());
    // Called while muted: 1.7 is cut to 1.0, and setting a volume also lifts the mute, so mpv gets
    // 100.
    runTask(controller->setVolume(1.7));
    EXPECT_DOUBLE_EQ(controller->volume(), 1.0);
    EXPECT_FALSE(controller->muted());
    EXPECT_DOUBLE_EQ(mpvVolume(), 100.0);
    runTask(controller->toggleMute());
    // Muting reaches mpv as a volume of 0.
    EXPECT_DOUBLE_EQ(mpvVolume(), 0.0);
    runTask(controller->setVolume(-1));
    EXPECT_DOUBLE_EQ(controller->volume(), 0.0);

    runTask(controller->setVideoFit(VideoFit::stretch));
    EXPECT_EQ(engine()->videoFit(), VideoFit::stretch);
    EXPECT_EQ(storedValue(QStringLiteral("player_fit")), "stretch");
    // Unlike the fit, the volume leaves no entry under this key.
    EXPECT_TRUE(store->getString(QStringLiteral("player_volume")) == std::nullopt);
}
