#pragma once

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "app/player/playback_engine.h"
#include "core/ads/vast_ad.h"

using VastPing = std::function<void(const QString& url)>;
using VastEngineFactory = std::function<std::unique_ptr<PlaybackEngine>()>;

// How the ad page plays: the engine it plays in and the grace after the ad's length after which
// a stalled ad is ended.
struct VastAdPageSettings {
    // Empty: the platform's libmpv engine.
    VastEngineFactory makeEngine;
    std::chrono::milliseconds watchdogGrace = std::chrono::seconds(20);
};

// The ad page's logic: plays the ad in its own engine, reports the impression and the tracking
// events once each, counts down the badge and the skip button, and ends exactly once, with
// done(true) when the ad was completed or skipped and done(false) on an error or a stall.
class VastAdScreenState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the ad presenter")
    Q_PROPERTY(QObject* engine READ engine CONSTANT)
    Q_PROPERTY(bool skippable READ skippable CONSTANT)
    Q_PROPERTY(bool canSkip READ canSkip NOTIFY changed)
    Q_PROPERTY(int skipWaitSeconds READ skipWaitSeconds NOTIFY changed)
    Q_PROPERTY(int secondsLeft READ secondsLeft NOTIFY changed)
    Q_PROPERTY(bool finished READ finished NOTIFY changed)

public:
    VastAdScreenState(VastAd ad, VastPing ping, VastAdPageSettings settings = {}, QObject* parent = nullptr);
    ~VastAdScreenState() override;

    // Listens to the engine, starts the watchdog and opens the ad's media.
    void start();
    // Fires "skip" and ends as completed, once skipping is allowed.
    Q_INVOKABLE void skip();
    // Stops the watchdog and the reports and releases the engine.
    QCoro::Task<void> dispose();

    QObject* engine() const { return engine_.get(); }
    bool skippable() const { return ad_.skipAt.has_value(); }
    bool canSkip() const { return skippable() && position_ >= *ad_.skipAt; }
    // The whole seconds until skipping is allowed, plus one (what the button counts down).
    int skipWaitSeconds() const;
    // The whole seconds left of the ad, from 0 to 9999.
    int secondsLeft() const;
    bool finished() const { return finished_; }
    std::optional<bool> result() const { return result_; }

    // What the engine reports; public so the counting can be checked without playing.
    void reportPosition(std::chrono::milliseconds position);
    void reportDuration(std::chrono::milliseconds duration);
    void reportCompleted(bool completed);
    void reportError();

signals:
    void changed();
    void done(bool completed);

private:
    void fire(const QString& event);
    void pingAll(const QStringList& urls);
    void finish(bool completed, const QString& event = {});
    QCoro::Task<void> openMedia();

    VastAd ad_;
    VastPing ping_;
    VastAdPageSettings settings_;
    std::unique_ptr<PlaybackEngine> engine_;
    QList<QMetaObject::Connection> subscriptions_;
    QTimer watchdog_;
    std::chrono::milliseconds position_{0};
    std::chrono::milliseconds duration_{0};
    QSet<QString> fired_;
    bool finished_ = false;
    bool disposed_ = false;
    std::optional<bool> result_;
};
