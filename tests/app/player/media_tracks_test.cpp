/*
 * Checks how mediaTracksFrom turns libmpv's raw track lists, with the audio and subtitle ids in
 * force, into the tracks a player can offer. One fixed set of lists runs through a table of
 * selections, then once more with nothing selected to check labels and language codes.
 */
#include <gtest/gtest.h>

#include "app/l10n/app_localizations_lookup.h"
#include "app/player/mpv_playback_engine.h"

namespace {

MpvRawTrack raw(const char* id, std::optional<QString> language = {}, std::optional<QString> codec = {})
{
    MpvRawTrack track;
    track.id = QLatin1String(id);
    track.language = language;
    track.codec = codec;
    return track;
}

QStringList idsOf(const QList<MediaTrack>& tracks)
{
    QStringList ids;
    for (const MediaTrack& track : tracks) ids.append(track.id);
    return ids;
}

} // namespace

TEST(MediaTracksFromTest, FiltersAndSelects)
{
    const AppLocalizations& english = lookupAppLocalizations(AppLocale{QStringLiteral("en"), {}, {}});
    MpvTrackLists lists;
    lists.audio = {raw("auto"), raw("1", "spa"), raw("2")};
    // Only 3 and 5 may survive: "no" is not a track, 4 and 6 are picture formats, and 5 stays
    // although its codec is unknown. The upper-case codec name must be recognised too.
    lists.subtitles = {raw("no"), raw("3", "eng", "subrip"), raw("4", "spa", "HDMV_PGS_SUBTITLE"), raw("5", "fre"),
                       raw("6", "ita", "dvd_subtitle")};
    // The first two columns go in, the last two must come out. Audio falls back to the first
    // listed track, subtitles to none.
    const struct {
        std::optional<QString> aid;
        std::optional<QString> sid;
        std::optional<QString> selectedAudio;
        std::optional<QString> selectedSubtitle;
    } rows[] = {
        {"2", "3", "2", "3"},
        {"no", "5", "1", "5"},                   // "aid" names no listed track: the first one
        {std::nullopt, std::nullopt, "1", std::nullopt},
        {"1", "4", "1", std::nullopt},           // a picture subtitle is never selected
        {"1", "no", "1", std::nullopt},
    };
    for (const auto& row : rows) {
        const MediaTracks tracks = mediaTracksFrom(lists, row.aid, row.sid, english);
        EXPECT_EQ(idsOf(tracks.audio), (QStringList{"1", "2"}));
        EXPECT_EQ(idsOf(tracks.subtitles), (QStringList{"3", "5"}));
        EXPECT_EQ(tracks.selectedAudio, row.selectedAudio);
        EXPECT_EQ(tracks.selectedSubtitle, row.selectedSubtitle);
        EXPECT_TRUE(tracks.subtitlesSupported);
    }
    const MediaTracks tracks = mediaTracksFrom(lists, std::nullopt, std::nullopt, english);
    EXPECT_EQ(tracks.audio[0].label, "Spanish");
    EXPECT_EQ(tracks.audio[0].language, "es");
    // Raw track "2" is third in its list, but "auto" is left out, so its label counts 2.
    EXPECT_EQ(tracks.audio[1].label, english.trackUntitled(2)) << "positions count listed tracks only";
    EXPECT_EQ(tracks.subtitles[1].label, "French");
    EXPECT_TRUE(mediaTracksFrom({}, std::nullopt, std::nullopt, english).isEmpty());
}
