#pragma once

#include <QByteArray>
#include <QNetworkRequest>
#include <QUrl>

#include <memory>

class QNetworkAccessManager;

// Every request to a provider (playlists, panels, guides) identifies itself with this.
inline constexpr char providerUserAgent[] = "Vexilo/0.1";

// Provider requests follow at most this many redirects, never from https to http.
inline constexpr int providerMaxRedirects = 5;

// A GET of a provider URL: the user agent, the redirect rules and gzip-compressed bodies
// accepted and decompressed.
QNetworkRequest providerRequest(const QUrl& url);

// A network client for provider requests, refusing redirects that leave https.
std::unique_ptr<QNetworkAccessManager> createProviderNetwork();
