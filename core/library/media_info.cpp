/*
 * Holds many movie or series records compactly and finds them by key. `add` packs a record into a
 * large memory block and returns its number; `file` then binds keys to that number, so several
 * keys can share one record. Lookups go from the key through a hash index to an entry, from there
 * to the record's bytes, and unpack these on demand. JSON is written directly from the packed
 * bytes. The packer and both readers of the packed form must agree on its field order.
 */
#include "core/library/media_info.h"

#include "core/util/utf8_decoder.h"

#include <QHashFunctions>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

// The packed form of a record: a byte of flags, the numbers present, then the texts as varint
// lengths and UTF-8 bytes: plot, director, the optional texts present, then the genres' count
// and each genre.
enum MediaPackedFlag : unsigned char {
    // Each flag is one bit, so a record with rating and year has the flags 1 + 2 = 3. Plot and
    // director have no bit: they are always written, with length 0 when empty.
    mediaPackedRating = 1,
    mediaPackedYear = 2,
    mediaPackedRuntime = 4,
    mediaPackedSeriesId = 8,
    mediaPackedImage = 16,
    mediaPackedCast = 32,
    mediaPackedCountry = 64,
};

constexpr size_t mediaPackedBlockSize = size_t(1) << 20;

// Writes seven bits a byte, lowest first, with the top bit set while more follow: 300 becomes 0xAC
// 0x02, and values below 128 take one byte.
void mediaPackVarint(std::string& out, quint64 value)
{
    while (value >= 0x80) {
        out += char((value & 0x7F) | 0x80);
        value >>= 7;
    }
    out += char(value);
}

void mediaPackText(std::string& out, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    // The length counts UTF-8 bytes, not QString's characters, because the reader steps over
    // bytes.
    mediaPackVarint(out, quint64(utf8.size()));
    out.append(utf8.constData(), size_t(utf8.size()));
}

// A change of order or a new field here needs the same change in mediaUnpack and
// mediaAppendPackedJson, since nothing but the flags marks which field comes next.
void mediaPack(std::string& out, const MediaInfo& info)
{
    unsigned char flags = 0;
    if (info.rating) flags |= mediaPackedRating;
    if (info.year) flags |= mediaPackedYear;
    if (info.runtime) flags |= mediaPackedRuntime;
    if (info.seriesId) flags |= mediaPackedSeriesId;
    if (info.image) flags |= mediaPackedImage;
    if (info.cast) flags |= mediaPackedCast;
    if (info.country) flags |= mediaPackedCountry;
    out += char(flags);
    if (info.rating) {
        char bytes[sizeof(double)];
        // The double is copied as bytes because its place in the packed record has no alignment.
        // The bytes are in the machine's own order, so this form is for memory, not for exchange.
        std::memcpy(bytes, &*info.rating, sizeof bytes);
        out.append(bytes, sizeof bytes);
    }
    // Going through quint32 keeps the varint to five bytes at most, where a negative number
    // widened to 64 bits would take ten.
    if (info.year) mediaPackVarint(out, quint64(quint32(*info.year)));
    if (info.runtime) mediaPackVarint(out, quint64(info.runtime->count()));
    mediaPackText(out, info.plot);
    mediaPackText(out, info.director);
    for (const std::optional<QString>* text : {&info.seriesId, &info.image, &info.cast, &info.country})
        if (*text) mediaPackText(out, **text);
    mediaPackVarint(out, quint64(info.genres.size()));
    for (const QString& genre : info.genres)
        mediaPackText(out, genre);
}

// Reads a packed record in the order it was written.
class MediaPackedReader {
public:
    // Relies on `at_` being declared before `flags_`: members are initialized in that order, so
    // the flag byte is read through a set pointer, which then stands at the first field.
    explicit MediaPackedReader(const char* at) : at_(at), flags_(static_cast<unsigned char>(*at_++)) {}

    bool has(MediaPackedFlag flag) const { return flags_ & flag; }
    double real()
    {
        double value = 0;
        std::memcpy(&value, at_, sizeof value);
        at_ += sizeof value;
        return value;
    }
    // Reads on until a byte with its top bit clear, so the cursor must stand where mediaPack wrote
    // a varint. The order of calls on the reader is therefore part of the format.
    quint64 varint()
    {
        quint64 value = 0;
        for (int shift = 0;; shift += 7) {
            const auto byte = static_cast<unsigned char>(*at_++);
            value |= quint64(byte & 0x7F) << shift;
            if (!(byte & 0x80)) return value;
        }
    }
    // The view points into the packed bytes and copies nothing; it is valid only as long as they
    // are.
    std::string_view text()
    {
        const size_t size = size_t(varint());
        const std::string_view view(at_, size);
        at_ += size;
        return view;
    }

private:
    const char* at_;
    unsigned char flags_;
};

QString mediaUtf8(std::string_view text)
{
    return decodeUtf8(text);
}

// Each read moves the cursor, so these statements cannot be reordered, and a field whose flag is
// clear must not be read at all.
MediaInfo mediaUnpack(const char* bytes)
{
    MediaPackedReader reader(bytes);
    MediaInfo info;
    if (reader.has(mediaPackedRating)) info.rating = reader.real();
    if (reader.has(mediaPackedYear)) info.year = int(reader.varint());
    if (reader.has(mediaPackedRuntime)) info.runtime = std::chrono::seconds(qint64(reader.varint()));
    info.plot = mediaUtf8(reader.text());
    info.director = mediaUtf8(reader.text());
    if (reader.has(mediaPackedSeriesId)) info.seriesId = mediaUtf8(reader.text());
    if (reader.has(mediaPackedImage)) info.image = mediaUtf8(reader.text());
    if (reader.has(mediaPackedCast)) info.cast = mediaUtf8(reader.text());
    if (reader.has(mediaPackedCountry)) info.country = mediaUtf8(reader.text());
    const quint64 genres = reader.varint();
    info.genres.reserve(qsizetype(genres));
    for (quint64 i = 0; i < genres; ++i)
        info.genres << mediaUtf8(reader.text());
    return info;
}

// A JSON string of UTF-8 text: quotes, backslashes and control characters escaped, and U+FEFF
// too (Qt's JSON reader drops it raw at the start of a string).
void mediaAppendJsonString(std::string& out, std::string_view text)
{
    static const char hex[] = "0123456789abcdef";
    out += '"';
    // Start of the run of plain bytes not written yet. Runs are appended whole when an escape
    // interrupts them, and the last one after the loop.
    size_t plainFrom = 0;
    const size_t size = text.size();
    for (size_t i = 0; i < size; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // U+FEFF is the bytes EF BB BF. Other characters can begin with EF too, so all three are
        // compared, and those others stay in the plain run.
        const bool bom = c == 0xEF && i + 2 < size && static_cast<unsigned char>(text[i + 1]) == 0xBB &&
                         static_cast<unsigned char>(text[i + 2]) == 0xBF;
        if (c >= 0x20 && c != '"' && c != '\\' && !bom) continue;
        out.append(text.data() + plainFrom, i - plainFrom);
        plainFrom = i + 1;
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case 0xEF:
            out += "\\ufeff";
            // All three bytes are replaced: the next run begins after them, and `i` moves by two
            // here and by one in the loop.
            plainFrom = i + 3;
            i += 2;
            break;
        default:
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
    }
    out.append(text.data() + plainFrom, size - plainFrom);
    out += '"';
}

// The first key also opens the object, so members can be left out freely without a stray comma.
// The key is written unescaped and must need no escaping.
void mediaAppendJsonKey(std::string& out, bool& first, std::string_view key)
{
    out += first ? "{\"" : ",\"";
    first = false;
    out += key;
    out += "\":";
}

// The compact JSON form of a packed record.
void mediaAppendPackedJson(std::string& out, const char* bytes)
{
    // The JSON order differs from the packed order, so the fields before the genres are all read
    // first, the texts as views, and written afterwards.
    MediaPackedReader reader(bytes);
    std::optional<double> rating;
    std::optional<quint64> year;
    std::optional<quint64> runtime;
    if (reader.has(mediaPackedRating)) rating = reader.real();
    if (reader.has(mediaPackedYear)) year = reader.varint();
    if (reader.has(mediaPackedRuntime)) runtime = reader.varint();
    const std::string_view plot = reader.text();
    const std::string_view director = reader.text();
    std::optional<std::string_view> optional[4];
    const MediaPackedFlag optionalFlags[4] = {mediaPackedSeriesId, mediaPackedImage, mediaPackedCast,
                                              mediaPackedCountry};
    for (int i = 0; i < 4; ++i)
        if (reader.has(optionalFlags[i])) optional[i] = reader.text();
    const auto& [seriesId, image, cast, country] = optional;

    bool first = true;
    if (!plot.empty()) {
        mediaAppendJsonKey(out, first, "p");
        mediaAppendJsonString(out, plot);
    }
    // The genres come last in the packed record, so they can be read and written in one go here,
    // but only after the optional texts above have been read.
    if (const quint64 genres = reader.varint()) {
        mediaAppendJsonKey(out, first, "g");
        out += '[';
        for (quint64 i = 0; i < genres; ++i) {
            if (i > 0) out += ',';
            mediaAppendJsonString(out, reader.text());
        }
        out += ']';
    }
    // JSON has no form for infinity or NaN, so such a rating is left out.
    if (rating && std::isfinite(*rating)) {
        mediaAppendJsonKey(out, first, "r");
        char buffer[32];
        // to_chars gives the shortest text that reads back as the same double. A whole number gets
        // ".0" added so that it still looks like a real: 7 becomes 7.0, while 7.5 stays as it is.
        const auto written = std::to_chars(buffer, buffer + sizeof buffer, *rating);
        const std::string_view number(buffer, size_t(written.ptr - buffer));
        out += number;
        if (number.find_first_of(".e") == std::string_view::npos) out += ".0";
    }
    if (year) {
        mediaAppendJsonKey(out, first, "y");
        out += std::to_string(*year);
    }
    if (cast) {
        mediaAppendJsonKey(out, first, "c");
        mediaAppendJsonString(out, *cast);
    }
    if (!director.empty()) {
        mediaAppendJsonKey(out, first, "d");
        mediaAppendJsonString(out, director);
    }
    if (runtime) {
        mediaAppendJsonKey(out, first, "t");
        out += std::to_string(qint64(*runtime));
    }
    if (country) {
        mediaAppendJsonKey(out, first, "n");
        mediaAppendJsonString(out, *country);
    }
    if (image) {
        mediaAppendJsonKey(out, first, "i");
        mediaAppendJsonString(out, *image);
    }
    if (seriesId) {
        mediaAppendJsonKey(out, first, "sid");
        mediaAppendJsonString(out, *seriesId);
    }
    // If no member was written, the opening brace is still missing too.
    out += first ? "{}" : "}";
}

// Slots in the index depend on Qt's global seed, so the seed must not change while a map holds
// keys.
size_t mediaKeyHash(std::string_view key)
{
    return size_t(qHashBits(key.data(), key.size(), QHashSeed::globalSeed()));
}

} // namespace

bool MediaInfo::isEmpty() const
{
    return plot.isEmpty() && !rating && !year && !cast && director.isEmpty() && !runtime && !country &&
           !image && !seriesId && genres.isEmpty();
}

// Goes through the packed form so that a single record and a map's entry get their JSON from the
// same code.
QString MediaInfo::toJson() const
{
    std::string packed;
    mediaPack(packed, *this);
    std::string json;
    mediaAppendPackedJson(json, packed.data());
    return QString::fromUtf8(json.data(), qsizetype(json.size()));
}

SeriesInfoMap::SeriesInfoMap() = default;
SeriesInfoMap::~SeriesInfoMap() = default;
SeriesInfoMap::SeriesInfoMap(SeriesInfoMap&&) noexcept = default;
SeriesInfoMap& SeriesInfoMap::operator=(SeriesInfoMap&&) noexcept = default;

// Packs into `scratch_` first because the size must be known before a block is chosen. The
// returned number is what `file` and `record` take.
qsizetype SeriesInfoMap::add(const MediaInfo& info)
{
    scratch_.clear();
    mediaPack(scratch_, info);
    const size_t size = scratch_.size();
    // Only the last block is ever filled. With 1,048,500 of its 1,048,576 bytes used, a 100-byte
    // record does not fit in the 76 left, so a new block starts and those 76 stay unused.
    if (blocks_.empty() || blockSizes_.back() - blockUsed_ < size) {
        // A record larger than a block (a hostile plot) gets a block of its own size.
        const size_t blockSize = std::max(size, mediaPackedBlockSize);
        blocks_.push_back(std::make_unique_for_overwrite<char[]>(blockSize));
        blockSizes_.push_back(blockSize);
        blockUsed_ = 0;
    }
    std::memcpy(blocks_.back().get() + blockUsed_, scratch_.data(), size);
    // A block's bytes never move once allocated, so its number and an offset are enough to find
    // the record for good.
    records_.push_back({quint32(blocks_.size() - 1), quint32(blockUsed_)});
    blockUsed_ += size;
    if (info.seriesId) hasSeriesIds_ = true;
    // Gives the buffer back after an unusually large record; otherwise it is kept, so the next
    // `add` need not allocate it again.
    if (scratch_.capacity() > mediaPackedBlockSize) std::string().swap(scratch_);
    return qsizetype(records_.size()) - 1;
}

// The record number is not checked here; it must be one that `add` returned.
const char* SeriesInfoMap::recordBytes(qsizetype record) const
{
    const RecordAt at = records_[size_t(record)];
    return blocks_[at.block].get() + at.offset;
}

// Keys lie end to end in `keys_`, without separators. The view is valid only until the next key is
// appended.
std::string_view SeriesInfoMap::keyOf(const Entry& entry) const
{
    return std::string_view(keys_.data() + entry.keyOffset, entry.keySize);
}

// Probes from the hashed slot onwards until the key or a free slot turns up. A slot holds the
// entry's number plus one, so 0 means free. The mask needs a size that is a power of two, and the
// search ends because `file` leaves free slots.
qsizetype SeriesInfoMap::entryOf(std::string_view key) const
{
    if (index_.empty()) return -1;
    const size_t mask = index_.size() - 1;
    for (size_t i = mediaKeyHash(key) & mask;; i = (i + 1) & mask) {
        const quint32 slot = index_[i];
        if (!slot) return -1;
        if (keyOf(entries_[slot - 1]) == key) return qsizetype(slot - 1);
    }
}

// Starts at 64 slots and doubles, so the size stays a power of two. Slots depend on the mask, so
// every entry is placed anew; no keys are compared, as the entries are already distinct. The 33rd
// key brings 64 slots to 128.
void SeriesInfoMap::growIndex()
{
    std::vector<quint32> index(index_.empty() ? 64 : index_.size() * 2, 0);
    const size_t mask = index.size() - 1;
    for (size_t entry = 0; entry < entries_.size(); ++entry) {
        size_t i = mediaKeyHash(keyOf(entries_[entry])) & mask;
        while (index[i])
            i = (i + 1) & mask;
        index[i] = quint32(entry + 1);
    }
    index_ = std::move(index);
}

// Binds a key to a record already added. An unknown record number is ignored, and a key filed
// before keeps its first record.
void SeriesInfoMap::file(QStringView key, qsizetype record)
{
    if (record < 0 || record >= recordCount()) return;
    const QByteArray utf8 = key.toUtf8();
    const std::string_view bytes(utf8.constData(), size_t(utf8.size()));
    if (entryOf(bytes) >= 0) return;
    // At most half full, so a probe stays short.
    if ((entries_.size() + 1) * 2 > index_.size()) growIndex();
    // The offset is the end of `keys_` before the append, so this line must come before the next
    // one.
    entries_.push_back({quint32(keys_.size()), quint32(bytes.size()), quint32(record)});
    keys_.append(bytes);
    // Taken after any growth above, since a mask of the old size would put the key where entryOf
    // does not look first.
    const size_t mask = index_.size() - 1;
    size_t i = mediaKeyHash(bytes) & mask;
    while (index_[i])
        i = (i + 1) & mask;
    // The entry is already in the list, so the list's size is its number plus one.
    index_[i] = quint32(entries_.size());
}

qsizetype SeriesInfoMap::recordOf(QStringView key) const
{
    const QByteArray utf8 = key.toUtf8();
    const qsizetype entry = entryOf(std::string_view(utf8.constData(), size_t(utf8.size())));
    return entry < 0 ? -1 : qsizetype(entries_[size_t(entry)].record);
}

std::optional<MediaInfo> SeriesInfoMap::find(QStringView key) const
{
    const qsizetype found = recordOf(key);
    if (found < 0) return std::nullopt;
    return record(found);
}

// The order of `keys` is the order of preference: the first one on file wins, and later ones are
// not looked up.
std::optional<MediaInfo> SeriesInfoMap::findFirst(const QStringList& keys) const
{
    for (const QString& key : keys)
        if (const qsizetype found = recordOf(key); found >= 0) return record(found);
    return std::nullopt;
}

QString SeriesInfoMap::keyAt(qsizetype entry) const
{
    return mediaUtf8(keyOf(entries_[size_t(entry)]));
}

MediaInfo SeriesInfoMap::record(qsizetype record) const
{
    return mediaUnpack(recordBytes(record));
}

// Writes only the "key":{…} pair; the braces around the pairs and the commas between them are left
// to the caller.
void SeriesInfoMap::appendEntryJson(std::string& out, qsizetype entry) const
{
    const Entry& at = entries_[size_t(entry)];
    mediaAppendJsonString(out, keyOf(at));
    out += ':';
    mediaAppendPackedJson(out, recordBytes(at.record));
}

// Counts capacities and whole blocks rather than the parts in use, because that is the memory
// actually held.
qint64 SeriesInfoMap::heldBytes() const
{
    qint64 total = qint64(sizeof(SeriesInfoMap));
    for (const size_t size : blockSizes_)
        total += qint64(size);
    total += qint64(blocks_.capacity() * sizeof(blocks_[0]) + blockSizes_.capacity() * sizeof(size_t));
    total += qint64(records_.capacity() * sizeof(RecordAt));
    total += qint64(keys_.capacity());
    total += qint64(entries_.capacity() * sizeof(Entry));
    total += qint64(index_.capacity() * sizeof(quint32));
    total += qint64(scratch_.capacity());
    return total;
}
