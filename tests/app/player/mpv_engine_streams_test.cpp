/*
 * Plays real streams from the loopback server and checks what the engine tells libmpv and what it
 * reports back: buffer properties, track labels and selection, HLS handling and diagnostics.
 * Properties are read through the engine's player, which exists only between open and dispose, so
 * each test reads them before disposing. Where the subject is which HLS segment comes first, the
 * evidence is the server's own request log instead of the engine's state.
 */
#include "mpv_engine_fixture.h"

#include <QDir>

#include "app/l10n/app_localizations_lookup.h"
#include "core/player/buffer_tuner.h"

using namespace std::chrono_literals;

namespace {

// Gives -1 for text that is not a number, such as the empty text of an unset property, so that a
// comparison with an expected value fails instead of matching a 0.
double numberOf(const QString& text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? value : -1;
}

// Keeps the order in which the server lists its requests and skips playlists, so the first entry
// after a given point is the segment playback began with.
QStringList segmentRequests(const LoopbackHttpServer& server)
{
    QStringList segments;
    for (const HttpRequest& request : server.requests())
        if (request.path.endsWith(".ts")) segments.append(QString::fromUtf8(request.path));
    return segments;
}

} // namespace

TEST_F(MpvEngineTest, BufferPlansReadBackAndLightPlansRestoreTheStart)
{
    serveFile("/clip.mp4", MediaClips::mp4());
    auto engine = makeEngine();
    StreamRequest deep = request(server.url("/clip.mp4"));
    // This plan must come out as an 8 s wait after a stall, 120 s of read-ahead and 128 MiB of
    // demuxer memory, all in force by the time open returns.
    deep.plan = BufferTuner::planFor(false, 4);
    runTask(engine->open(deep));
    MpvPlayer& player = *engine->player();
    const auto property = [&](const char* name) { return numberOf(runTask(player.getProperty(QLatin1String(name)))); };
    EXPECT_DOUBLE_EQ(property("cache-pause-wait"), 8.0);
    EXPECT_EQ(runTask(player.getProperty(QStringLiteral("cache-pause-initial"))), "yes");
    EXPECT_DOUBLE_EQ(property("cache-secs"), 120.0);
    EXPECT_DOUBLE_EQ(property("demuxer-readahead-secs"), 120.0);
    EXPECT_DOUBLE_EQ(property("demuxer-max-bytes"), 128.0 * 1024 * 1024);

    // Applied to the running player. The lighter plan has to undo the 120 s values as well as set
    // its own: read-ahead goes back to 1 s and cache-secs rises above 120, so a plan that merely
    // left them alone would fail here.
    runTask(engine->applyBuffer(BufferTuner::planFor(true, 2)));
    EXPECT_DOUBLE_EQ(property("cache-pause-wait"), 3.5);
    EXPECT_DOUBLE_EQ(property("demuxer-max-bytes"), 67108864.0);
    EXPECT_DOUBLE_EQ(property("demuxer-readahead-secs"), 1.0) << "libmpv's own starting value";
    EXPECT_GT(property("cache-secs"), 120.0) << "libmpv's own starting value";
    runTask(engine->dispose());
}

TEST_F(MpvEngineTest, TracksAreLabelledNormalisedAndSwitch)
{
    // Labels are built in the remembered locale. It outlives the test, so it is forgotten again at
    // the end to keep it from reaching later ones.
    rememberAppLocale(AppLocale{QStringLiteral("en"), {}, {}});
    serveFile("/tracks.mkv", MediaClips::mkvWithTracks());
    auto engine = makeEngine();
    runTask(engine->open(request(server.url("/tracks.mkv"))));
    // The track list may come in after open has returned. The assertion ends the test here if it
    // doesn't, since the lines below index into the list.
    ASSERT_TRUE(spinUntil([&] { return engine->tracks().audio.size() == 2; }, 5s));
    const MediaTracks tracks = engine->tracks();
    const AppLocalizations& english = currentL10n();
    // Language, title and channel layout are all part of this label, while the second track,
    // expected as plain "English", shows a label of the language alone.
    EXPECT_EQ(tracks.audio[0].label,
              english.trackWithLayout(english.trackLanguageAndTitle("Spanish", "Latino"), QStringLiteral("5.1")));
    EXPECT_EQ(tracks.audio[0].language, "es");
    EXPECT_EQ(tracks.audio[1].label, "English");
    EXPECT_EQ(tracks.audio[1].language, "en");
    ASSERT_EQ(tracks.subtitles.size(), 2);
    EXPECT_EQ(tracks.subtitles[0].label, "Spanish");
    EXPECT_EQ(tracks.subtitles[1].language, "en");
    EXPECT_EQ(tracks.selectedAudio, tracks.audio[0].id);

    runTask(engine->selectAudio(tracks.audio[1].id));
    EXPECT_EQ(engine->tracks().selectedAudio, tracks.audio[1].id);
    runTask(engine->selectSubtitle(tracks.subtitles[1].id));
    EXPECT_EQ(engine->tracks().selectedSubtitle, tracks.subtitles[1].id);
    runTask(engine->selectSubtitle(std::nullopt));
    EXPECT_EQ(engine->tracks().selectedSubtitle, std::nullopt);
    // Track 1 is still selected from above, so this tells a refused id apart from a fall back to
    // the first track, which would select track 0.
    runTask(engine->selectAudio(QStringLiteral("99")));
    EXPECT_EQ(engine->tracks().selectedAudio, tracks.audio[1].id) << "an unknown id changes nothing";
    runTask(engine->dispose());
    forgetRememberedAppLocale();
}

TEST_F(MpvEngineTest, WholeHlsPlaysAndAFileSegmentNever)
{
    const QDir hls(MediaClips::hlsFolder());
    serveFile("/hls/index.m3u8", hls.filePath(QStringLiteral("index.m3u8")));
    for (int i = 0; i < MediaClips::hlsSegmentCount(); ++i)
        serveFile(QStringLiteral("/hls/seg%1.ts").arg(i).toUtf8(), hls.filePath(QStringLiteral("seg%1.ts").arg(i)));
    // Playing the same segments over HTTP first shows that they are sound, so the failures below
    // come from where the segments lie and not from what they hold.
    auto whole = makeEngine();
    runTask(whole->open(request(server.url("/hls/index.m3u8"))));
    runTask(whole->dispose());

    // The playlist itself comes over HTTP, but its entries are file URLs to a segment that exists
    // and can be played.
    const QByteArray local = QUrl::fromLocalFile(hls.filePath(QStringLiteral("seg0.ts"))).toEncoded();
    server.route("/local.m3u8", HttpResponse::text("#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXT-X-MEDIA-SEQUENCE:0\n"
                                                   "#EXTINF:1.0,\n" + local + "\n#EXTINF:1.0,\n" + local +
                                                   "\n#EXT-X-ENDLIST\n"));
    // The live edge adds to the demuxer's options; it must not drop the protocol whitelist.
    for (const bool edge : {false, true}) {
        SCOPED_TRACE(edge ? "live edge" : "default start");
        auto engine = makeEngine(3s);
        StreamRequest request = this->request(server.url("/local.m3u8"));
        request.liveEdge = edge;
        // The text is not looked at: openFailure already fails the test if the opening succeeds.
        // The position of 0 below then shows that nothing was played.
        openFailure(*engine, request);
        EXPECT_EQ(engine->playback().position, 0ms);
        runTask(engine->dispose());
    }
}

TEST_F(MpvEngineTest, LiveEdgeStartsAtTheNewestSegment)
{
    const QDir hls(MediaClips::hlsFolder());
    for (int i = 0; i < MediaClips::hlsSegmentCount(); ++i)
        serveFile(QStringLiteral("/seg%1.ts").arg(i).toUtf8(), hls.filePath(QStringLiteral("seg%1.ts").arg(i)));
    // A live window (no end tag) that stays put, so where playback starts depends on nothing
    // but the playlist: libavformat's default start is three segments before the newest.
    QByteArray live = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:1\n#EXT-X-MEDIA-SEQUENCE:2\n";
    // Lists segments 2 to 7. The newest is 7, and three from the end (7, 6, 5) makes 5, which
    // gives the two expected paths at the end of the loop.
    for (int i = 2; i < 8; ++i) live += "#EXTINF:1.0,\nseg" + QByteArray::number(i) + ".ts\n";
    server.route("/live.m3u8", HttpResponse::text(live));
    for (const bool edge : {true, false}) {
        SCOPED_TRACE(edge ? "live edge" : "default start");
        // The server keeps its log across both rounds, so this count is the index of the first
        // segment asked for in this one.
        const qsizetype before = segmentRequests(server).size();
        auto engine = makeEngine();
        // The local variable hides the fixture's method of the same name, hence this->.
        StreamRequest request = this->request(server.url("/live.m3u8"));
        request.liveEdge = edge;
        // Not awaited yet: the playlist never ends and only the first request matters, so the
        // opening goes on while the lines below watch the server.
        QCoro::Task<void> opening = engine->open(request);
        // The first segment asked for tells where playback starts; no need to wait for more.
        ASSERT_TRUE(spinUntil([&] { return segmentRequests(server).size() > before; }, 10s));
        // Read before the dispose, while there is still a player to ask.
        const QString demuxerOptions = runTask(engine->player()->getProperty(QStringLiteral("demuxer-lavf-o")));
        EXPECT_EQ(demuxerOptions.contains(QLatin1String("live_start_index=-1")), edge);
        EXPECT_TRUE(demuxerOptions.contains(QLatin1String("protocol_whitelist"))) << "kept beside the live edge";
        // The opening is collected only after this, but still inside the round, so that it doesn't
        // outlive the engine it works on.
        runTask(engine->dispose());
        try {
            runTask(std::move(opening), 2s);
        } catch (const PlaybackException&) {
            // Disposed before the first frame: cancelled, which is fine here.
        }
        EXPECT_EQ(segmentRequests(server).at(before), edge ? "/seg7.ts" : "/seg5.ts");
    }
}

TEST_F(MpvEngineTest, DiagnosticsOfAPlayingClip)
{
    rememberAppLocale(AppLocale{QStringLiteral("en"), {}, {}});
    serveFile("/clip.mp4", MediaClips::mp4());
    auto engine = makeEngine();
    EXPECT_TRUE(runTask(engine->diagnostics()).isEmpty()) << "no player yet";
    runTask(engine->open(request(server.url("/clip.mp4"))));
    const QList<DiagnosticLine> lines = runTask(engine->diagnostics());
    const AppLocalizations& english = currentL10n();
    const auto find = [&](const QString& label) -> std::optional<DiagnosticLine> {
        for (const DiagnosticLine& line : lines)
            if (line.label == label) return line;
        return std::nullopt;
    };
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.first().label, english.engineDecoder());
    // The fixture turns hardware decoding off, so software is the only right answer on any
    // machine.
    EXPECT_EQ(lines.first().value, english.engineDecoderSoftware());
    ASSERT_TRUE(find(english.engineCodec()));
    EXPECT_TRUE(find(english.engineCodec())->value.startsWith(QLatin1String("h264")));
    ASSERT_TRUE(find(english.engineVideoResolution()));
    EXPECT_EQ(find(english.engineVideoResolution())->value, QStringLiteral("160×120"));
    ASSERT_TRUE(find(english.engineContentFps()));
    EXPECT_EQ(find(english.engineContentFps())->value, "25.000 fps");
    // A picture this small decodes on one thread, which starts sooner.
    EXPECT_EQ(runTask(engine->player()->getProperty(QStringLiteral("vd-lavc-threads"))), "1");
    // Compares for equality on every line, so it fails both when one of these four is not marked
    // as a counter and when some other line is.
    for (const DiagnosticLine& line : lines)
        EXPECT_EQ(line.counter, line.label == english.engineDroppedDecoder() || line.label == english.engineDroppedOutput() ||
                                    line.label == english.engineDelayed() || line.label == english.engineMistimed())
            << line.label.toStdString();
    runTask(engine->dispose());
    EXPECT_TRUE(runTask(engine->diagnostics()).isEmpty());
    forgetRememberedAppLocale();
}
