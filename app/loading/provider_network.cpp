#include "provider_network.h"

#include <QNetworkAccessManager>

QNetworkRequest providerRequest(const QUrl& url)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArray(providerUserAgent));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(providerMaxRedirects);
    // No Accept-Encoding of our own: the client then asks for gzip itself and inflates the body.
    return request;
}

std::unique_ptr<QNetworkAccessManager> createProviderNetwork()
{
    auto network = std::make_unique<QNetworkAccessManager>();
    network->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    return network;
}
