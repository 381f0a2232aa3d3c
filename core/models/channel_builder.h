#pragma once

#include "core/models/channel.h"
#include "core/util/utf8_decoder.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringConverter>

#include <array>
#include <memory>
#include <optional>
#include <vector>

// Makes entries for one parse or one read, sharing what runs of entries repeat: the group,
// country, language, catch-up and headers of an entry, and the directory part of its URL and
// logo (the part up to the last "/"). A directory is shared from its second use on, so a list
// whose URLs all differ stores each URL whole, as it would without sharing. The tables are
// bounded: hostile lists cannot make them grow without end. One builder per thread.
class ChannelBuilder {
public:
    // pooled: the entries are carved out of the builder's arena (a parse, a read); own: each
    // entry is its own allocation (a lone entry, which should not keep a block alive).
    enum class Storage { pooled, own };
    explicit ChannelBuilder(Storage storage = Storage::pooled);

    ChannelPtr build(const ChannelFields& fields);
    // Tells that about `entries` entries will follow (a hint, see EntryArena::expect).
    void expect(quint64 entries);

    // An entry whose texts arrive as UTF-8 (a snapshot record). The views need only live
    // until the call returns.
    struct Utf8Fields {
        QByteArrayView name;
        QByteArrayView url;
        std::optional<QByteArrayView> tvgId;
        std::optional<QByteArrayView> tvgName; // ignored when tvgNameIsName
        bool tvgNameIsName = false;
        std::optional<QByteArrayView> logo;
        std::optional<QString> group;
        std::optional<qint64> number;
        std::shared_ptr<const CatchupInfo> catchup;
        QMap<QString, QString> headers;
        std::optional<QString> country;
        std::optional<QString> language;
    };
    ChannelPtr build(const Utf8Fields& fields);

private:
    // The shared record of an entry's traits and the directories of its URL and logo.
    Channel::TraitsPtr traitsOf(const std::optional<QString>& group, const std::optional<QString>& country,
                                const std::optional<QString>& language,
                                const std::shared_ptr<const CatchupInfo>& catchup,
                                const QMap<QString, QString>& headers, const Channel::PrefixPtr& urlPrefix,
                                const Channel::PrefixPtr& logoPrefix);
    // Splits `text` into a shared directory and the rest; no prefix when it is not shared (yet).
    Channel::PrefixPtr prefixOf(QByteArrayView text, QByteArrayView* rest);
    // Makes the entry once the fields not in `parts` are known.
    ChannelPtr finish(Channel::Parts& parts, QByteArrayView url, std::optional<QByteArrayView> logo,
                      const std::optional<QString>& group, const std::optional<QString>& country,
                      const std::optional<QString>& language,
                      const std::shared_ptr<const CatchupInfo>& catchup,
                      const QMap<QString, QString>& headers);

    QByteArrayView utf8(QStringView text, std::vector<char>& scratch);

    std::unique_ptr<EntryArena> m_arena;
    // Runs of entries alternate between a few records (with and without catch-up, say): the
    // last ones made or found are tried before the table, which is keyed by their hash.
    std::array<Channel::TraitsPtr, 8> m_recentTraits;
    size_t m_nextRecentTraits = 0;
    QMultiHash<size_t, Channel::TraitsPtr> m_traits;
    QHash<QByteArray, Channel::PrefixPtr> m_prefixes; // null: seen once
    std::array<Channel::PrefixPtr, 2> m_recentPrefixes;
    size_t m_nextRecent = 0;
    QStringEncoder m_encoder;
    Utf8Decoder m_nameDecoder;
    std::vector<char> m_url;
    std::vector<char> m_tvgId;
    std::vector<char> m_tvgName;
    std::vector<char> m_logo;
};
