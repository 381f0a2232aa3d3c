/*
 * Ties a guide to its fetch time and its URL digests, so a cached copy can be judged by age,
 * remaining programmes and sources. Both ways of building one replace a null guide with the empty
 * guide, which lets isUsableAt dereference it unchecked, and convert the time to UTC.
 */
#include "core/epg/epg_snapshot.h"

#include <QCryptographicHash>
#include <QSet>

EpgSnapshot::EpgSnapshot(EpgGuidePtr guide, QDateTime fetchedAt, const QStringList& urlTexts)
    : guide_(guide ? std::move(guide) : EpgGuide::empty()), fetchedAt_(fetchedAt.toUTC())
{
    urlHashes_.reserve(urlTexts.size());
    for (const QString& url : urlTexts)
        urlHashes_.append(hashUrl(url));
}

EpgSnapshot EpgSnapshot::fromHashes(EpgGuidePtr guide, QDateTime fetchedAt, QStringList urlHashes)
{
    EpgSnapshot snapshot;
    snapshot.guide_ = guide ? std::move(guide) : EpgGuide::empty();
    snapshot.fetchedAt_ = fetchedAt.toUTC();
    snapshot.urlHashes_ = std::move(urlHashes);
    return snapshot;
}

// Negative when now lies before the fetch, as after the clock is set back: one minute earlier
// gives -60000 ms.
std::chrono::milliseconds EpgSnapshot::age(const QDateTime& now) const
{
    return std::chrono::milliseconds(fetchedAt_.msecsTo(now));
}

bool EpgSnapshot::isUsableAt(const QDateTime& now) const
{
    return guide_->hasProgrammesEndingAfter(EpgTime::fromDateTime(now));
}

bool EpgSnapshot::matches(const QStringList& urlTexts) const
{
    QSet<QString> given;
    for (const QString& url : urlTexts)
        given.insert(hashUrl(url));
    const QSet<QString> stored(urlHashes_.begin(), urlHashes_.end());
    return given == stored;
}

QString EpgSnapshot::hashUrl(const QString& urlText)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(urlText.toUtf8(), QCryptographicHash::Sha256).toHex());
}
