#pragma once

#include "core/models/channel.h"
#include "core/util/utf8_decoder.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringConverter>
#include <QVarLengthArray>

#include <array>
#include <memory>
#include <optional>
#include <vector>

// Makes entries for one parse or one read, sharing what runs of entries repeat: the group,
// country, language, catch-up and headers of an entry (but a catch-up template or header value
// of its own), and the directory part of its URL and logo (the part up to the last "/"). A directory is
// shared from its second use on, so a list whose URLs all differ stores each URL whole, as it would without
// sharing. The tables are bounded: hostile lists cannot make them grow without end. One builder per thread.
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
        // Catch-up and headers with their texts as read (UTF-8, well-formed or not), for
        // readers that make no QString per entry: used when `catchup` is null and `headers`
        // empty. A header named again replaces the earlier value. The catch-up is kept in place
        // (hasCatchupUtf8 tells whether there is one) and header names are pointed to rather
        // than copied: readers hold the same few texts from entry to entry, and no reference
        // count changes per entry. The names need only live until the call returns.
        struct CatchupUtf8 {
            std::optional<QString> type;
            std::optional<qint64> days;
            std::optional<QByteArrayView> source;
        };
        bool hasCatchupUtf8 = false;
        CatchupUtf8 catchupUtf8;
        QVarLengthArray<std::pair<const QString*, QByteArrayView>, 2> headersUtf8;
        // Set by a reader that made the header values (or the catch-up template) well-formed
        // UTF-8 itself: they are not checked again. A reader that leaves the template to the
        // builder spares the check of most: a template mostly matches its record's up to a few
        // ASCII bytes, which settles it.
        bool headerValuesWellFormed = false;
        bool catchupSourceWellFormed = false;
    };
    ChannelPtr build(const Utf8Fields& fields);

private:
    // An entry's catch-up and headers, their per-entry texts (the catch-up template, the header
    // values) in well-formed UTF-8; headers in the order of their names, each name once.
    // The texts are pointed to, not copied: they outlive the call, and copies would change
    // their reference counts twice per entry.
    struct Extras {
        bool hasCatchup = false;
        const QString* catchupType = nullptr; // null: none
        std::optional<qint64> catchupDays;
        std::optional<QByteArrayView> catchupSource;
        QVarLengthArray<const QString*, 2> headerNames;
        QVarLengthArray<QByteArrayView, 2> headerValues;
        // As given whole, when they were: a record made for them keeps them as they are.
        std::shared_ptr<const CatchupInfo> catchupWhole;
        const QMap<QString, QString>* headersWhole = nullptr;
        // A text that UTF-8 cannot carry (a lone surrogate): the entry gets a record of its own.
        bool onlyWhole = false;
        // Whether the per-entry texts are known to be well-formed. Those read as UTF-8 are
        // checked only where it matters: most equal the record's, or match it up to a few
        // ASCII bytes, which settles them.
        bool sourceChecked = true;
        bool headersChecked = true;
    };
    void extrasOf(const std::shared_ptr<const CatchupInfo>& catchup, const QMap<QString, QString>& headers);
    void extrasOf(const Utf8Fields& fields);

    // The shared record of an entry's traits and the directories of its URL and logo: entries
    // that differ only in the texts of m_extras share one, and tell in `parts` what they hold
    // themselves.
    // The record stays alive until the next call at least.
    const Channel::TraitsPtr& traitsOf(const std::optional<QString>& group,
                                       const std::optional<QString>& country,
                                       const std::optional<QString>& language,
                                       const Channel::PrefixPtr& urlPrefix,
                                       const Channel::PrefixPtr& logoPrefix);
    // A fingerprint of the identities (not the texts) of what `matches` compares: the strings'
    // buffers, the directories, the catch-up and the header names.
    quint64 identityOf(const std::optional<QString>& group, const std::optional<QString>& country,
                       const std::optional<QString>& language, const Channel::PrefixPtr& urlPrefix,
                       const Channel::PrefixPtr& logoPrefix) const;
    Channel::TraitsPtr newTraits(const std::optional<QString>& group, const std::optional<QString>& country,
                                 const std::optional<QString>& language, const Channel::PrefixPtr& urlPrefix,
                                 const Channel::PrefixPtr& logoPrefix) const;
    // Makes the per-entry texts well-formed UTF-8 (a record is about to be made of them).
    void checkTexts();
    // Room in the per-header buffers for `count` header values.
    void roomForHeaders(qsizetype count)
    {
        if (m_headerStarts.size() >= size_t(count)) return;
        m_headerStarts.resize(size_t(count));
        m_repairedHeaders.resize(size_t(count));
    }
    // Whether `text` differs from the record's `base` (well-formed; `baseAscii` when ASCII);
    // `start`: how many bytes at its start match. A text that does differ is made well-formed
    // unless it is known to be (`checked`).
    static bool differs(QByteArrayView& text, QByteArrayView base, bool baseAscii, bool checked,
                        QByteArray& repaired, size_t& start);
    void setOwnTexts(const Channel::Traits& traits, Channel::Parts& parts);
    // Splits `text` into a shared directory and the rest; no prefix when it is not shared (yet).
    // The reference is valid until the next call.
    const Channel::PrefixPtr& prefixOf(QByteArrayView text, QByteArrayView* rest);
    // Makes the entry once the fields not in `parts` are known (catch-up and headers in m_extras);
    // with kindFromUrl, parts.kind too.
    ChannelPtr finish(Channel::Parts& parts, QByteArrayView url, std::optional<QByteArrayView> logo,
                      const std::optional<QString>& group, const std::optional<QString>& country,
                      const std::optional<QString>& language, bool kindFromUrl = false);
    // contentKindOfUrl of a UTF-8 URL split at its directory.
    ContentKind kindOfUrl(QByteArrayView url, const Channel::PrefixPtr& prefix, QByteArrayView tail);

    QByteArrayView utf8(QStringView text, std::vector<char>& scratch);
    // The name in UTF-16, in a buffer reused from entry to entry; valid until the next call.
    QStringView nameOf(QByteArrayView utf8Name);

    std::unique_ptr<EntryArena> m_arena;
    // Runs of entries alternate between a few records (with and without catch-up, say): the
    // last ones made or found are tried before the table, which is keyed by their hash.
    std::array<Channel::TraitsPtr, 16> m_recentTraits;
    std::array<quint64, 16> m_recentFingerprints{}; // identityOf of each, when it was found
    Channel::TraitsPtr m_loneTraits; // the last record kept out of the tables
    const Channel::TraitsPtr m_noTraits;
    size_t m_nextRecentTraits = 0;
    QMultiHash<size_t, Channel::TraitsPtr> m_traits;
    QHash<QByteArray, Channel::PrefixPtr> m_prefixes; // null: seen once
    std::array<Channel::PrefixPtr, 2> m_recentPrefixes;
    size_t m_nextRecent = 0;
    const Channel::PrefixPtr m_noPrefix;
    // The directories of the entry being made. Held here rather than copied per entry: runs of
    // entries share them, and assigning the one already held changes no reference count.
    Channel::PrefixPtr m_urlPrefix;
    Channel::PrefixPtr m_logoPrefix;
    // The kind that URLs in this directory have when they end in a plain file name.
    Channel::PrefixPtr m_kindPrefix;
    ContentKind m_kindOfPrefix = ContentKind::live;
    QStringEncoder m_encoder;
    Utf8Decoder m_nameDecoder;
    std::vector<char16_t> m_wideName; // UTF-16 never has more units than UTF-8 has bytes
    std::vector<char> m_url;
    std::vector<char> m_tvgId;
    std::vector<char> m_tvgName;
    std::vector<char> m_logo;
    Extras m_extras; // of the entry being made
    std::vector<char> m_catchupSource;
    QByteArray m_repairedSource;
    std::vector<std::vector<char>> m_headerScratch;
    std::vector<QByteArray> m_repairedHeaders;
    std::vector<size_t> m_headerStarts; // of the header values an entry holds itself
    std::vector<std::pair<const QString*, QByteArrayView>> m_sortedHeaders;
};
