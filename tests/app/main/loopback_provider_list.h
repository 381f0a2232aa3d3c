#pragma once

#include <QRegularExpression>
#include <QString>
#include <QUrl>

#include <functional>

#include "bench/support/m3u_playlist_generator.h"

// A generated provider list whose every link (streams, guide, panel) points at `base`, a loopback
// server, so nothing leaves the machine; each logo, numbered in list order, becomes `logoFor(n)`.
inline QByteArray loopbackProviderList(const QUrl& base, int entries, unsigned seed,
                                       const std::function<QString(int)>& logoFor,
                                       M3uLiveChannels live = M3uLiveChannels::plain)
{
    static const QRegularExpression logo(QStringLiteral("tvg-logo=\"[^\"]*\""));
    static const QRegularExpression host(QStringLiteral("https?://[^/\"\\s]+"));
    const QString text = QString::fromUtf8(generateM3uPlaylist(entries, seed, live));
    QString rewritten;
    qsizetype from = 0;
    int n = 0;
    for (auto match = logo.globalMatch(text); match.hasNext();) {
        const auto found = match.next();
        rewritten += text.mid(from, found.capturedStart() - from);
        rewritten += QStringLiteral("tvg-logo=\"%1\"").arg(logoFor(n++));
        from = found.capturedEnd();
    }
    rewritten += text.mid(from);
    const QString origin = base.toString(QUrl::RemovePath | QUrl::StripTrailingSlash);
    return rewritten.replace(host, origin).toUtf8();
}
