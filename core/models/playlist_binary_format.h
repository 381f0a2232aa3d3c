#pragma once

#include "core/models/channel.h"
#include "core/models/channel_builder.h"
#include "core/models/interned_texts.h"
#include "core/util/same_bytes.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <cstdint>
#include <cstring>
#include <deque>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

// Building blocks of the playlist snapshot file: a stream of zlib blocks, each a 4-byte
// little-endian length and a zlib stream of at most 256 KiB of content, carrying varints and
// length-prefixed UTF-8 strings. The first bytes are the magic and the version.

inline constexpr char kPlaylistBinaryMagic[4] = {'V', 'X', 'L', '3'};
inline constexpr int kPlaylistBinaryBlockSize = 262144;
inline constexpr int kPlaylistBinaryTrailerSize = 16;
inline constexpr int kPlaylistBinaryCompressionLevel = 6;

// A snapshot that cannot be decoded. Readers turn it into "no playlist"; only the scanner's
// entry sequence lets it through to its consumer.
class PlaylistBinaryFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The file refused a write (full disk, closed file).
class PlaylistBinaryWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A playlist whose catalog names an entry or a series that the playlist does not hold.
class PlaylistBinaryStateError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// Collects the logical stream in a 256 KiB buffer and writes it out as zlib blocks.
class PlaylistBinaryOut {
public:
    explicit PlaylistBinaryOut(QIODevice& file);
    ~PlaylistBinaryOut();
    PlaylistBinaryOut(const PlaylistBinaryOut&) = delete;
    PlaylistBinaryOut& operator=(const PlaylistBinaryOut&) = delete;

    void byte(quint8 value);
    void varint(quint64 value);
    // Value plus 1, 0 for absent. Negative values cannot be encoded and are written as absent.
    void optionalCount(std::optional<qint64> value);
    void string(QStringView text); // a present text
    void string(const std::optional<QString>& text);
    void string(const Channel::Utf8& text); // a present text, already UTF-8
    void string(const std::optional<Channel::Utf8>& text);
    void stringList(const QStringList& texts);
    void textMap(const QMap<QString, QString>& map);

    // Compresses and writes what is buffered as one block; nothing when the buffer is empty.
    void flush();
    // Writes bytes straight to the file, outside any block (the trailer).
    void raw(const char* data, qint64 size);
    // Where the next block will start in the file.
    qint64 filePosition() const { return m_file.pos(); }

private:
    void bytes(const char* data, qsizetype size);
    void latin1(QStringView text);
    void writeFile(const char* data, qint64 size);

    QIODevice& m_file;
    std::unique_ptr<char[]> m_buffer;
    qsizetype m_fill = 0;
    struct libdeflate_compressor* m_compressor;
    QByteArray m_compressed;
};

// The texts of one record, one after another, in a buffer kept from record to record.
class RecordTexts {
public:
    void clear() { m_size = 0; }
    qsizetype size() const { return m_size; }
    const char* data() const { return m_data.get(); }
    // Room for `bytes` more at the end, which the caller fills at once.
    char* append(qsizetype bytes)
    {
        if (m_capacity - m_size < bytes) grow(bytes);
        char* at = m_data.get() + m_size;
        m_size += bytes;
        return at;
    }

private:
    void grow(qsizetype bytes);

    std::unique_ptr<char[]> m_data;
    qsizetype m_size = 0;
    qsizetype m_capacity = 0;
};

// Reads the logical stream of the blocks that lie in [start, end) of a file, one block at a
// time. Nothing read from the file is trusted: every length and count is checked against the
// bytes that remain before anything is allocated. Failures raise PlaylistBinaryFormatError.
class PlaylistBinaryIn {
public:
    PlaylistBinaryIn(QIODevice& file, qint64 start, qint64 end);
    ~PlaylistBinaryIn();
    PlaylistBinaryIn(PlaylistBinaryIn&& other) noexcept;
    PlaylistBinaryIn& operator=(PlaylistBinaryIn&&) = delete;
    PlaylistBinaryIn(const PlaylistBinaryIn&) = delete;

    // Most bytes and varints lie in the block at hand, most varints in one byte: those are
    // read in place.
    quint8 byte()
    {
        if (m_pos < m_len) return quint8(m_block[m_pos++]);
        return nextBlockByte();
    }
    quint64 varint()
    {
        if (m_pos < m_len) {
            const quint8 b = quint8(m_block[m_pos]);
            if (b < 0x80) {
                ++m_pos;
                return b;
            }
        }
        return longVarint();
    }
    std::optional<qint64> optionalCount()
    {
        const quint64 code = varint();
        if (code == 0) return std::nullopt;
        if (code - 1 > quint64(std::numeric_limits<qint64>::max()))
            throw PlaylistBinaryFormatError("número demasiado grande");
        return qint64(code - 1);
    }
    qint64 count64(); // a varint that must fit a signed 64-bit value
    std::optional<QString> string();
    QString requiredString();
    // A string's UTF-8 bytes, valid until the next read.
    std::optional<QByteArrayView> stringBytes();
    // Skips the next string when it is present, lies in the block at hand and holds `bytes`
    // (shorter than 127); false, reading nothing, otherwise.
    bool skipStringIf(QByteArrayView bytes)
    {
        const qsizetype size = bytes.size();
        if (size >= 0x7F || m_len - m_pos <= size || quint8(m_block[m_pos]) != size + 1) return false;
        if (!sameBytes(QByteArrayView(m_block.get() + m_pos + 1, size), bytes)) return false;
        m_pos += size + 1;
        return true;
    }
    // Appends a string's UTF-8 bytes to `out` without decoding them; false when absent.
    bool appendString(RecordTexts& out);
    // A present or absent string (size -1), for texts mostly read only to be compared: where
    // the block at hand holds it whole it is not copied, `at` pointing to it there, readable
    // until the next releaseKept() however many blocks are read meanwhile; else it is appended
    // to `out` and `at` is null.
    qsizetype keptString(RecordTexts& out, const char*& at)
    {
        const quint64 code = varint();
        if (code == 0) return -1;
        const quint64 size = code - 1;
        if (size <= quint64(m_len - m_pos) && m_kept.size() < kMostKeptBlocks) {
            at = m_block.get() + m_pos;
            m_pos += qsizetype(size);
            m_keepBlock = true;
            return qsizetype(size);
        }
        at = nullptr;
        const qsizetype start = out.size();
        appendStringBytes(out, size);
        return out.size() - start;
    }
    // The unread bytes of the block at hand, [blockAt(), blockEnd()), for a reader that decodes a
    // run of small fields there itself and then tells where it stopped with readTo; `kept`: a
    // text it points to lies there, readable as keptString's are (only while canKeep()).
    const char* blockAt() const { return m_block.get() + m_pos; }
    const char* blockEnd() const { return m_block.get() + m_len; }
    bool canKeep() const { return m_kept.size() < kMostKeptBlocks; }
    void readTo(const char* to, bool kept)
    {
        m_pos = to - m_block.get();
        m_keepBlock = m_keepBlock || kept;
    }
    // Lets the blocks that keptString kept readable go.
    void releaseKept()
    {
        m_keepBlock = false;
        if (!m_kept.empty()) releaseKeptBlocks();
    }
    QStringList stringList();
    QMap<QString, QString> textMap();

    // Checks that `count` items of at least `minBytes` each can still follow; gives a safe
    // number of items to reserve room for.
    qsizetype expectItems(quint64 count, quint64 minBytes)
    {
        // Items that fit the block at hand settle it (a record's few headers, say).
        if (count <= quint64(m_len - m_pos) / minBytes) return qsizetype(count);
        return expectItemsBeyondBlock(count, minBytes);
    }

    // Ends the stream at `end` of the file; raises when the blocks read so far pass it.
    void limit(qint64 end);

    // From here on the next blocks are read with the descriptor (the device's own, open for
    // reading) and inflated ahead on a thread of their own, so that decoding a block overlaps
    // inflating the next ones. The stream gives and refuses what it would without.
    void inflateAhead(int descriptor);

private:
    struct Ahead;
    bool nextAheadBlock();

    // Blocks that keptString keeps readable beyond the one at hand: a record spans two blocks
    // at most unless it holds texts of many kilobytes, which are copied then.
    static constexpr size_t kMostKeptBlocks = 2;
    void appendStringBytes(RecordTexts& out, quint64 size);
    void releaseKeptBlocks();
    qsizetype expectItemsBeyondBlock(quint64 count, quint64 minBytes);
    quint8 nextBlockByte();
    quint64 longVarint();
    bool nextBlock();
    void fill()
    {
        if (m_pos == m_len && !nextBlock()) throw PlaylistBinaryFormatError("fin inesperado");
    }
    // Upper bound of the logical bytes still to come (deflate expands at most 1032 times).
    quint64 remainingBound() const;
    QString decode(const char* data, qsizetype size) const;

    QIODevice* m_file;
    qint64 m_filePos;
    qint64 m_end;
    std::unique_ptr<char[]> m_block;
    qsizetype m_pos = 0;
    qsizetype m_len = 0;
    bool m_ended = false; // a block without content ends the stream
    QByteArray m_compressed;
    QByteArray m_scratch;
    struct libdeflate_decompressor* m_decompressor;
    bool m_keepBlock = false; // keptString pointed into the block at hand
    std::vector<std::unique_ptr<char[]>> m_kept;
    std::vector<std::unique_ptr<char[]>> m_spare; // kept ones let go, reused
    std::unique_ptr<Ahead> m_ahead;
};

// Writes the fields of an entry record before the group field (name, URL, guide id, guide
// name or its same-name marker, logo), and those after it (number, flags and extras).
void writeEntryHead(PlaylistBinaryOut& out, const Channel& channel);
void writeEntryTail(PlaylistBinaryOut& out, const Channel& channel);

// The header values of a snapshot.
struct PlaylistBinaryHeader {
    QStringList epgUrls;
    QMap<QString, QString> attributes;
    QStringList categoryOrder;
    qint64 omitted = 0;
    quint64 count = 0; // entries
};

// Decodes entry records: groups from a table (version 3) or named where first used (version 4).
class EntryRecordReader {
public:
    EntryRecordReader(QStringList groupTable, bool inlineGroups)
        : m_groups(std::move(groupTable)), m_inlineGroups(inlineGroups)
    {
    }

    ChannelPtr read(PlaylistBinaryIn& in);
    // Tells how many records the file announces (a hint).
    void expect(quint64 entries) { m_builder.expect(entries); }

private:
    // The short text of the last record in one place (its country, say): the next record
    // mostly repeats it, and then it is neither looked up nor decoded.
    struct LastText {
        QByteArray bytes;
        QString text;
        bool held = false;
    };
    const QString& shortText(QByteArrayView bytes, LastText& last);
    const QString* shortText(std::optional<QByteArrayView> bytes, LastText& last); // null: absent
    // The next string of `in` as a short text; null: absent.
    __attribute__((always_inline)) const QString* readShortText(PlaylistBinaryIn& in, LastText& last)
    {
        if (last.held && in.skipStringIf(last.bytes)) return &last.text;
        return shortText(in.stringBytes(), last);
    }

    QStringList m_groups;
    bool m_inlineGroups;
    InternedTexts m_shortTexts; // countries, languages, catch-up modes, header names
    LastText m_lastCountry;
    LastText m_lastLanguage;
    LastText m_lastCatchupType;
    std::deque<LastText> m_lastHeaderNames; // by the header's place in its record
    ChannelBuilder::Utf8Fields m_fields; // reused from record to record
    ChannelBuilder m_builder;
    RecordTexts m_texts; // the UTF-8 texts of the record being read
    // Where a text of m_texts lies.
    struct Span {
        qsizetype start = 0;
        qsizetype size = -1; // absent
        const char* at = nullptr; // in a block of the stream rather than in m_texts
    };
    std::vector<std::pair<qsizetype, Span>> m_copiedHeaderValues; // by the header's place
    // The catch-up and headers as most records hold them, read in place (see the definition);
    // false, reading nothing, for any other.
    bool readCommonExtras(PlaylistBinaryIn& in, Span& catchupSource);
    // The bytes that start a record's headers and its catch-up when they repeat the last name
    // and mode (see setCommonStart); remade whenever those may change.
    QByteArray m_commonHeaderStart;
    QByteArray m_commonCatchupStart;
};

// A snapshot checked up to its first entry record.
struct OpenedPlaylistBinary {
    int version = 0;
    PlaylistBinaryHeader header;
    PlaylistBinaryIn entries; // placed at the first entry record
    EntryRecordReader records;
    qint64 catalogStart = 0; // version 4: where the catalog blocks begin
    qint64 catalogEnd = 0;
};

// Checks magic and version and reads the header (and, in version 3, the group table).
// Raises PlaylistBinaryFormatError when the file is not a readable snapshot.
OpenedPlaylistBinary openPlaylistBinary(QIODevice& file);
