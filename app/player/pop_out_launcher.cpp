/*
 * Holds the published URL set and signals only real changes to it.
 */
#include "pop_out_launcher.h"

#include <algorithm>

QStringList PopOutLauncher::detachedUrlList() const
{
    QStringList urls(detachedUrls_.cbegin(), detachedUrls_.cend());
    // QSet has no fixed order; sorting makes the list stable.
    std::sort(urls.begin(), urls.end());
    return urls;
}

void PopOutLauncher::publish(QSet<QString> urls)
{
    if (urls == detachedUrls_) return;
    detachedUrls_ = std::move(urls);
    emit detachedUrlsChanged();
}
