#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <optional>

#include "core/models/channel.h"
#include "core/organize/channel_profile_list.h"

// The organizer's classifications of a playlist's live channels, one gzip JSON file per
// playlist cache key: "organized_" + the safe key + ".json.gz". A source keeps one file, the
// one of its current playlist URL. No operation fails: problems read as nothing or are ignored.
// read and write block on the file: the organizing worker calls them, never the UI thread.
class OrganizerProfileCache {
public:
    virtual ~OrganizerProfileCache() = default;

    // The profiles of the key's file when it was written for these very channels.
    virtual std::optional<ChannelProfileList> read(const QString& cacheKey,
                                                   const QList<ChannelPtr>& channels) const = 0;
    // Replaces the source's file (any older playlist URL's file of the source goes too).
    virtual void write(const QString& cacheKey, const QList<ChannelPtr>& channels,
                       const ChannelProfileList& profiles) const = 0;
    // Forgets every file of the source.
    virtual QCoro::Task<void> remove(QString sourceId) const = 0;
};

class FileOrganizerProfileCache final : public OrganizerProfileCache {
public:
    explicit FileOrganizerProfileCache(QString directory) : directory_(std::move(directory)) {}

    const QString& directory() const { return directory_; }
    QString pathFor(const QString& cacheKey) const;

    std::optional<ChannelProfileList> read(const QString& cacheKey,
                                           const QList<ChannelPtr>& channels) const override;
    void write(const QString& cacheKey, const QList<ChannelPtr>& channels,
               const ChannelProfileList& profiles) const override;
    QCoro::Task<void> remove(QString sourceId) const override;

private:
    QString directory_;
};

// Used when the cache folder cannot be prepared: reads nothing, keeps nothing.
class NoOrganizerProfileCache final : public OrganizerProfileCache {
public:
    std::optional<ChannelProfileList> read(const QString&, const QList<ChannelPtr>&) const override
    {
        return std::nullopt;
    }
    void write(const QString&, const QList<ChannelPtr>&, const ChannelProfileList&) const override {}
    QCoro::Task<void> remove(QString) const override { co_return; }
};
