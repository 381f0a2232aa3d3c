/*
 * Pins down the rules of the player's small value types: when a state counts as live, what
 * equality and hashing take in, how tracks are found by id, and how enums and exceptions turn into
 * text. The values are built directly, so no engine runs.
 */
#include <gtest/gtest.h>

#include "core/player/playback_exception.h"
#include "core/player/playback_values.h"

using namespace std::chrono_literals;

TEST(PlaybackStateTest, LiveBelowTwoSeconds)
{
    PlaybackState state;
    // The limit itself is no longer live: 1900ms is below it, 2000ms is on it.
    state.duration = 1900ms;
    EXPECT_TRUE(state.isLive());
    state.duration = 2000ms;
    EXPECT_FALSE(state.isLive());
}

TEST(PlaybackStateTest, EmptyStateAndEquality)
{
    const PlaybackState empty = PlaybackState::empty();
    EXPECT_FALSE(empty.playing);
    EXPECT_EQ(empty.position, 0ms);
    EXPECT_EQ(empty.duration, 0ms);
    EXPECT_FALSE(empty.bufferedAhead.has_value());
    EXPECT_TRUE(empty.isLive());

    PlaybackState buffered = empty;
    buffered.bufferedAhead = 0ms;
    EXPECT_NE(buffered, empty) << "no buffered-ahead and zero buffered-ahead differ";
    PlaybackState same = buffered;
    EXPECT_EQ(same, buffered);
    // Equal states must hash alike, or a hash container would fail to find them.
    EXPECT_EQ(qHash(same), qHash(buffered));
}

TEST(MediaTracksTest, SelectionTakesPartInEquality)
{
    MediaTracks off;
    off.subtitles = {{"3", "English", "en"}};
    MediaTracks on = off;
    on.selectedSubtitle = "3";
    EXPECT_NE(off, on);
    EXPECT_EQ(on.subtitleById("3")->label, "English");
    // Audio and subtitle ids are looked up apart, so a subtitle's "3" is no audio track.
    EXPECT_FALSE(on.audioById("3").has_value());

    const MediaTracks empty = MediaTracks::empty();
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_TRUE(empty.subtitlesSupported);
    EXPECT_FALSE(empty.selectedAudio || empty.selectedSubtitle);
}

TEST(MediaTracksTest, FirstTrackWithTheIdWins)
{
    MediaTracks tracks;
    tracks.audio = {{"1", "First", std::nullopt}, {"1", "Second", std::nullopt}};
    EXPECT_EQ(tracks.audioById("1")->label, "First");
}

TEST(PlaybackValuesTest, TextForms)
{
    EXPECT_EQ(toString(EngineStatus::buffering), "EngineStatus.buffering");
    EXPECT_EQ(toString(PlaybackFailure::unavailable), "PlaybackFailure.unavailable");
}

TEST(PlaybackExceptionTest, KeepsOneLineAndTheTimeoutFlag)
{
    // The cut falls before the \r, so no stray carriage return stays in the message.
    const PlaybackException failure("first line\r\nsecond line", true);
    EXPECT_EQ(failure.message(), "first line");
    EXPECT_STREQ(failure.what(), "first line");
    EXPECT_TRUE(failure.isStartTimeout());
    EXPECT_FALSE(PlaybackException("x").isStartTimeout());
}
