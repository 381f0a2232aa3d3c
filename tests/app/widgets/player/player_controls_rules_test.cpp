// The rules behind the player's controls bar, seek bar and track menu.
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "app/l10n/app_localizations.h"
#include "app/l10n/app_localizations_lookup.h"
#include "app/theme/app_palette.h"
#include "app/widgets/player/player_controls_layout.h"
#include "app/widgets/player/player_signal_texts.h"
#include "app/widgets/player/seek_bar_geometry.h"
#include "app/widgets/player/seek_key_stepper.h"
#include "app/widgets/player/track_menu_entries.h"
#include "tests/support/fake_player_clock.h"

using namespace std::chrono_literals;

namespace {

// Passed to the code under test and also used to build the expected strings, so a reworded text
// does not break the comparisons.
const AppLocalizations& controlsEnglish()
{
    return lookupAppLocalizations(AppLocale{QStringLiteral("en"), {}, {}});
}

} // namespace

TEST(PlayerControlsLayoutTest, WidthBudgetDropsTheMenusFirst)
{
    // The inputs are filled by position: width, live, picture-in-picture, then flags that the case
    // names tell apart. remaining is the width left after the fixed parts, and the flags after it
    // say which controls stay.
    struct Case {
        const char* name;
        PlayerControlsInputs in;
        double remaining;
        bool tracks, fit, volume, skip, signal, fullscreen;
    };
    // The sums show what each part costs: 16 in each row, 110 with the volume slider, 96 with the
    // skip buttons, 36 with the signal, 72 for live. A wider bar can therefore show less. At 290
    // live, the signal fits and leaves 290 − 268 = 22, too little for the tracks menu; at 289 the
    // signal is dropped, and the 57 left are enough for it. The fit menu needs more: it shows at
    // 150 and is gone at 98.
    const Case cases[] = {
        {"preview 600 with pop-out",
         {600, false, false, false, false, true},
         150,
         true,
         true,
         true,
         true,
         true,
         true},
        {"preview 440 with pop-out",
         {440, false, false, false, false, true},
         -10,
         false,
         false,
         true,
         true,
         true,
         true},
        {"fullscreen 500", {500, false, false, true, false, false}, 98, true, false, true, true, true, true},
        {"live at 290",
         {290, true, false, true, false, false},
         290 - 16 - 144 - 36 - 72,
         false,
         false,
         false,
         false,
         true,
         true},
        {"live at 289",
         {289, true, false, true, false, false},
         289 - 16 - 144 - 72,
         true,
         false,
         false,
         false,
         false,
         true},
        {"live at 330",
         {330, true, false, true, false, false},
         330 - 16 - 144 - 36 - 72,
         true,
         false,
         false,
         false,
         true,
         true},
        {"movie at 329",
         {329, false, false, true, false, false},
         329 - 16 - 144 - 96,
         true,
         false,
         false,
         true,
         false,
         true},
        {"PiP hides fullscreen",
         {800, false, true, true, false, false},
         800 - 16 - 110 - 144 - 96 - 36,
         true,
         true,
         true,
         true,
         true,
         false},
        {"PiP in the windowed gallery route",
         {800, false, true, true, true, false},
         800 - 16 - 110 - 144 - 48 - 96 - 36,
         true,
         true,
         true,
         true,
         true,
         true},
        {"PiP in the preview",
         {800, false, true, false, false, true},
         800 - 16 - 110 - 192 - 48 - 96 - 36,
         true,
         true,
         true,
         true,
         true,
         true},
    };
    for (const Case& c : cases) {
        const PlayerControlsLayout layout = PlayerControlsLayout::of(c.in);
        // May be negative: the 440 case gives 440 − 450 = −10, which is not raised to zero.
        EXPECT_DOUBLE_EQ(layout.remaining, c.remaining) << c.name;
        EXPECT_EQ(layout.tracksMenu, c.tracks) << c.name;
        EXPECT_EQ(layout.fitMenu, c.fit) << c.name;
        EXPECT_EQ(layout.volumeSlider, c.volume) << c.name;
        EXPECT_EQ(layout.skipButtons, c.skip) << c.name;
        EXPECT_EQ(layout.signal, c.signal) << c.name;
        EXPECT_EQ(layout.fullscreenButton, c.fullscreen) << c.name;
        // The seek bar and the live time exclude each other and depend on live alone, not on the
        // width.
        EXPECT_EQ(layout.seekBar, !c.in.live) << c.name;
        EXPECT_EQ(layout.liveTime, c.in.live) << c.name;
    }
}

// Gives each test a stepper on a two-hour clip, playing at one minute. Time passes only through
// advance() on the fake clock, so delays are exact and nothing waits.
class SeekKeyStepperTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The fake clock goes in before any key is pressed, so that the delay before a seek runs
        // on it.
        stepper.setClock(clock);
        stepper.setDurationMs(std::chrono::milliseconds(2h).count());
        stepper.setPositionMs(std::chrono::milliseconds(1min).count());
    }

    std::shared_ptr<FakePlayerClock> clock = std::make_shared<FakePlayerClock>();
    SeekKeyStepper stepper;
    // Declared after stepper, since members are built in order and a spy needs a finished object
    // to connect to.
    QSignalSpy seeks{&stepper, &SeekKeyStepper::seekRequested};
    QSignalSpy wakes{&stepper, &SeekKeyStepper::woke};
};

TEST_F(SeekKeyStepperTest, QuickPressesAddUpToOneSeekAfterTheLast)
{
    // The presses are 1 s apart, so 2 s pass between the first and the third without a seek: each
    // press starts the wait again.
    for (int press = 0; press < 3; ++press) {
        EXPECT_TRUE(stepper.onKey(Qt::Key_Right, false));
        clock->advance(1s);
    }
    // 60 s + 3 × 10 s: presses add to the pending target, not to the playing position.
    EXPECT_EQ(stepper.target(), 90s);
    EXPECT_EQ(wakes.count(), 3);
    // The loop already let 1 s pass after the last press. These 499 ms make 1.499 s, and the next
    // millisecond completes the wait of 1.5 s.
    clock->advance(499ms);
    EXPECT_EQ(seeks.count(), 0);
    clock->advance(1ms);
    ASSERT_EQ(seeks.count(), 1);
    EXPECT_EQ(seeks.at(0).at(0).toLongLong(), 90000);
    EXPECT_FALSE(stepper.pending());
}

TEST_F(SeekKeyStepperTest, AHeldKeyAcceleratesAndARestartBeginsAtTenSeconds)
{
    stepper.setPositionMs(0);
    std::chrono::milliseconds expected = 10s;
    EXPECT_TRUE(stepper.onKey(Qt::Key_Right, false));
    for (int repeat = 1; repeat <= 17; ++repeat) {
        EXPECT_TRUE(stepper.onKey(Qt::Key_Right, true));
        // From 10 s, five repeats of 30 s reach 160 s, ten of 60 s reach 760 s and two of 300 s
        // reach 1360 s. That is far from the two-hour end, so no clamping hides a wrong step.
        expected += repeat <= 5 ? 30s : repeat <= 15 ? 60s : 300s;
        EXPECT_EQ(stepper.target(), expected) << repeat;
    }
    EXPECT_TRUE(stepper.onKey(Qt::Key_Left, false));
    EXPECT_EQ(stepper.target(), expected - 10s) << "a new press steps 10 s from the pending target";
    // The clock never moved in this test, so the whole hold is still one pending seek.
    EXPECT_EQ(seeks.count(), 0);
}

TEST_F(SeekKeyStepperTest, TargetsStayWithinTheClipAndAZeroDurationDoesNothing)
{
    stepper.setPositionMs(5000);
    // 5 s − 10 s would be −5 s; the target stops at 0.
    stepper.onKey(Qt::Key_Left, false);
    EXPECT_EQ(stepper.target(), 0ms);
    stepper.setDurationMs(20000);
    // From the pending 0, the press gives 10 s, the first repeat 40 s, cut to 20 s, and the second
    // stays there.
    for (int repeat = 0; repeat < 3; ++repeat)
        stepper.onKey(Qt::Key_Right, repeat > 0);
    EXPECT_EQ(stepper.target(), 20s);

    // Drops the pending target, so that the check for a zero duration starts with none.
    stepper.cancel();
    stepper.setDurationMs(0);
    EXPECT_TRUE(stepper.onKey(Qt::Key_Right, false)) << "handled, so the view does not seek either";
    EXPECT_FALSE(stepper.pending());
    clock->advance(2s);
    EXPECT_EQ(seeks.count(), 0);
}

TEST_F(SeekKeyStepperTest, EscapeCancelsSelectAndFocusLossCommit)
{
    // The return value tells the caller whether the key was used. With no seek pending, these
    // three are left to the view.
    EXPECT_FALSE(stepper.onKey(Qt::Key_Escape, false)) << "nothing pending: the view's Escape";
    EXPECT_FALSE(stepper.onKey(Qt::Key_Return, false));
    EXPECT_FALSE(stepper.onKey(Qt::Key_Space, false));

    stepper.onKey(Qt::Key_Right, false);
    EXPECT_TRUE(stepper.onKey(Qt::Key_Escape, false));
    EXPECT_FALSE(stepper.pending());
    EXPECT_EQ(stepper.targetMs(), 60000) << "back on the playing position";
    clock->advance(2s);
    EXPECT_EQ(seeks.count(), 0);

    stepper.onKey(Qt::Key_Right, false);
    // The pending 70 s has to survive this repeat, since the Enter below commits it.
    EXPECT_TRUE(stepper.onKey(Qt::Key_Return, true)) << "a repeat of select does nothing";
    EXPECT_EQ(seeks.count(), 0);
    EXPECT_TRUE(stepper.onKey(Qt::Key_Enter, false));
    ASSERT_EQ(seeks.count(), 1);
    EXPECT_EQ(seeks.at(0).at(0).toLongLong(), 70000);

    // The test doesn't move the playing position after the seek, so this step counts from 60 s
    // again: 60 − 10 = 50.
    stepper.onKey(Qt::Key_Left, false);
    // Gaining focus commits nothing; only the loss below does.
    stepper.focusChanged(true);
    EXPECT_EQ(seeks.count(), 1);
    stepper.focusChanged(false);
    ASSERT_EQ(seeks.count(), 2);
    EXPECT_EQ(seeks.at(1).at(0).toLongLong(), 50000);
    clock->advance(2s);
    EXPECT_EQ(seeks.count(), 2) << "the timer went with the commit";
}

TEST(SeekBarGeometryTest, FractionsAndTheBubbleSlotStayInside)
{
    // A width of 224 less 12 on each side leaves a travel of 200, so x = 112 gives (112 − 12) /
    // 200 = 0.5. Points outside the travel are held at 0 or 1, and a width of 24 leaves no travel
    // to divide by.
    EXPECT_DOUBLE_EQ(SeekBarGeometry::fractionAt(12, 224), 0.0);
    EXPECT_DOUBLE_EQ(SeekBarGeometry::fractionAt(112, 224), 0.5);
    EXPECT_DOUBLE_EQ(SeekBarGeometry::fractionAt(0, 224), 0.0);
    EXPECT_DOUBLE_EQ(SeekBarGeometry::fractionAt(500, 224), 1.0);
    EXPECT_DOUBLE_EQ(SeekBarGeometry::fractionAt(10, 24), 0.0) << "no travel";

    // The bubble is 64 wide and centred over the point: 112 − 32 = 80. At the ends, 12 − 32 = −20
    // becomes 0, and 212 − 32 = 180 becomes 224 − 64 = 160.
    EXPECT_DOUBLE_EQ(SeekBarGeometry::bubbleLeft(0.5, 224), 112 - 32);
    EXPECT_DOUBLE_EQ(SeekBarGeometry::bubbleLeft(0.0, 224), 0.0);
    EXPECT_DOUBLE_EQ(SeekBarGeometry::bubbleLeft(1.0, 224), 224 - 64);
    EXPECT_DOUBLE_EQ(SeekBarGeometry::bubbleLeft(0.5, 40), 0.0) << "narrower than the bubble";
}

TEST(PlayerSignalTextsTest, ColoursAndTooltipLines)
{
    EXPECT_EQ(playerSignalColor(0), QColor::fromRgba(AppPalette::error));
    EXPECT_EQ(playerSignalColor(1), QColor(0xFF, 0x6B, 0x7A));
    EXPECT_EQ(playerSignalColor(2), QColor(0xFF, 0x9F, 0x43));
    EXPECT_EQ(playerSignalColor(3), QColor(0xF6, 0xC8, 0x5F));
    EXPECT_EQ(playerSignalColor(4), QColor(0x4A, 0xDE, 0x9B));
    // Five bars share the colour of four.
    EXPECT_EQ(playerSignalColor(5), QColor(0x4A, 0xDE, 0x9B));

    const AppLocalizations& en = controlsEnglish();
    PlayerSignalValues values;
    values.bars = 3;
    values.interruptions = 2;
    const QString summary = en.playerSignalSummary(en.playerSignalLabel("3"), en.playerSignalDetail("3", 2));
    EXPECT_EQ(playerSignalLines(en, values), QStringList{summary});
    // The comparison above takes both sides from the same texts; this one ties three bars to the
    // actual English wording.
    EXPECT_TRUE(summary.contains("Fair signal")) << summary.toStdString();

    values.bufferAhead = 2500ms;
    values.bufferLevel = 2;
    values.planWait = 3500ms;
    // The times reach the texts in seconds: 2500 ms as 2.5 and 3500 ms as 3.5. The extra
    // parentheses keep the commas inside the braces from splitting the macro's arguments.
    EXPECT_EQ(playerSignalLines(en, values),
              (QStringList{summary, en.playerSignalBuffer(2.5), en.playerSignalTuning(3.5)}));
    // bufferLevel is still 2: without the time ahead, the level alone gives no line.
    values.bufferAhead.reset();
    EXPECT_EQ(playerSignalLines(en, values), (QStringList{summary, en.playerSignalTuning(3.5)}));
}

TEST(TrackMenuEntriesTest, SectionsNotesAndMarks)
{
    using Kind = TrackMenuEntry::Kind;
    const AppLocalizations& en = controlsEnglish();
    // Flattens the menu to one string per entry: choices by key, everything else by text, so a
    // separator is an empty string. A check mark is added to marked entries of either sort.
    const auto shape = [](const QList<TrackMenuEntry>& entries) {
        QStringList out;
        for (const TrackMenuEntry& e : entries)
            out.append((e.kind == Kind::choice ? e.key : e.text) +
                       (e.marked ? QStringLiteral(" ✓") : QString()));
        return out;
    };

    // Without subtitle support a note takes the place of the choices, the off entry included.
    MediaTracks none;
    none.subtitlesSupported = false;
    EXPECT_EQ(shape(trackMenuEntries(none, en)),
              (QStringList{en.playerTracksAudioHeader(), en.playerTracksNoAudio(), QString(),
                           en.playerTracksSubtitlesHeader(), en.playerSubtitlesUnsupported()}));

    // With no subtitle selected, the off entry carries the mark, and the note that there are none
    // follows it.
    MediaTracks noSubtitles;
    noSubtitles.audio = {{"1", "English", "en"}};
    noSubtitles.selectedAudio = "1";
    EXPECT_EQ(shape(trackMenuEntries(noSubtitles, en)),
              (QStringList{en.playerTracksAudioHeader(), "audio-1 ✓", QString(),
                           en.playerTracksSubtitlesHeader(), "subtitle-off ✓", en.playerNoSubtitles()}));

    MediaTracks full;
    full.audio = {{"1", "Spanish", "es"}, {"2", "English", "en"}};
    full.subtitles = {{"3", "Spanish", "es"}, {"4", "English", "en"}};
    full.selectedAudio = "2";
    full.selectedSubtitle = "3";
    const QList<TrackMenuEntry> entries = trackMenuEntries(full, en);
    EXPECT_EQ(shape(entries),
              (QStringList{en.playerTracksAudioHeader(), "audio-1", "audio-2 ✓", QString(),
                           en.playerTracksSubtitlesHeader(), "subtitle-off", "subtitle-3 ✓", "subtitle-4"}));
    // The indexes count headers and separators too: 2 is the second audio track, 5 the off entry
    // and 6 the first subtitle.
    EXPECT_EQ(entries[2].id, "2");
    EXPECT_FALSE(entries[2].subtitle);
    // Off is a subtitle choice without an id, which tells it apart from a real track.
    EXPECT_EQ(entries[5].id, std::nullopt);
    EXPECT_TRUE(entries[5].subtitle);
    EXPECT_EQ(entries[6].text, "Spanish");
}
