#include "playlist_cache_key.h"

#include <QCryptographicHash>

#include "core/sources/playlist_source.h"
#include "core/util/safe_name.h"

QString playlistUrlDigest(const PlaylistSource& source)
{
    // The URI text is ASCII once encoded; each character counts as one byte.
    const QByteArray text = source.playlistUri().toString(QUrl::FullyEncoded).toLatin1();
    const QByteArray digest = QCryptographicHash::hash(text, QCryptographicHash::Sha1).toHex();
    return QString::fromLatin1(digest.left(12));
}

QString playlistCacheKey(const PlaylistSource& source)
{
    return safeName(source.id()) + QLatin1Char('_') + playlistUrlDigest(source);
}
