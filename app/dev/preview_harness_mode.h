#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

class AppL10nContext;
class QQmlApplicationEngine;

// The developer page of the home's preview pane, started with --preview-harness (or
// --preview-harness=URL to play URL in the preview's player) instead of the main window: the
// info pane of a stand-in entry beside or under the player. --harness-state=NAME picks the entry:
// "live" (a channel with its programme on now and the next one), "live-estimated" (a programme
// read from the channel's name, the logo standing in for its picture), "live-no-guide", "movie"
// (with details), "movie-loading", "episode", "detached" or "none". --preview-layout=wide|stacked|
// alone arranges it; --harness-language=CODE, --gallery-size=WxH and --screenshot=PATH as on the
// player's page.
struct PreviewHarnessOptions {
    bool requested = false;
    QString url;
    QString state;
    QString layout;
    QString language;
    QString screenshotPath;
    QSize size;
};

PreviewHarnessOptions parsePreviewHarnessOptions(const QStringList& arguments);

// Loads the page; false when it could not be created.
bool startPreviewHarness(QQmlApplicationEngine& engine, AppL10nContext& l10n,
                         const PreviewHarnessOptions& options);
