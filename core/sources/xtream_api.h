#pragma once

#include "core/sources/form_query.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

class XtreamSource;

// One account on an Xtream Codes panel: the panel's base URL (scheme, authority and an optional
// path prefix, in the case received), the user name and the password (both percent-decoded).
// It has no equality of its own: panels are told apart by hostKey().
class XtreamApi {
public:
    XtreamApi(QString baseUrl, QString username, QString password);

    // A panel source's account on its server URI.
    static XtreamApi forSource(const XtreamSource& source);
    // From a panel stream URL ".../(live|movie|series)/<user>/<password>/<file>".
    static std::optional<XtreamApi> fromStreamUrl(const QString& url);
    // From a panel export link ".../get.php?username=...&password=...".
    static std::optional<XtreamApi> fromPlaylistUri(const QUrl& uri);

    const QString& baseUrl() const { return m_baseUrl; }
    const QString& username() const { return m_username; }
    const QString& password() const { return m_password; }

    // The key of every per-panel cache: lower-cased host and a port other than the scheme's
    // default. It names cache files, so user information in the address never enters it.
    QString hostKey() const;

    // "player_api.php" with username, password, action and the extra parameters in order.
    QUrl action(const QString& name, const FormFields& extra = {}) const;
    QUrl vodInfoUri(const QString& streamId) const;
    QUrl seriesInfoUri(const QString& seriesId) const;
    QUrl seriesListUri() const;

private:
    QString m_baseUrl;
    QString m_username;
    QString m_password;
};

// The stream id of a movie or episode URL: its file name up to the first "."; nothing for live.
std::optional<QString> xtreamStreamId(const QString& url);

// The keys under which series details are filed and looked up: the normalized title, then
// "loose:" and the loose channel-name form when that is different and not empty.
QStringList seriesInfoKeys(const QString& title);
