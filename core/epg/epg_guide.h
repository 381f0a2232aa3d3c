#pragma once

#include "core/epg/byte_key_map.h"
#include "core/epg/epg_channel.h"
#include "core/epg/epg_text_store.h"
#include "core/epg/epg_time.h"
#include "core/epg/large_memory.h"
#include "core/epg/programme.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

class Channel;
class ByteSink;
class EpgGuide;
class EpgGuideBuilder;

using EpgGuidePtr = std::shared_ptr<const EpgGuide>;

// Programme lists by channel id, in map order.
using EpgProgrammeLists = QList<std::pair<QString, QList<Programme>>>;

// A stored guide that cannot be read back. Its text is Spanish, for logs.
class EpgFormatError : public std::runtime_error {
public:
    explicit EpgFormatError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

// The programme guide: channels by id, the programmes of each channel id sorted by start, and
// the indexes that match a playlist entry to a guide channel. Immutable once built and shared
// across threads as EpgGuidePtr. Millions of programmes are held as fixed-size records pointing
// into shared UTF-8 text blocks; Programme values are made when a query asks for them.
class EpgGuide {
public:
    // A guide without channels and programmes.
    EpgGuide();
    // Channels and programme lists in map order (a repeated id replaces the earlier entry at
    // its place); lists in any order, sorted here.
    EpgGuide(QList<EpgChannel> channels, EpgProgrammeLists programmes);
    EpgGuide(EpgGuide&&) noexcept;
    EpgGuide& operator=(EpgGuide&&) noexcept;
    ~EpgGuide();

    static EpgGuidePtr empty();

    // Channels in map order.
    const QList<EpgChannel>& channels() const { return m_channels; }
    // The ids that have a programme list, in map order (lists may be empty).
    QStringList programmeIds() const;

    const EpgChannel* channel(const QString& id) const;
    QList<Programme> programmesFor(const QString& id) const;
    // The category of each of the first `count` programmes of the id that has one, in start
    // order, without making the programmes.
    QStringList firstCategories(const QString& id, int count) const;
    // The first programme with start <= t < stop.
    std::optional<Programme> currentAt(const QString& id, EpgTime t) const;
    // The first programme starting strictly after t.
    std::optional<Programme> nextAfter(const QString& id, EpgTime t) const;
    // The programmes with start < to and stop > from, in list order.
    QList<Programme> between(const QString& id, EpgTime from, EpgTime to) const;

    bool isEmpty() const { return m_records.empty(); }
    qsizetype programmeCount() const { return qsizetype(m_records.size()); }
    bool hasProgrammesEndingAfter(EpgTime t) const { return !m_records.empty() && m_latestStop > t.micros(); }

    // The guide channel id of a playlist entry: its guide id without regard to case, else its
    // guide name, else its name, matched by normalized name. Names that normalize to the empty
    // text match nothing.
    std::optional<QString> resolveChannelId(const Channel& channel) const;

    // Both guides: this one's channels, then the other's (an equal id takes the other's channel
    // at its earlier place); per id this one's programmes and then the other's, all kept.
    EpgGuidePtr merge(const EpgGuide& other) const;

    // The JSON form {"c":[[id,[names],icon],...],"p":{id:[[start ms,stop ms,title,desc,category,
    // icon(,1)],...]}}, written in pieces into the sink.
    void toJson(ByteSink& sink) const;
    QByteArray toJson() const;
    // Reads the JSON form leniently; throws EpgFormatError for text that is not JSON, a value
    // that is not an object, or a time out of range.
    static EpgGuide fromJson(const QByteArray& json);

    // Memory held by the records, indexes and texts, for reports.
    size_t recordBytes() const { return m_records.capacity() * sizeof(Record); }
    size_t textBytes() const;

private:
    friend class EpgGuideBuilder;
    friend class EpgGuideJsonWriter;

    struct Record {
        qint64 start;
        qint64 stop;
        qint64 latestStop; // the largest stop of the list up to here, for overlapping programmes
        EpgTextRef title;  // its flag: read from a channel name
        EpgTextRef description;
        EpgTextRef category;
        EpgTextRef icon;
    };
    struct List {
        QString id;
        quint32 begin = 0;
        quint32 end = 0;
    };

    // Records of each list contiguous in list order; sorts and indexes.
    void finish();
    void buildIndexes();
    const List* listOf(const QString& id) const;
    Programme programmeAt(const Record& record) const;

    QList<EpgChannel> m_channels;
    QHash<QString, qsizetype> m_channelAt;
    std::vector<List> m_lists;
    QHash<QString, qsizetype> m_listAt;
    std::vector<Record, LargeAllocator<Record>> m_records;
    EpgTextBlocks m_texts;
    qint64 m_latestStop = 0;
    ByteKeyMap<quint32> m_nameIndex; // normalized display name -> channel position
    ByteKeyMap<quint32> m_idIndex;   // lower-cased id -> channel position
};
