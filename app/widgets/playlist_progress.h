#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "app/l10n/app_localizations.h"
#include "app/loading/playlist_load_progress.h"

class QJSEngine;
class QQmlEngine;

// The title of a playlist load's stage: downloading (also while connecting), processing, or
// the provider being slow.
QString playlistStageTitle(const AppLocalizations& l10n, PlaylistLoadStage stage);
// The counts under it: "Connecting…" until the first byte, then the megabytes received (one
// decimal, a point in every language) with the entries read once there are any.
QString playlistDetailLine(const AppLocalizations& l10n, const PlaylistLoadProgress& progress);

// The same texts for the screens, in the language named by `localeName` (screens pass
// l10n.localeName, so a language change evaluates the text again). Stages are given by name:
// "connecting", "downloading", "processing", "slow".
class PlaylistTexts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static PlaylistTexts* create(QQmlEngine*, QJSEngine*) { return new PlaylistTexts; }

    Q_INVOKABLE QString stageTitle(const QString& localeName, const QString& stage) const;
    Q_INVOKABLE QString detailLine(const QString& localeName, const QString& stage, double entries,
                                   double bytes) const;
    // The notice over a saved copy shown after a failed refresh: when it was saved, then why the
    // refresh failed.
    Q_INVOKABLE QString syncNotice(const QString& localeName, const QDateTime& savedAt, const QDateTime& now,
                                   const QString& failure) const;

private:
    PlaylistTexts() = default;
};
