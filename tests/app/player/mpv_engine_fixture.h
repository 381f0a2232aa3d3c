/*
 * Shared base for the engine tests: it builds engines from common settings, serves clips from a
 * loopback HTTP server and turns failed openings into text to compare. A test that needs something
 * else takes engineSettings, changes it and constructs its engine directly.
 */
#pragma once

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <memory>

#include "app/player/mpv_playback_engine.h"
#include "core/player/playback_exception.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/media_clips.h"
#include "tests/support/run_task.h"
#include "tests/support/temp_dir.h"

// Real libmpv without screen or sound, playing as fast as it decodes.
class MpvEngineTest : public TempDirTest {
protected:
    std::unique_ptr<MpvPlaybackEngine> makeEngine(std::chrono::milliseconds startTimeout = std::chrono::seconds(10))
    {
        return std::make_unique<MpvPlaybackEngine>(engineSettings(startTimeout));
    }

    MpvEngineSettings engineSettings(std::chrono::milliseconds startTimeout = std::chrono::seconds(10))
    {
        MpvEngineSettings settings;
        settings.startTimeout = startTimeout;
        settings.headless = true;
        settings.cacheDirectory = path(QStringLiteral("cache"));
        // The untimed pair keeps video and the null audio output from waiting for the clock, and
        // hardware decoding is off so that results don't hang on the machine's GPU.
        settings.extraOptions = {{"ao", "null"}, {"untimed", "yes"}, {"ao-null-untimed", "yes"}, {"hwdec", "no"},
                                 {"gpu-hwdec-interop", "no"}};
        // Copied while the settings are built, so engineOptions must be filled before the engine
        // is made.
        settings.extraOptions += engineOptions;
        return settings;
    }

    static StreamRequest request(const QUrl& url)
    {
        StreamRequest request;
        request.url = url.toString();
        return request;
    }

    // Opens and returns the failure text, or fails the test when the opening succeeds.
    static QString openFailure(MpvPlaybackEngine& engine, StreamRequest request,
                               std::chrono::milliseconds limit = std::chrono::seconds(15))
    {
        // Only a PlaybackException counts as the expected failure; another exception goes on to
        // the test. After a success the test is marked failed but carries on with an empty text.
        try {
            runTask(engine.open(std::move(request)), limit);
        } catch (const PlaybackException& failure) {
            return failure.message();
        }
        ADD_FAILURE() << "the opening succeeded";
        return {};
    }

    void serveFile(const QByteArray& path, const QString& file)
    {
        HttpResponse response;
        response.body = MediaClips::readAll(file);
        response.honourRange = true;
        server.route(path, response);
    }

    LoopbackHttpServer server;
    // Added to every engine made from here on: a case's own libmpv limits.
    MpvPlayer::Options engineOptions;
};
