#pragma once

#include <QDateTime>
#include <QStringList>

#include <chrono>

#include "core/epg/epg_guide.h"

// A cached guide: the guide, when it was fetched (UTC) and the SHA-256 digests of the texts of
// the guide URLs it came from (the URLs themselves are never kept).
class EpgSnapshot {
public:
    EpgSnapshot(EpgGuidePtr guide, QDateTime fetchedAt, const QStringList& urlTexts);
    // From digests already computed (a stored snapshot read back).
    static EpgSnapshot fromHashes(EpgGuidePtr guide, QDateTime fetchedAt, QStringList urlHashes);

    const EpgGuidePtr& guide() const { return guide_; }
    const QDateTime& fetchedAt() const { return fetchedAt_; }
    const QStringList& urlHashes() const { return urlHashes_; }

    std::chrono::milliseconds age(const QDateTime& now) const;
    // The guide still has a programme ending after `now`.
    bool isUsableAt(const QDateTime& now) const;
    // The digests of the given texts equal the stored ones as sets: order and repeats do not count.
    bool matches(const QStringList& urlTexts) const;

    // 64 lower-case hexadecimal digits of the SHA-256 of the text's UTF-8 bytes.
    static QString hashUrl(const QString& urlText);

private:
    EpgSnapshot() = default;

    EpgGuidePtr guide_;
    QDateTime fetchedAt_;
    QStringList urlHashes_;
};
