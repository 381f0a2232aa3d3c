/*
 * Covers the choices made before playback: the stream format read from a URL's path, the engine
 * preference read from its stored name, and the order in which engines are tried. Nothing is
 * opened; each function maps plain values to plain values.
 */
#include <gtest/gtest.h>

#include "core/player/engine_policy.h"
#include "core/player/stream_format.h"

TEST(StreamFormatTest, FromThePath)
{
    // Only the path's ending counts, in any letter case and with outer spaces ignored:
    // "1.M3U8?token=x.ts" is HLS although the query ends in .ts. A path without an ending stays
    // unknown.
    const struct {
        const char* url;
        StreamFormat format;
    } rows[] = {
        {"http://h/live/a/b/1.M3U8?token=x.ts", StreamFormat::hls},
        {"  https://h/list.m3u  ", StreamFormat::hls},
        {"http://h/live/a/b/1.ts", StreamFormat::mpegTs},
        {"http://h/x.M2TS#frag", StreamFormat::mpegTs},
        {"http://h/live/user/pass/123", StreamFormat::unknown},
        {"http://h/live/user/pass/123.mkv", StreamFormat::progressive},
        {"http://h/a.mp3", StreamFormat::progressive},
        {"", StreamFormat::unknown},
    };
    for (const auto& row : rows) EXPECT_EQ(detectStreamFormat(row.url), row.format) << row.url;
}

TEST(EnginePolicyTest, PreferenceNamesMatchExactly)
{
    // Wrong case, like a missing value, falls back to automatic.
    EXPECT_EQ(parseEnginePreference(QStringLiteral("Mpv")), EnginePreference::automatic);
    EXPECT_EQ(parseEnginePreference(QStringLiteral("mpv")), EnginePreference::mpv);
    EXPECT_EQ(parseEnginePreference(QStringLiteral("system")), EnginePreference::system);
    EXPECT_EQ(parseEnginePreference(std::nullopt), EnginePreference::automatic);
    EXPECT_EQ(enginePreferenceName(EnginePreference::automatic), "auto");
    EXPECT_EQ(engineKindName(EngineKind::native), "native");
}

TEST(EnginePolicyTest, OrderStillYieldsLibmpv)
{
    const QList<EngineKind> candidates = engineCandidates();
    EXPECT_EQ(candidates, QList<EngineKind>{EngineKind::mpv});
    EXPECT_EQ(engineOrder(candidates, {}, true), QList<EngineKind>{EngineKind::mpv});
    EXPECT_EQ(engineOrder(candidates, {EngineKind::mpv}, false), QList<EngineKind>{EngineKind::mpv})
        << "a kind that lost the stream moves back but is still tried";
    EXPECT_EQ(engineOrder(candidates, {EngineKind::native}, false), QList<EngineKind>{EngineKind::mpv});

    // With two kinds, mpv moves ahead of native in the first call and behind it once it has lost
    // the stream; neither is dropped.
    const QList<EngineKind> both{EngineKind::native, EngineKind::mpv};
    EXPECT_EQ(engineOrder(both, {}, true), (QList<EngineKind>{EngineKind::mpv, EngineKind::native}));
    EXPECT_EQ(engineOrder(both, {EngineKind::mpv}, false),
              (QList<EngineKind>{EngineKind::native, EngineKind::mpv}));
}
