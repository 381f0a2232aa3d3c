#pragma once

#include <QByteArray>
#include <QString>

#include <exception>
#include <optional>

// Why a playlist could not be loaded. The order is fixed: message lookups select by position.
enum class PlaylistLoadFailure {
    network,      // host unreachable before any body byte, or the login check could not reach the panel
    timeout,      // no headers within the budget, or no body data for the idle limit
    httpStatus,   // any other status below 500 that is not 200
    empty,        // empty body, or a playlist header without entries
    unauthorized, // the panel refused the login (login check, or 401/403/404 from a panel)
    offline,      // a network-type failure while the device has no connection
    interrupted,  // the body stopped after data had arrived, or arrived malformed
    rejected,     // the server refused the request (401, 403, 407, 429)
    notFound,     // 404 or 410 from a plain M3U link
    serverError,  // a status of 500 or more
    invalid,      // a web page, or no entries while being neither empty nor a playlist header
    cancelled,    // the load was cancelled
};

// "network", "httpStatus", ...
QString playlistLoadFailureName(PlaylistLoadFailure failure);

// A load that failed in one of the ways above; `status` is the HTTP status when the failure
// comes from one.
class PlaylistLoadException : public std::exception {
public:
    explicit PlaylistLoadException(PlaylistLoadFailure failure, std::optional<int> status = std::nullopt);

    PlaylistLoadFailure failure() const { return m_failure; }
    const std::optional<int>& status() const { return m_status; }

    // "PlaylistLoadException(PlaylistLoadFailure.notFound, status: 404)"; "null" without status.
    QString toString() const;
    const char* what() const noexcept override { return m_what.constData(); }

private:
    PlaylistLoadFailure m_failure;
    std::optional<int> m_status;
    QByteArray m_what;
};
