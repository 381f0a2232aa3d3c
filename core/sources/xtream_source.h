#pragma once

#include "core/sources/playlist_source.h"

// A panel account: the playlist is the panel's M3U export, the guide its "xmltv.php".
class XtreamSource final : public PlaylistSource {
public:
    XtreamSource(QString id, QString name, QString serverUrl, QString username, QString password);

    const QString& serverUrl() const { return m_serverUrl; }
    const QString& username() const { return m_username; }
    const QString& password() const { return m_password; }
    // Stream container asked from the export; never stored.
    QString output() const { return QStringLiteral("ts"); }

    // The server address normalized, without trailing "/" in its path.
    QUrl serverUri() const;
    QUrl playlistUri() const override;
    QUrl xmltvUri() const;
    // The login check ("player_api.php" with the account only).
    QUrl loginCheckUri() const;
    QList<QUrl> guideUris(const Playlist& playlist) const override;

protected:
    QString type() const override { return QStringLiteral("xtream"); }
    Members extraMembers() const override;

private:
    QString m_serverUrl;
    QString m_username;
    QString m_password;
};
