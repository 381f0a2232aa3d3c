/*
 * Sets up what an end-to-end ad test needs: a loopback server for documents, clip and tracking, a
 * QML window with the navigator, and a presenter that plays ads in it. A test publishes a VAST
 * document with serveDocument, points a service at it and shows the ad through a gate. The
 * tracking addresses written into the document lead back to the same server, so tracked() tells
 * from the request log what the player reported. The window has to exist before the presenter and
 * outlive it, because the presenter works on the navigator found inside it.
 */
#pragma once

#include <QQmlEngine>
#include <gtest/gtest.h>

#include <memory>

#include "app/player/mpv_playback_engine.h"
#include "app/ads/ad_presenter.h"
#include "app/ads/interstitial_ad_gate.h"
#include "app/ads/vast_interstitial_service.h"
#include "app/l10n/app_l10n_context.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/media_clips.h"
#include "tests/support/qml_window.h"
#include "tests/support/run_task.h"
#include "tests/support/temp_dir.h"

// An ad server, its tracking endpoints and the ad's clip, all on one loopback server, and a
// window holding the ad navigator with a registered presenter whose pages play in real libmpv
// without screen or sound.
class AdTestFixture : public TempDirTest {
protected:
    // The routes come first and the presenter last, since it needs the navigator that the window
    // creates.
    void SetUp() override
    {
        TempDirTest::SetUp();
        HttpResponse clip;
        clip.body = MediaClips::readAll(MediaClips::mp4());
        clip.honourRange = true;
        server.route("/clip.mp4", clip);
        // Paths without a route of their own land here. Tracking requests get an empty text, and
        // the rest a 404, which tests use for a missing clip.
        server.route("*", [](const HttpRequest& request) {
            return request.path.startsWith("/t/") ? HttpResponse::text("") : HttpResponse::text("", 404);
        });
        window = std::make_unique<QmlWindow>(
            "Window { width: 640; height: 360\n AdNavigator { anchors.fill: parent } }",
            [](QQmlEngine& engine) {
                // A fixed language keeps the page's texts independent of the machine's locale.
                auto* l10n = new AppL10nContext(engine, &engine);
                l10n->setFixedLocale(AppLocale::fromTag(QStringLiteral("en")));
            });
        presenter = std::make_unique<AdPresenter>(window->find<QObject>(QStringLiteral("ad-navigator")),
                                                  pageSettings());
    }

    void TearDown() override
    {
        // Goes before the window, whose navigator it was given.
        presenter.reset();
        window.reset();
        TempDirTest::TearDown();
    }

    // Builds settings for a player without a window. A test that wants another limit to end the ad
    // first can raise the engine's start timeout.
    VastAdPageSettings pageSettings(std::chrono::milliseconds engineStartTimeout = std::chrono::seconds(10))
    {
        VastAdPageSettings settings;
        MpvEngineSettings engine;
        engine.headless = true;
        engine.startTimeout = engineStartTimeout;
        engine.cacheDirectory = path(QStringLiteral("cache"));
        // The null audio output and the untimed options let mpv run through the clip without
        // keeping to real time, so tests finish sooner. Hardware decoding is off, which keeps the
        // graphics driver out of it.
        engine.extraOptions = {{"ao", "null"},
                               {"untimed", "yes"},
                               {"ao-null-untimed", "yes"},
                               {"hwdec", "no"},
                               {"gpu-hwdec-interop", "no"}};
        // The engine settings are captured by value, so the factory still works after this
        // function has returned and gives a new engine on each call.
        settings.makeEngine = [engine] { return std::make_unique<MpvPlaybackEngine>(engine); };
        // Time allowed beyond the ad's length before the watchdog ends it: an ad of 1 s is cut off
        // after about 1.8 s.
        settings.watchdogGrace = std::chrono::milliseconds(800);
        return settings;
    }

    // An inline document for media at `mediaPath`, with every tracking event on /t/<event>.
    QString inlineDocument(const QString& mediaPath, const QString& duration = QStringLiteral("00:00:05"),
                           const QString& linearAttributes = {}) const
    {
        QString tracking;
        for (const char* event : {"start", "firstQuartile", "midpoint", "thirdQuartile", "complete", "skip"})
            tracking += QStringLiteral("<Tracking event=\"%1\">%2</Tracking>")
                            .arg(QLatin1String(event),
                                 server.url(QStringLiteral("/t/") + QLatin1String(event)).toString());
        // The six values go in through a single arg call, which does not search inserted text for
        // markers, so a percent sign in an address stays as it is. Note that the duration is %5
        // and the attributes of Linear are %6.
        return QStringLiteral(
                   "<VAST version=\"3.0\"><Ad id=\"e2e\"><InLine><AdSystem>test</AdSystem>"
                   "<Impression>%1</Impression><Error><![CDATA[%2]]></Error><Creatives><Creative>"
                   "<Linear%6><Duration>%5</Duration><TrackingEvents>%3</TrackingEvents><MediaFiles>"
                   "<MediaFile type=\"video/mp4\" width=\"160\" height=\"120\">%4</MediaFile>"
                   "</MediaFiles></Linear></Creative></Creatives></InLine></Ad></VAST>")
            .arg(server.url("/t/impression").toString(),
                 server.url("/t/error").toString() + "?code=[ERRORCODE]", tracking,
                 server.url(mediaPath).toString(), duration, linearAttributes);
    }

    void serveDocument(const QByteArray& path, const QString& document)
    {
        server.route(path, HttpResponse::text(document.toUtf8()).withHeader("Content-Type", "text/xml"));
    }

    // An empty path gives a service with an empty tag template instead of the server's root
    // address.
    std::shared_ptr<VastInterstitialService> service(const QString& tagPath)
    {
        return std::make_shared<VastInterstitialService>(tagPath.isEmpty() ? QString()
                                                                           : server.url(tagPath).toString());
    }

    // The tracking requests so far, as their path after "/t/" and their query.
    QStringList tracked() const
    {
        QStringList paths;
        // A request for /t/error?code=405 is listed as "error?code=405". The order is that of the
        // server's log.
        for (const HttpRequest& request : server.requests())
            if (request.path.startsWith("/t/")) paths.append(QString::fromUtf8(request.target.mid(3)));
        return paths;
    }

    bool pageShown() const { return window->item(QStringLiteral("vast-ad-screen")) != nullptr; }

    // Members are destroyed in reverse order, so the presenter goes before the window and the
    // server last, as in TearDown.
    LoopbackHttpServer server;
    std::unique_ptr<QmlWindow> window;
    std::unique_ptr<AdPresenter> presenter;
};
