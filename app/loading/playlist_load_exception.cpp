/*
 * Turns a load failure into text: the constructor stores the failure and status, then builds the
 * message once, so what() only hands out stored bytes.
 */
#include "playlist_load_exception.h"

QString playlistLoadFailureName(PlaylistLoadFailure failure)
{
    switch (failure) {
    case PlaylistLoadFailure::network:
        return QStringLiteral("network");
    case PlaylistLoadFailure::timeout:
        return QStringLiteral("timeout");
    case PlaylistLoadFailure::httpStatus:
        return QStringLiteral("httpStatus");
    case PlaylistLoadFailure::empty:
        return QStringLiteral("empty");
    case PlaylistLoadFailure::unauthorized:
        return QStringLiteral("unauthorized");
    case PlaylistLoadFailure::offline:
        return QStringLiteral("offline");
    case PlaylistLoadFailure::interrupted:
        return QStringLiteral("interrupted");
    case PlaylistLoadFailure::rejected:
        return QStringLiteral("rejected");
    case PlaylistLoadFailure::notFound:
        return QStringLiteral("notFound");
    case PlaylistLoadFailure::serverError:
        return QStringLiteral("serverError");
    case PlaylistLoadFailure::invalid:
        return QStringLiteral("invalid");
    case PlaylistLoadFailure::cancelled:
        return QStringLiteral("cancelled");
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer; the name
    // is then empty.
    return QString();
}

// m_what must stay declared after m_failure and m_status: members are initialised in declaration
// order, and toString() reads both. Keeping the UTF-8 bytes in the object keeps the pointer from
// what() valid while the exception lives.
PlaylistLoadException::PlaylistLoadException(PlaylistLoadFailure failure, std::optional<int> status)
    : m_failure(failure), m_status(status), m_what(toString().toUtf8())
{
}

QString PlaylistLoadException::toString() const
{
    return QStringLiteral("PlaylistLoadException(PlaylistLoadFailure.") + playlistLoadFailureName(m_failure) +
           QStringLiteral(", status: ") + (m_status ? QString::number(*m_status) : QStringLiteral("null")) +
           u')';
}
