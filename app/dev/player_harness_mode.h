#pragma once

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class AppL10nContext;
class PlayerController;
class QQmlApplicationEngine;

// What the developer page's up-next overlay plays: the entry it hands over, from the start.
class PlayerHarnessActions : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the developer page")
public:
    PlayerHarnessActions(PlayerController* player, QObject* parent);
    Q_INVOKABLE void play(const QVariant& item);

private:
    QPointer<PlayerController> player_;
};

// The developer page of the player, started with --player-harness=URL instead of the main
// window: the libmpv engine plays URL in the video view. --harness-fit=NAME picks the video fit,
// --harness-language=CODE the interface language, --gallery-size=WxH the window size, and
// --screenshot=PATH saves the window as a PNG once the picture shows, then quits. Extra libmpv
// options for a look under the hood: VEXILO_HARNESS_MPV="name=value;name=value".
// --harness-state=NAME plays through a player controller and shows the controls bar over the
// picture: "controls", "seek-bubble", "tracks-menu" or "fit-menu" (a live URL shows the live bar);
// or the player surface over it: "surface", "opening" (saved while the URL opens), "unavailable"
// and "error" (saved once the opening failed), and "stats" (the statistics panel).
// "upnext-card" and "upnext-suggestions" play URL to its end and show the up-next overlay there,
// with a next entry or with suggestions only (a short clip: the screenshot waits at most 30 s).
// The player view: "view", "view-route", "view-asleep", "view-stats" and "view-notice".
struct PlayerHarnessOptions {
    bool requested = false;
    QString url;
    QString fit;
    QString language;
    QString screenshotPath;
    QString state;
    QSize size;
};

PlayerHarnessOptions parsePlayerHarnessOptions(const QStringList& arguments);

// Loads the page and starts playing; false when the page could not be created.
bool startPlayerHarness(QQmlApplicationEngine& engine, AppL10nContext& l10n,
                        const PlayerHarnessOptions& options);
