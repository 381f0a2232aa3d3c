// The rules behind the player surface: which layer a controller state shows, the error texts,
// the unavailable card's buttons, and the statistics panel's rows and counter growth.
#include <gtest/gtest.h>

#include "app/l10n/app_localizations.h"
#include "app/l10n/app_localizations_lookup.h"
#include "app/widgets/player/playback_stats_rows.h"
#include "app/widgets/player/player_surface_rules.h"

namespace {

// The expected texts come from the same localisation object that is passed to the rules, so the
// tests check which text is chosen and not its wording.
const AppLocalizations& surfaceEnglish()
{
    return lookupAppLocalizations(AppLocale{QStringLiteral("en"), {}, {}});
}

// Leaves the other fields at their defaults, so a case differs from the plain phase just in what
// it sets itself.
PlayerSurfaceInputs surfaceIn(PlayerPhase phase)
{
    PlayerSurfaceInputs inputs;
    inputs.phase = phase;
    return inputs;
}

// Starts from a complete error state, from which callers clear or replace single fields. live is
// true unless a caller says otherwise, so the movie cases pass false.
PlayerSurfaceInputs surfaceError(PlaybackFailure failure, bool live = true)
{
    PlayerSurfaceInputs inputs = surfaceIn(PlayerPhase::error);
    inputs.failure = failure;
    inputs.live = live;
    // A raw message with a known status: for PlaybackFailure::none the rules turn it into the
    // friendly not-found text, and the message itself goes to the technical line.
    inputs.errorMessage = QStringLiteral("HTTP error 404 Not Found");
    return inputs;
}

} // namespace

TEST(PlayerSurfaceRulesTest, LayerPerPhaseAndFlags)
{
    const AppLocalizations& en = surfaceEnglish();
    // The expected content, field by field. technical is optional: no value means that there is no
    // such line, which differs from the empty string used for a missing detail.
    struct Case {
        const char* name;
        PlayerSurfaceInputs in;
        PlayerSurfaceLayer layer;
        QString key, title, detail;
        std::optional<QString> technical;
        bool busy, retry;
    };
    PlayerSurfaceInputs idleItem = surfaceIn(PlayerPhase::idle);
    idleItem.itemName = QStringLiteral("Canal 1");
    PlayerSurfaceInputs reconnecting = surfaceIn(PlayerPhase::reconnecting);
    // Just the 2 of the expected playerReconnecting(2, 4) is set here; the limit of 4 comes from
    // the rules.
    reconnecting.retries = 2;
    reconnecting.failureDetail = QStringLiteral("mpv: stalled");
    // Copied once the retries and the detail are set, so the note is the one difference between
    // the two cases. It takes the place of the retry count, while the technical line stays.
    PlayerSurfaceInputs noted = reconnecting;
    noted.note = QStringLiteral("Saltando la parte dañada…");
    // Holds both a failureDetail and an errorMessage; the failureDetail wins the technical line.
    PlayerSurfaceInputs withDetail = surfaceError(PlaybackFailure::network);
    withDetail.failureDetail = QStringLiteral("mpv: connection refused");
    // A loop's own message becomes the detail unchanged. With no failureDetail, the technical line
    // stays away, so the same text is not shown twice.
    PlayerSurfaceInputs loop = surfaceError(PlaybackFailure::none, false);
    loop.loop = true;
    loop.errorMessage = QStringLiteral("The stream keeps failing at the same point.");
    PlayerSurfaceInputs unavailableMovie = surfaceError(PlaybackFailure::unavailable, false);
    // With neither a message nor a failureDetail left, the card has no technical line.
    unavailableMovie.errorMessage.reset();

    // busy goes with opening and reconnecting. retry is offered for the none and network errors,
    // but not for format or for unavailable, where the card has buttons of its own.
    const Case cases[] = {
        {"idle without an item", surfaceIn(PlayerPhase::idle), PlayerSurfaceLayer::idle, "idle-message",
         en.playerSelectChannel(), "", std::nullopt, false, false},
        {"idle with an item", idleItem, PlayerSurfaceLayer::idle, "idle-message", "Canal 1", "", std::nullopt,
         false, false},
        {"opening", surfaceIn(PlayerPhase::opening), PlayerSurfaceLayer::opening, "opening-message",
         en.playerOpening(), "", std::nullopt, true, false},
        {"reconnecting without a note", reconnecting, PlayerSurfaceLayer::reconnecting,
         "reconnecting-message", en.playerLostSignal(), en.playerReconnecting(2, 4),
         QStringLiteral("mpv: stalled"), true, false},
        {"reconnecting with a note", noted, PlayerSurfaceLayer::reconnecting, "reconnecting-message",
         en.playerLostSignal(), QStringLiteral("Saltando la parte dañada…"), QStringLiteral("mpv: stalled"),
         true, false},
        {"error none", surfaceError(PlaybackFailure::none), PlayerSurfaceLayer::error, "error-none",
         en.playerFailed(), en.errorPlaybackNotFound(), QStringLiteral("HTTP error 404 Not Found"), false,
         true},
        {"error format", surfaceError(PlaybackFailure::format), PlayerSurfaceLayer::error, "error-format",
         en.errorPlaybackIncompatibleTitle(), en.errorPlaybackIncompatibleBody(),
         QStringLiteral("HTTP error 404 Not Found"), false, false},
        {"error network, its detail first", withDetail, PlayerSurfaceLayer::error, "error-network",
         en.errorPlaybackNotStartedTitle(), en.errorPlaybackNetwork(),
         QStringLiteral("mpv: connection refused"), false, true},
        {"unavailable live", surfaceError(PlaybackFailure::unavailable), PlayerSurfaceLayer::unavailable,
         "error-unavailable", en.errorChannelUnavailable(), "", QStringLiteral("HTTP error 404 Not Found"),
         false, false},
        {"unavailable movie, no texts", unavailableMovie, PlayerSurfaceLayer::unavailable,
         "error-unavailable", en.errorContentUnavailable(), "", std::nullopt, false, false},
        {"loop give-up without detail", loop, PlayerSurfaceLayer::error, "error-none", en.playerFailed(),
         QStringLiteral("The stream keeps failing at the same point."), std::nullopt, false, true},
    };
    for (const Case& c : cases) {
        // Names the case in each failure below, as the expectations carry no name themselves.
        SCOPED_TRACE(c.name);
        const PlayerSurfaceContent content = playerSurfaceContent(en, c.in);
        EXPECT_EQ(content.layer, c.layer);
        EXPECT_EQ(content.key, c.key);
        EXPECT_EQ(content.title, c.title);
        EXPECT_EQ(content.detail, c.detail);
        EXPECT_EQ(content.technical, c.technical);
        EXPECT_EQ(content.busy, c.busy);
        EXPECT_EQ(content.retry, c.retry);
        // Holds for each case above, errors included; the detached state below is where the video
        // goes away.
        EXPECT_TRUE(content.showsVideo);
    }

    // Detached: only the pop-out note, whatever the phase.
    for (const PlayerPhase phase : {PlayerPhase::idle, PlayerPhase::opening, PlayerPhase::playing,
                                    PlayerPhase::buffering, PlayerPhase::reconnecting, PlayerPhase::error}) {
        // Filled with what would otherwise bring up the unavailable card or the seek loader, so
        // that anything leaking through the detached state would be seen.
        PlayerSurfaceInputs in = surfaceError(PlaybackFailure::unavailable);
        in.phase = phase;
        in.seeking = true;
        in.detached = true;
        in.itemName = QStringLiteral("Canal 1");
        const PlayerSurfaceContent content = playerSurfaceContent(en, in);
        EXPECT_EQ(content.layer, PlayerSurfaceLayer::detached) << playerPhaseName(phase).toStdString();
        EXPECT_EQ(content.key, QStringLiteral("detached-message"));
        EXPECT_EQ(content.detail, en.playerDetachedDetail(QStringLiteral("Canal 1")));
        // One check for three flags: it fails if any of them is true, but does not say which.
        EXPECT_FALSE(content.showsVideo || content.seekLoader || content.retry);
    }
    // Without an item name there is nothing to put into the detail, so it stays empty. The lambda
    // builds the inputs in place, as they are used once.
    EXPECT_TRUE(playerSurfaceContent(en,
                                     [] {
                                         PlayerSurfaceInputs in = surfaceIn(PlayerPhase::idle);
                                         in.detached = true;
                                         return in;
                                     }())
                    .detail.isEmpty());

    // Playing and buffering show only the video, and the seek loader while a seek is supervised.
    for (const PlayerPhase phase : {PlayerPhase::playing, PlayerPhase::buffering}) {
        // The same inputs are asked before and after seeking is set, so the loader can be traced
        // to that flag alone.
        PlayerSurfaceInputs in = surfaceIn(phase);
        EXPECT_EQ(playerSurfaceContent(en, in).layer, PlayerSurfaceLayer::video);
        EXPECT_FALSE(playerSurfaceContent(en, in).seekLoader);
        in.seeking = true;
        EXPECT_TRUE(playerSurfaceContent(en, in).seekLoader);
    }
    // A seek is not enough for the loader: while opening, the layer's own busy message is shown
    // and the loader stays off.
    PlayerSurfaceInputs seekingWhileOpening = surfaceIn(PlayerPhase::opening);
    seekingWhileOpening.seeking = true;
    EXPECT_FALSE(playerSurfaceContent(en, seekingWhileOpening).seekLoader);
}

TEST(PlayerSurfaceRulesTest, ErrorTextsPerFailure)
{
    const AppLocalizations& en = surfaceEnglish();
    // Differs from the plain none case in the loop flag alone, so any change in the texts comes
    // from it.
    PlayerSurfaceInputs loop = surfaceError(PlaybackFailure::none);
    loop.loop = true;
    PlayerSurfaceInputs loopWithoutText = loop;
    loopWithoutText.errorMessage.reset();
    // texts holds the title and then the detail; an empty QString is the expected detail where the
    // title stands alone.
    struct Case {
        const char* name;
        PlayerSurfaceInputs in;
        PlaybackErrorTexts texts;
    };
    // The first two cases carry the same 404 message: without loop it becomes the friendly text,
    // with loop it passes unchanged. For unavailable, live chooses between the channel and the
    // content title, and the message does not appear.
    const Case cases[] = {
        {"none, friendly",
         surfaceError(PlaybackFailure::none),
         {en.playerFailed(), en.errorPlaybackNotFound()}},
        {"none, loop message unchanged",
         loop,
         {en.playerFailed(), QStringLiteral("HTTP error 404 Not Found")}},
        {"none, loop without message", loopWithoutText, {en.playerFailed(), QString()}},
        {"format",
         surfaceError(PlaybackFailure::format),
         {en.errorPlaybackIncompatibleTitle(), en.errorPlaybackIncompatibleBody()}},
        {"network",
         surfaceError(PlaybackFailure::network),
         {en.errorPlaybackNotStartedTitle(), en.errorPlaybackNetwork()}},
        {"unavailable live",
         surfaceError(PlaybackFailure::unavailable, true),
         {en.errorChannelUnavailable(), QString()}},
        {"unavailable movie",
         surfaceError(PlaybackFailure::unavailable, false),
         {en.errorContentUnavailable(), QString()}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(playbackErrorTexts(en, c.in), c.texts) << c.name;
}

TEST(PlayerSurfaceRulesTest, UnavailableCardButtonsFirstFilled)
{
    const AppLocalizations& en = surfaceEnglish();
    // The last field says whether the button is filled. The alternative needs just this form, as
    // it comes first whenever it is offered; next and back also exist outlined, for when another
    // button stands before them.
    const UnavailableCardButton alternative{QStringLiteral("unavailable-alternative"),
                                            en.playerTryAlternativeSource(), true};
    const UnavailableCardButton nextFilled{QStringLiteral("unavailable-next"), en.playerTryNextChannel(),
                                           true};
    const UnavailableCardButton nextOutlined{QStringLiteral("unavailable-next"), en.playerTryNextChannel(),
                                             false};
    const UnavailableCardButton backFilled{QStringLiteral("unavailable-back"), en.playerBackFromError(),
                                           true};
    const UnavailableCardButton backOutlined{QStringLiteral("unavailable-back"), en.playerBackFromError(),
                                             false};
    struct Case {
        const char* name;
        // Filled by position. Going by the case names, the flags are: an entry, live, something to
        // play with, an alternative and a next channel.
        UnavailableCardOffer offer;
        QList<UnavailableCardButton> buttons;
    };
    // Back closes each list, and the first button is the filled one. A movie gets back alone
    // although its alternative and next flags are set, and so does an offer with no entry or
    // nothing to play with: those conditions come before what was found.
    const Case cases[] = {
        {"live, alternative and next",
         {true, true, true, true, true},
         {alternative, nextOutlined, backOutlined}},
        {"live, next only", {true, true, true, false, true}, {nextFilled, backOutlined}},
        {"movie", {true, false, true, true, true}, {backFilled}},
        {"nothing to play with", {true, true, false, true, true}, {backFilled}},
        {"no entry", {false, true, true, true, true}, {backFilled}},
        {"nothing found", {true, true, true, false, false}, {backFilled}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(unavailableCardButtons(en, c.offer), c.buttons) << c.name;
}

TEST(PlaybackStatsRowsTest, CounterGrowthShowsOnceAndOnlyUpwards)
{
    const QString dropped = QStringLiteral("Dropped (output)");
    // Builds one refresh of the panel: a plain line, and one whose last field marks it as a
    // counter.
    const auto lines = [&](const QString& value) {
        return QList<DiagnosticLine>{{QStringLiteral("Codec"), QStringLiteral("h264"), false},
                                     {dropped, value, true}};
    };
    // One object serves all the steps, since it keeps the last number between refreshes. The steps
    // therefore depend on their order.
    PlaybackStatsCounters counters;
    struct Step {
        QString value;
        QString shown;
        bool grown;
    };
    // Growth is measured from the last number seen: 13 − 10 = 3. Then 2 − 13 = −11 is not shown,
    // but 2 becomes the new base. n/a leaves that base alone, so 5 − 2 gives +3 again.
    const Step steps[] = {
        {"10", "10", false},     // the first refresh shows no growth
        {"13", "13 (+3)", true}, // grew by 3
        {"13", "13", false},     // unchanged
        {"2", "2", false},       // a new engine counts from zero: negative growth is hidden
        {"n/a", "n/a", false},   // not a number: left alone
        {"5", "5 (+3)", true},   // growth from the last number
    };
    for (const Step& step : steps) {
        // Recording comes first: it takes in this refresh, and the rows below are then made from
        // the same lines and the updated counters.
        counters.record(lines(step.value));
        const QList<PlaybackStatsRow> rows = playbackStatsLineRows(lines(step.value), counters);
        // Stops the test if a row is missing, since the next lines index into the list.
        ASSERT_EQ(rows.size(), 2);
        EXPECT_EQ(rows[0], (PlaybackStatsRow{QStringLiteral("Codec"), QStringLiteral("h264"), false}));
        EXPECT_EQ(rows[1], (PlaybackStatsRow{dropped, step.shown, step.grown})) << step.value.toStdString();
    }
    // In hex this is F6 C8 5F, the colour the signal tests expect for three bars.
    EXPECT_EQ(playbackStatsAmber(), QColor(246, 200, 95));
}

TEST(PlaybackStatsRowsTest, FixedRowsNameEngineFitWindowAndRefreshRate)
{
    const AppLocalizations& en = surfaceEnglish();
    PlaybackStatsFixed fixed;
    // The two sizes lie on either side of a half: 1919.6 rounds up to 1920 and 1080.2 down to
    // 1080. Cutting the fraction off would give 1919 and fail.
    fixed.windowPixels = QSizeF(1919.6, 1080.2);
    // Shown with one decimal, so 59.94 reads 59.9.
    fixed.refreshRate = 59.94;
    fixed.fit = VideoFit::zoom;
    // No engine is set yet. The four rows are there all the same, in a fixed order, and the first
    // says that there is none.
    const QList<PlaybackStatsRow> none = playbackStatsFixedRows(en, fixed);
    ASSERT_EQ(none.size(), 4);
    EXPECT_EQ(none[0], (PlaybackStatsRow{en.statsEngine(), en.engineNone(), false}));
    EXPECT_EQ(none[1].label, en.statsAspectRatio());
    EXPECT_EQ(none[1].value, en.videoFitZoom());
    EXPECT_EQ(none[2], (PlaybackStatsRow{en.statsWindow(), QStringLiteral("1920×1080 px"), false}));
    EXPECT_EQ(none[3], (PlaybackStatsRow{en.statsRefreshRate(), QStringLiteral("59.9 Hz"), false}));
    // Only the engine changes from here on, so row 0 is read again by itself. The mpv name is a
    // fixed string, while the native one comes from the localisation.
    fixed.engine = EngineKind::mpv;
    EXPECT_EQ(playbackStatsFixedRows(en, fixed)[0].value, QStringLiteral("mpv (libmpv)"));
    fixed.engine = EngineKind::native;
    EXPECT_EQ(playbackStatsFixedRows(en, fixed)[0].value, en.engineNative());
}
