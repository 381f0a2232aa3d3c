/*
 * Turns a panel account into the addresses to download from or check the login with. The server
 * text is kept as given and normalized by serverUri() on each call; scriptUri() then adds a script
 * name and query to that base for every request. The stored record gets the original text, not the
 * normalized address.
 */
#include "xtream_source.h"

#include "core/sources/form_query.h"
#include "core/sources/source_validation.h"

#include <QRegularExpression>

XtreamSource::XtreamSource(QString id, QString name, QString serverUrl, QString username, QString password)
    : PlaylistSource(std::move(id), std::move(name)), m_serverUrl(std::move(serverUrl)),
      m_username(std::move(username)), m_password(std::move(password))
{
}

QUrl XtreamSource::serverUri() const
{
    QUrl uri(SourceValidation::normalizeUrl(m_serverUrl));
    QString path = uri.path(QUrl::FullyEncoded);
    qsizetype end = path.size();
    while (end > 0 && path.at(end - 1) == QLatin1Char('/'))
        --end;
    path.truncate(end);
    // The path is already encoded. QUrl's default mode for setPath would encode the percent signs
    // again and turn "%20" into "%2520".
    uri.setPath(path, QUrl::TolerantMode);
    return uri;
}

namespace {

QUrl scriptUri(const QUrl& server, const QString& script, FormFields query)
{
    return withPathAndQuery(server, server.path(QUrl::FullyEncoded) + script, query);
}

} // namespace

QUrl XtreamSource::playlistUri() const
{
    return scriptUri(serverUri(), QStringLiteral("/get.php"),
                     {{QStringLiteral("username"), m_username},
                      {QStringLiteral("password"), m_password},
                      {QStringLiteral("type"), QStringLiteral("m3u_plus")},
                      {QStringLiteral("output"), output()}});
}

QUrl XtreamSource::xmltvUri() const
{
    return scriptUri(serverUri(), QStringLiteral("/xmltv.php"),
                     {{QStringLiteral("username"), m_username}, {QStringLiteral("password"), m_password}});
}

QUrl XtreamSource::loginCheckUri() const
{
    return scriptUri(serverUri(), QStringLiteral("/player_api.php"),
                     {{QStringLiteral("username"), m_username}, {QStringLiteral("password"), m_password}});
}

QList<QUrl> XtreamSource::guideUris(const Playlist&) const
{
    // The panel's guide is used whatever the playlist itself says.
    return {xmltvUri()};
}

PlaylistSource::Members XtreamSource::extraMembers() const
{
    // The order here is the order in the stored text; the raw server text keeps a record unchanged
    // when it is read and written again.
    return {{QStringLiteral("serverUrl"), m_serverUrl},
            {QStringLiteral("username"), m_username},
            {QStringLiteral("password"), m_password}};
}
