#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <optional>

#include "core/models/channel.h"
#include "core/organize/channel_profile_list.h"
#include "core/organize/profile_cache_json.h"

// The organizer's classifications of a playlist's live channels, one gzip JSON file per
// playlist cache key: "organized_" + the safe key + ".json.gz". A source keeps one file, the
// one of its current playlist URL. No operation fails: problems read as nothing or are ignored.
// read and write block on the file: the organizing worker calls them, never the UI thread.
class OrganizerProfileCache {
public:
    // What a read before the list is known finds of a key's file.
    struct ReadAhead {
        bool missing = false; // there is no file: the list has no known organization
        // Null when the file is to be read with the list (another layout, a damaged text, or a
        // cache that cannot read ahead).
        std::optional<StoredProfiles> stored;
    };

    virtual ~OrganizerProfileCache() = default;

    // The key's file, read and decoded before its list is (blocks, as read does).
    virtual ReadAhead readAhead(const QString& cacheKey) const
    {
        Q_UNUSED(cacheKey);
        return {};
    }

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

    ReadAhead readAhead(const QString& cacheKey) const override;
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
    ReadAhead readAhead(const QString&) const override { return ReadAhead{true, std::nullopt}; }
    std::optional<ChannelProfileList> read(const QString&, const QList<ChannelPtr>&) const override
    {
        return std::nullopt;
    }
    void write(const QString&, const QList<ChannelPtr>&, const ChannelProfileList&) const override {}
    QCoro::Task<void> remove(QString) const override { co_return; }
};
