#pragma once

#include "core/models/catchup_info.h"
#include "core/models/content_kind.h"
#include "core/models/entry_arena.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QExplicitlySharedDataPointer>
#include <QMap>
#include <QSharedData>
#include <QString>
#include <QStringView>
#include <QTypeInfo>
#include <QVarLengthArray>

#include <atomic>
#include <memory>
#include <optional>
#include <span>

class Channel;

// Entries are shared, never copied: two entries with equal fields are still different
// entries, so compare ChannelPtr values (identity), never the fields.
using ChannelPtr = std::shared_ptr<const Channel>;
// Two pointers and no pointer into itself: lists of entries may move them as bytes. Big lists
// grow by realloc then, rather than by moving each pointer into a fresh block one at a time.
Q_DECLARE_TYPEINFO(ChannelPtr, Q_RELOCATABLE_TYPE);

// The fields of an entry as plain values: what a parser or a test fills in before the entry
// is made (Channel::create, ChannelBuilder), and what Channel::fields gives back.
struct ChannelFields {
    QString name;
    QString url;
    std::optional<QString> tvgId;
    std::optional<QString> tvgName;
    std::optional<QString> logo;
    std::optional<QString> group; // absent: uncategorized
    std::optional<qint64> number;
    std::shared_ptr<const CatchupInfo> catchup; // null when the entry has none
    QMap<QString, QString> headers;             // HTTP headers to send with the stream
    std::optional<QString> country;
    std::optional<QString> language;
};

// One playlist entry: a live channel, a movie or an episode of a series. Immutable.
//
// A playlist holds hundreds of thousands of entries, so an entry is one small block: a
// pointer to what it shares with other entries, its flags, then its own texts. The name is kept
// as UTF-16 (screens show it, searches read it: nameView costs nothing); the URL, guide id,
// guide name and logo as UTF-8, made into a QString when asked for. Values that runs of
// entries repeat (group, country, language, catch-up, headers, and the directory parts of URLs
// and logos, "http://host/live/user/password/") live in one shared record per run.
class Channel {
public:
    QString name() const { return nameView().toString(); }
    // The name without a copy; valid while the entry lives.
    QStringView nameView() const { return QStringView(nameData(), m_nameSize); }
    QString url() const;
    std::optional<QString> tvgId() const;
    std::optional<QString> tvgName() const;
    std::optional<QString> logo() const;
    const std::optional<QString>& group() const { return traits().group; }
    std::optional<qint64> number() const;
    const std::shared_ptr<const CatchupInfo>& catchup() const
    {
        return (m_flags & kOwnCatchupSource) ? own().catchup : traits().catchup;
    }
    const QMap<QString, QString>& headers() const
    {
        return (m_flags & kOwnHeaderValues) ? own().headers : traits().headers;
    }
    const std::optional<QString>& country() const { return traits().country; }
    const std::optional<QString>& language() const { return traits().language; }

    // contentKindOfUrl(url()), decided once when the entry is made.
    ContentKind kind() const { return ContentKind((m_flags >> kKindShift) & 3); }
    // Whether tvgName is present and equal to the name.
    bool tvgNameIsName() const { return m_flags & kTvgNameIsName; }

    // The UTF-8 texts as stored, in one or two pieces (a shared directory, then the rest),
    // for writers that need no QString.
    struct Utf8 {
        QByteArrayView head;
        QByteArrayView rest;
        qsizetype size() const { return head.size() + rest.size(); }
    };
    Utf8 urlUtf8() const;
    std::optional<Utf8> tvgIdUtf8() const;
    std::optional<Utf8> tvgNameUtf8() const; // also when it is the name
    std::optional<Utf8> logoUtf8() const;
    // The catch-up and the headers' names (with the values the entry does not hold itself)
    // as the shared record holds them, and the catch-up template and header values the entry
    // holds itself, in UTF-8 (header values in the order of the names): for writers that need
    // no QString.
    const std::shared_ptr<const CatchupInfo>& sharedCatchup() const { return traits().catchup; }
    const QMap<QString, QString>& sharedHeaders() const { return traits().headers; }
    struct OwnTexts {
        std::optional<Utf8> catchupSource;
        QVarLengthArray<Utf8, 2> headerValues; // empty: the shared values
    };
    OwnTexts ownTexts() const;

    ChannelFields fields() const;

    // A new entry with every field of this one (headers and catch-up included) but the name
    // and group.
    ChannelPtr withNameAndGroup(QString newName, std::optional<QString> newGroup) const;

    // An entry on its own, sharing nothing with other entries but its QString buffers.
    static ChannelPtr create(const ChannelFields& fields);

    // Equality is identity.
    bool operator==(const Channel&) const = delete;
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;

    // The start of URLs or logo URLs that entries share.
    struct Prefix : QSharedData {
        QByteArray bytes; // UTF-8
    };
    using PrefixPtr = QExplicitlySharedDataPointer<Prefix>;
    // What runs of entries share. Entries that differ only in their catch-up template or their
    // header values (a per-channel timeshift address, a user agent per device) share one record
    // too and hold those texts themselves: the record's are the first entry's.
    struct Traits : QSharedData {
        std::optional<QString> group;
        std::optional<QString> country;
        std::optional<QString> language;
        std::shared_ptr<const CatchupInfo> catchup;
        QMap<QString, QString> headers;
        PrefixPtr urlPrefix;  // the URL's start; null: the URL is stored whole
        PrefixPtr logoPrefix; // the same for the logo
        // catchup->source and the headers' values in UTF-8, for comparing with an entry's.
        QByteArray catchupSourceUtf8;
        QList<QByteArray> headerValuesUtf8;
        // Whether catchupSourceUtf8, and each of the first 64 headerValuesUtf8 (bit i for value
        // i), is ASCII: an entry's text that matches it up to a point is ASCII when the rest is.
        bool catchupSourceAscii = false;
        quint64 asciiHeaderValues = 0;
    };
    using TraitsPtr = QExplicitlySharedDataPointer<Traits>;

    // An entry's parts as ChannelBuilder hands them over; texts in UTF-8 but the name.
    struct Parts {
        QStringView name;
        QByteArrayView urlTail; // after traits->urlPrefix
        std::optional<QByteArrayView> tvgId;
        std::optional<QByteArrayView> tvgName; // ignored when tvgNameIsName
        bool tvgNameIsName = false;
        std::optional<QByteArrayView> logoTail; // after traits->logoPrefix
        std::optional<qint64> number;
        TraitsPtr traits; // null: nothing shared with other entries
        ContentKind kind = ContentKind::live;
        // Texts that differ from the record's (`traits` then is not null), well-formed UTF-8:
        // the catch-up template, and the value of every header of the record (all or none).
        std::optional<QByteArrayView> ownCatchupSource;
        std::span<const QByteArrayView> ownHeaderValues;
        // How many bytes at the start of each own text match the record's text, when the
        // builder knows it already from comparing them (else worked out here).
        static constexpr size_t kUnknownStart = size_t(-1);
        size_t ownCatchupSourceStart = kUnknownStart;
        std::span<const size_t> ownHeaderValueStarts; // empty: unknown
    };
    // In `arena` when there is one, else on the heap on its own.
    static ChannelPtr make(const Parts& parts, EntryArena* arena = nullptr);
    // Destroys the entries an arena block holds.
    static void destroyAll(char* first, char* end);

    ~Channel();

private:
    // Where each own text stops sharing the record's, worked out once per entry.
    struct OwnStarts;
    struct Key {
        const OwnStarts* starts;
    };

public:
    Channel(Key, const Parts& parts);

private:
    static constexpr quint16 kHasTvgId = 1;
    static constexpr quint16 kHasTvgName = 2;
    static constexpr quint16 kTvgNameIsName = 4;
    static constexpr quint16 kHasLogo = 8;
    static constexpr quint16 kHasNumber = 16;
    static constexpr int kKindShift = 5;
    static constexpr quint16 kOwnCatchupSource = 128;
    static constexpr quint16 kOwnHeaderValues = 256;
    static constexpr quint16 kOwnTexts = kOwnCatchupSource | kOwnHeaderValues;

    // Where the texts after the name lie.
    struct Layout {
        const char* url;
        const char* tvgId;
        const char* tvgName;
        const char* logo;
        const char* end;
        quint32 urlSize;
        quint32 tvgIdSize;
        quint32 tvgNameSize;
        quint32 logoSize;
        qint64 number;
        const char* ownSource;
        const char* ownHeaders; // each value's size as a varint, then the value
        quint32 ownSourceSize;
        quint32 ownHeadersSize;
    };
    Layout layout() const;
    // Bytes that the texts and sizes of `parts` take after the object.
    static size_t tailBytes(const Parts& parts, const OwnStarts& starts);

    static const Traits& noTraits();
    const Traits& traits() const { return m_traits ? *m_traits : noTraits(); }

    // The catch-up and headers of an entry that holds texts of its own, made on first use.
    struct Own {
        std::shared_ptr<const CatchupInfo> catchup;
        QMap<QString, QString> headers;
    };
    using OwnSlot = std::atomic<const Own*>;
    const Own& own() const;

    // After the object come, when the entry holds texts of its own, the slot of what own()
    // makes; then the name, the number (when there is one) and the byte sizes of the URL's
    // tail, the guide id, the guide name, the logo's tail and the own texts (those present)
    // as varints, then those texts.
    const char* tail() const { return reinterpret_cast<const char*>(this) + sizeof(Channel); }
    OwnSlot* ownSlot() const { return reinterpret_cast<OwnSlot*>(const_cast<char*>(tail())); }
    const QChar* nameData() const
    {
        return reinterpret_cast<const QChar*>(tail() + ((m_flags & kOwnTexts) ? sizeof(OwnSlot) : 0));
    }

    TraitsPtr m_traits;
    quint32 m_nameSize = 0; // UTF-16 units
    quint16 m_flags = 0;
};
