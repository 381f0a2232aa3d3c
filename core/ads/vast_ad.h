#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

// One playable linear ad, read from a VAST document and the wrappers that led to it. URLs are
// kept as the documents wrote them (trimmed), in document order along the chain.
struct VastAd {
    QString mediaUrl;
    // Zero when the document gives none or an unreadable one.
    std::chrono::milliseconds duration{0};
    // The position from which the ad may be skipped; none when it cannot be.
    std::optional<std::chrono::milliseconds> skipAt;
    QStringList impressions;
    QStringList errorUrls;
    // Event name exactly as written ("start", "firstQuartile"…) to its URLs.
    QMap<QString, QStringList> tracking;

    QStringList urlsFor(const QString& event) const { return tracking.value(event); }
};
