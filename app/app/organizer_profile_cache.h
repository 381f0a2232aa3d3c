#pragma once

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// The organizer's classifications of a playlist's live channels, one gzip JSON file per
// playlist cache key: "organized_" + the safe key + ".json.gz". A source keeps one file, the
// one of its current playlist URL. No operation fails: problems read as nothing or are ignored.
class OrganizerProfileCache {
public:
    virtual ~OrganizerProfileCache() = default;

    virtual QCoro::Task<std::optional<QJsonValue>> read(QString cacheKey) const = 0;
    virtual QCoro::Task<void> write(QString cacheKey, QJsonObject profiles) const = 0;
    // Forgets every file of the source.
    virtual QCoro::Task<void> remove(QString sourceId) const = 0;
};

class FileOrganizerProfileCache final : public OrganizerProfileCache {
public:
    explicit FileOrganizerProfileCache(QString directory) : directory_(std::move(directory)) {}

    const QString& directory() const { return directory_; }
    QString pathFor(const QString& cacheKey) const;

    QCoro::Task<std::optional<QJsonValue>> read(QString cacheKey) const override;
    QCoro::Task<void> write(QString cacheKey, QJsonObject profiles) const override;
    QCoro::Task<void> remove(QString sourceId) const override;

private:
    QString directory_;
};

// Used when the cache folder cannot be prepared: reads nothing, keeps nothing.
class NoOrganizerProfileCache final : public OrganizerProfileCache {
public:
    QCoro::Task<std::optional<QJsonValue>> read(QString) const override { co_return std::nullopt; }
    QCoro::Task<void> write(QString, QJsonObject) const override { co_return; }
    QCoro::Task<void> remove(QString) const override { co_return; }
};
