#include "core/models/playlist_binary_format.h"

#include "core/util/utf8_decoder.h"

#include <libdeflate.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <iterator>
#include <limits>
#include <mutex>
#include <thread>
#include <utility>

#include <unistd.h>

namespace {

// Deflate cannot expand its input more than 1032 times; with the block length in front of
// every block this bounds what a file can still hold.
constexpr quint64 kMaxExpansion = 1032;
// Longest text accepted from a snapshot: a text comes from one line of at most 16 MiB (or one
// panel reply element of at most that), and decoding turns each byte into at most three bytes
// of UTF-8 (a malformed byte becomes U+FFFD). A hostile file cannot ask for more.
constexpr quint64 kMaxStringBytes = quint64(3 * 16) << 20;

bool isAscii(QStringView text)
{
    char16_t bits = 0;
    for (const QChar c : text)
        bits |= c.unicode();
    return bits < 0x80;
}

quint32 readLe32(const char* p)
{
    return quint32(quint8(p[0])) | quint32(quint8(p[1])) << 8 | quint32(quint8(p[2])) << 16 |
           quint32(quint8(p[3])) << 24;
}

qint64 readLe64(const char* p)
{
    quint64 v = 0;
    for (int i = 7; i >= 0; --i)
        v = v << 8 | quint8(p[i]);
    return qint64(v);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Writing

PlaylistBinaryOut::PlaylistBinaryOut(QIODevice& file)
    : m_file(file), m_buffer(new char[kPlaylistBinaryBlockSize]),
      m_compressor(libdeflate_alloc_compressor(kPlaylistBinaryCompressionLevel))
{
    if (!m_compressor) throw std::bad_alloc();
    m_compressed.resize(4 +
                        qsizetype(libdeflate_zlib_compress_bound(m_compressor, kPlaylistBinaryBlockSize)));
}

PlaylistBinaryOut::~PlaylistBinaryOut()
{
    libdeflate_free_compressor(m_compressor);
}

void PlaylistBinaryOut::byte(quint8 value)
{
    if (m_fill == kPlaylistBinaryBlockSize) flush();
    m_buffer[m_fill++] = char(value);
}

void PlaylistBinaryOut::varint(quint64 value)
{
    if (kPlaylistBinaryBlockSize - m_fill >= 10) {
        char* p = m_buffer.get() + m_fill;
        while (value >= 0x80) {
            *p++ = char(value | 0x80);
            value >>= 7;
        }
        *p++ = char(value);
        m_fill = p - m_buffer.get();
        return;
    }
    while (value >= 0x80) {
        byte(quint8(value | 0x80));
        value >>= 7;
    }
    byte(quint8(value));
}

void PlaylistBinaryOut::optionalCount(std::optional<qint64> value)
{
    varint(value && *value >= 0 ? quint64(*value) + 1 : 0);
}

void PlaylistBinaryOut::string(QStringView text)
{
    if (isAscii(text)) {
        varint(quint64(text.size()) + 1);
        latin1(text);
        return;
    }
    const QByteArray utf8 = text.toUtf8();
    varint(quint64(utf8.size()) + 1);
    bytes(utf8.constData(), utf8.size());
}

void PlaylistBinaryOut::string(const std::optional<QString>& text)
{
    if (text)
        string(QStringView(*text));
    else
        varint(0);
}

void PlaylistBinaryOut::string(const Channel::Utf8& text)
{
    varint(quint64(text.size()) + 1);
    bytes(text.head.data(), text.head.size());
    bytes(text.rest.data(), text.rest.size());
}

void PlaylistBinaryOut::string(const std::optional<Channel::Utf8>& text)
{
    if (text)
        string(*text);
    else
        varint(0);
}

void PlaylistBinaryOut::stringList(const QStringList& texts)
{
    varint(quint64(texts.size()));
    for (const QString& t : texts)
        string(QStringView(t));
}

void PlaylistBinaryOut::textMap(const QMap<QString, QString>& map)
{
    varint(quint64(map.size()));
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        string(QStringView(it.key()));
        string(QStringView(it.value()));
    }
}

void PlaylistBinaryOut::bytes(const char* data, qsizetype size)
{
    while (size > 0) {
        if (m_fill == kPlaylistBinaryBlockSize) flush();
        const qsizetype n = std::min(size, kPlaylistBinaryBlockSize - m_fill);
        std::memcpy(m_buffer.get() + m_fill, data, size_t(n));
        m_fill += n;
        data += n;
        size -= n;
    }
}

void PlaylistBinaryOut::latin1(QStringView text)
{
    const char16_t* p = text.utf16();
    qsizetype size = text.size();
    while (size > 0) {
        if (m_fill == kPlaylistBinaryBlockSize) flush();
        const qsizetype n = std::min(size, kPlaylistBinaryBlockSize - m_fill);
        char* out = m_buffer.get() + m_fill;
        for (qsizetype i = 0; i < n; ++i)
            out[i] = char(p[i]);
        m_fill += n;
        p += n;
        size -= n;
    }
}

void PlaylistBinaryOut::flush()
{
    if (m_fill == 0) return;
    char* out = m_compressed.data();
    const size_t n = libdeflate_zlib_compress(m_compressor, m_buffer.get(), size_t(m_fill), out + 4,
                                              size_t(m_compressed.size() - 4));
    if (n == 0) throw PlaylistBinaryWriteError("no se pudo comprimir el bloque");
    for (int i = 0; i < 4; ++i)
        out[i] = char(quint32(n) >> (8 * i));
    writeFile(out, qint64(n) + 4);
    m_fill = 0;
}

void PlaylistBinaryOut::raw(const char* data, qint64 size)
{
    writeFile(data, size);
}

void PlaylistBinaryOut::writeFile(const char* data, qint64 size)
{
    if (m_file.write(data, size) != size) throw PlaylistBinaryWriteError("no se pudo escribir la copia");
}

void writeEntryHead(PlaylistBinaryOut& out, const Channel& channel)
{
    out.string(channel.nameView());
    out.string(channel.urlUtf8());
    out.string(channel.tvgIdUtf8());
    if (channel.tvgNameIsName()) {
        out.byte(1);
    } else {
        out.byte(0);
        out.string(channel.tvgNameUtf8());
    }
    out.string(channel.logoUtf8());
}

void writeEntryTail(PlaylistBinaryOut& out, const Channel& channel)
{
    out.optionalCount(channel.number());
    // What the entry shares, with the texts it holds itself (already UTF-8) in their place:
    // the same bytes as headers() and catchup() would give, without making them.
    const QMap<QString, QString>& headers = channel.sharedHeaders();
    const std::shared_ptr<const CatchupInfo>& catchup = channel.sharedCatchup();
    const bool extras = !headers.isEmpty() || catchup;
    const bool locale = channel.country() || channel.language();
    out.byte(quint8((extras ? 1 : 0) | (locale ? 2 : 0)));
    if (extras) {
        const Channel::OwnTexts own = channel.ownTexts();
        out.varint(quint64(headers.size()));
        qsizetype i = 0;
        for (auto it = headers.cbegin(); it != headers.cend(); ++it, ++i) {
            out.string(QStringView(it.key()));
            if (i < own.headerValues.size())
                out.string(own.headerValues[i]);
            else
                out.string(QStringView(it.value()));
        }
        if (catchup) {
            out.byte(1);
            out.string(catchup->type);
            out.optionalCount(catchup->days);
            if (own.catchupSource)
                out.string(*own.catchupSource);
            else
                out.string(catchup->source);
        } else {
            out.byte(0);
        }
    }
    if (locale) {
        out.string(channel.country());
        out.string(channel.language());
    }
}

// ---------------------------------------------------------------------------------------------
// Reading

// The blocks of a stream read and inflated on a thread of its own, a few ahead of the reader.
struct PlaylistBinaryIn::Ahead {
    // What the thread made of the next block.
    struct Made {
        enum Kind { block, over, ended, damaged } kind = over;
        std::unique_ptr<char[]> data;
        qsizetype length = 0;
        qint64 filePosition = 0; // after the block
        const char* failure = nullptr;
    };
    // Blocks inflated and not yet taken: enough for the reader never to wait on a steady run.
    static constexpr size_t kMostReady = 4;

    Ahead(int descriptor, qint64 start, qint64 end) : m_descriptor(descriptor), m_position(start), m_end(end)
    {
        m_thread = std::jthread([this](std::stop_token stop) { run(stop); });
    }
    ~Ahead()
    {
        m_thread.request_stop();
        m_thread.join();
    }

    Made take()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_ready.empty(); });
        Made made = std::move(m_ready.front());
        m_ready.pop_front();
        m_changed.notify_all();
        return made;
    }
    void giveBack(std::unique_ptr<char[]> block)
    {
        if (!block) return;
        const std::lock_guard lock(m_mutex);
        if (m_free.size() < kMostReady + 2) m_free.push_back(std::move(block));
    }

private:
    void run(std::stop_token stop)
    {
        libdeflate_decompressor* decompressor = libdeflate_alloc_decompressor();
        QByteArray compressed;
        for (;;) {
            std::unique_ptr<char[]> block;
            {
                std::unique_lock lock(m_mutex);
                if (!m_changed.wait(lock, stop, [this] { return m_ready.size() < kMostReady; })) break;
                if (!m_free.empty()) {
                    block = std::move(m_free.back());
                    m_free.pop_back();
                }
            }
            Made made = next(decompressor, compressed, std::move(block));
            const bool last = made.kind != Made::block;
            {
                const std::lock_guard lock(m_mutex);
                m_ready.push_back(std::move(made));
            }
            m_changed.notify_all();
            if (last) break;
        }
        if (decompressor) libdeflate_free_decompressor(decompressor);
    }

    // The next block, as PlaylistBinaryIn::nextBlock reads it.
    Made next(libdeflate_decompressor* decompressor, QByteArray& compressed, std::unique_ptr<char[]> block)
    {
        Made made;
        if (!decompressor) {
            made.kind = Made::damaged;
            made.failure = "sin memoria para descomprimir";
            return made;
        }
        char length[4];
        if (m_end - m_position < 4 || pread(m_descriptor, length, 4, m_position) != 4) return made;
        const quint32 size = readLe32(length);
        made.kind = Made::damaged;
        made.failure = "bloque incompleto";
        if (qint64(size) > m_end - m_position - 4) return made;
        compressed.resize(qsizetype(size));
        for (qint64 done = 0; done < qint64(size);) {
            const ssize_t got = pread(m_descriptor, compressed.data() + done, size_t(size - done),
                                      m_position + 4 + done);
            if (got <= 0) return made;
            done += got;
        }
        m_position += 4 + qint64(size);
        if (!block) block.reset(new char[kPlaylistBinaryBlockSize]);
        size_t produced = 0;
        if (libdeflate_zlib_decompress(decompressor, compressed.constData(), size, block.get(),
                                       kPlaylistBinaryBlockSize, &produced) != LIBDEFLATE_SUCCESS) {
            made.failure = "bloque dañado";
            return made;
        }
        made.kind = produced == 0 ? Made::ended : Made::block;
        made.failure = nullptr;
        made.data = std::move(block);
        made.length = qsizetype(produced);
        made.filePosition = m_position;
        return made;
    }

    const int m_descriptor;
    qint64 m_position;
    const qint64 m_end;
    std::mutex m_mutex;
    std::condition_variable_any m_changed;
    std::deque<Made> m_ready;
    std::vector<std::unique_ptr<char[]>> m_free;
    std::jthread m_thread; // last: it goes first
};

void PlaylistBinaryIn::inflateAhead(int descriptor)
{
    if (m_ahead || m_ended || descriptor < 0) return;
    m_ahead = std::make_unique<Ahead>(descriptor, m_filePos, m_end);
}

bool PlaylistBinaryIn::nextAheadBlock()
{
    if (m_ended) return false;
    Ahead::Made made = m_ahead->take();
    switch (made.kind) {
    case Ahead::Made::over:
        // Nothing more will come: later asks answer the same at once.
        m_ended = true;
        return false;
    case Ahead::Made::damaged: m_ended = true; throw PlaylistBinaryFormatError(made.failure);
    case Ahead::Made::ended:
        m_ahead->giveBack(std::move(made.data));
        m_filePos = made.filePosition;
        m_ended = true;
        return false;
    case Ahead::Made::block: break;
    }
    // Texts of the record being read may still point into the block at hand.
    if (m_keepBlock) {
        m_kept.push_back(std::move(m_block));
        m_keepBlock = false;
    } else {
        m_ahead->giveBack(std::move(m_block));
    }
    m_block = std::move(made.data);
    m_filePos = made.filePosition;
    m_pos = 0;
    m_len = made.length;
    return true;
}

PlaylistBinaryIn::PlaylistBinaryIn(QIODevice& file, qint64 start, qint64 end)
    : m_file(&file), m_filePos(start), m_end(end), m_block(new char[kPlaylistBinaryBlockSize]),
      m_decompressor(libdeflate_alloc_decompressor())
{
    if (!m_decompressor) throw std::bad_alloc();
}

PlaylistBinaryIn::PlaylistBinaryIn(PlaylistBinaryIn&& other) noexcept
    : m_file(other.m_file), m_filePos(other.m_filePos), m_end(other.m_end), m_block(std::move(other.m_block)),
      m_pos(other.m_pos), m_len(other.m_len), m_ended(other.m_ended),
      m_compressed(std::move(other.m_compressed)), m_scratch(std::move(other.m_scratch)),
      m_decompressor(std::exchange(other.m_decompressor, nullptr)), m_keepBlock(other.m_keepBlock),
      m_kept(std::move(other.m_kept)), m_spare(std::move(other.m_spare)), m_ahead(std::move(other.m_ahead))
{
    other.m_pos = other.m_len = 0;
    other.m_end = other.m_filePos;
}

PlaylistBinaryIn::~PlaylistBinaryIn()
{
    if (m_decompressor) libdeflate_free_decompressor(m_decompressor);
}

void PlaylistBinaryIn::limit(qint64 end)
{
    if (m_filePos > end) throw PlaylistBinaryFormatError("bloque incompleto");
    m_end = end;
}

bool PlaylistBinaryIn::nextBlock()
{
    if (m_ahead) return nextAheadBlock();
    if (m_ended || m_end - m_filePos < 4) return false;
    char length[4];
    if (!m_file->seek(m_filePos) || m_file->read(length, 4) != 4) return false;
    const quint32 size = readLe32(length);
    if (qint64(size) > m_end - m_filePos - 4) throw PlaylistBinaryFormatError("bloque incompleto");
    m_compressed.resize(qsizetype(size));
    if (m_file->read(m_compressed.data(), size) != qint64(size))
        throw PlaylistBinaryFormatError("bloque incompleto");
    m_filePos += 4 + qint64(size);

    // Texts of the record being read may still point into the block at hand.
    if (m_keepBlock) {
        m_kept.push_back(std::move(m_block));
        if (m_spare.empty()) {
            m_block.reset(new char[kPlaylistBinaryBlockSize]);
        } else {
            m_block = std::move(m_spare.back());
            m_spare.pop_back();
        }
        m_keepBlock = false;
    }
    size_t produced = 0;
    const libdeflate_result result = libdeflate_zlib_decompress(
        m_decompressor, m_compressed.constData(), size, m_block.get(), kPlaylistBinaryBlockSize, &produced);
    if (result != LIBDEFLATE_SUCCESS) throw PlaylistBinaryFormatError("bloque dañado");
    if (produced == 0) {
        m_ended = true;
        return false;
    }
    m_pos = 0;
    m_len = qsizetype(produced);
    return true;
}

quint64 PlaylistBinaryIn::remainingBound() const
{
    const quint64 inBlock = quint64(m_len - m_pos);
    if (m_ended || m_end <= m_filePos) return inBlock;
    return inBlock + quint64(m_end - m_filePos) * kMaxExpansion;
}

qsizetype PlaylistBinaryIn::expectItemsBeyondBlock(quint64 count, quint64 minBytes)
{
    if (count > remainingBound() / minBytes) throw PlaylistBinaryFormatError("cantidad imposible");
    // Room for what the compressed bytes could plausibly hold; a list may still grow past it.
    const quint64 plausible = quint64(m_len - m_pos) + quint64(std::max<qint64>(0, m_end - m_filePos));
    return qsizetype(std::min(count, plausible));
}

quint8 PlaylistBinaryIn::nextBlockByte()
{
    fill();
    return quint8(m_block[m_pos++]);
}

quint64 PlaylistBinaryIn::longVarint()
{
    quint64 value = 0;
    if (m_len - m_pos >= 10) {
        const char* p = m_block.get() + m_pos;
        for (int shift = 0; shift < 70; shift += 7) {
            const quint8 b = quint8(*p++);
            if (shift == 63 && b > 1) throw PlaylistBinaryFormatError("número demasiado grande");
            value |= quint64(b & 0x7F) << shift;
            if (b < 0x80) {
                m_pos = p - m_block.get();
                return value;
            }
        }
        throw PlaylistBinaryFormatError("número demasiado grande");
    }
    for (int shift = 0; shift < 70; shift += 7) {
        const quint8 b = byte();
        if (shift == 63 && b > 1) throw PlaylistBinaryFormatError("número demasiado grande");
        value |= quint64(b & 0x7F) << shift;
        if (b < 0x80) return value;
    }
    throw PlaylistBinaryFormatError("número demasiado grande");
}

qint64 PlaylistBinaryIn::count64()
{
    const quint64 value = varint();
    if (value > quint64(std::numeric_limits<qint64>::max()))
        throw PlaylistBinaryFormatError("número demasiado grande");
    return qint64(value);
}

QString PlaylistBinaryIn::decode(const char* data, qsizetype size) const
{
    // Keeps a leading U+FEFF, which QString::fromUtf8 would drop.
    return decodeUtf8(QByteArrayView(data, size));
}

std::optional<QByteArrayView> PlaylistBinaryIn::stringBytes()
{
    const quint64 code = varint();
    if (code == 0) return std::nullopt;
    const quint64 size = code - 1;
    if (size > kMaxStringBytes) throw PlaylistBinaryFormatError("texto demasiado largo");
    if (size <= quint64(m_len - m_pos)) {
        const char* data = m_block.get() + m_pos;
        m_pos += qsizetype(size);
        return QByteArrayView(data, qsizetype(size));
    }
    // The text continues in the next blocks.
    if (size > remainingBound()) throw PlaylistBinaryFormatError("fin inesperado");
    m_scratch.clear();
    m_scratch.reserve(qsizetype(std::min<quint64>(size, kPlaylistBinaryBlockSize * 4)));
    qsizetype left = qsizetype(size);
    while (left > 0) {
        fill();
        const qsizetype n = std::min(left, m_len - m_pos);
        m_scratch.append(m_block.get() + m_pos, n);
        m_pos += n;
        left -= n;
    }
    return QByteArrayView(m_scratch);
}

std::optional<QString> PlaylistBinaryIn::string()
{
    const std::optional<QByteArrayView> bytes = stringBytes();
    if (!bytes) return std::nullopt;
    return decode(bytes->data(), bytes->size());
}

void RecordTexts::grow(qsizetype bytes)
{
    const qsizetype capacity = std::max({m_size + bytes, 2 * m_capacity, qsizetype(1024)});
    std::unique_ptr<char[]> data(new char[size_t(capacity)]);
    if (m_size) std::memcpy(data.get(), m_data.get(), size_t(m_size));
    m_data = std::move(data);
    m_capacity = capacity;
}

bool PlaylistBinaryIn::appendString(RecordTexts& out)
{
    const quint64 code = varint();
    if (code == 0) return false;
    const quint64 size = code - 1;
    if (size <= quint64(m_len - m_pos)) {
        if (size) std::memcpy(out.append(qsizetype(size)), m_block.get() + m_pos, size_t(size));
        m_pos += qsizetype(size);
        return true;
    }
    appendStringBytes(out, size);
    return true;
}

void PlaylistBinaryIn::appendStringBytes(RecordTexts& out, quint64 size)
{
    if (size > kMaxStringBytes || size > remainingBound()) throw PlaylistBinaryFormatError("fin inesperado");
    qsizetype left = qsizetype(size);
    while (left > 0) {
        fill();
        const qsizetype n = std::min(left, m_len - m_pos);
        std::memcpy(out.append(n), m_block.get() + m_pos, size_t(n));
        m_pos += n;
        left -= n;
    }
}

void PlaylistBinaryIn::releaseKeptBlocks()
{
    for (std::unique_ptr<char[]>& block : m_kept) {
        if (m_ahead)
            m_ahead->giveBack(std::move(block));
        else if (m_spare.size() < kMostKeptBlocks)
            m_spare.push_back(std::move(block));
    }
    m_kept.clear();
}

QString PlaylistBinaryIn::requiredString()
{
    std::optional<QString> text = string();
    if (!text) throw PlaylistBinaryFormatError("falta un texto");
    return std::move(*text);
}

QStringList PlaylistBinaryIn::stringList()
{
    const quint64 count = varint();
    QStringList texts;
    texts.reserve(expectItems(count, 1));
    for (quint64 i = 0; i < count; ++i)
        texts.append(requiredString());
    return texts;
}

QMap<QString, QString> PlaylistBinaryIn::textMap()
{
    const quint64 count = varint();
    expectItems(count, 2);
    QMap<QString, QString> map;
    for (quint64 i = 0; i < count; ++i) {
        QString key = requiredString();
        map.insert(std::move(key), requiredString());
    }
    return map;
}

namespace {

// Puts `text` (null: none) in `slot` unless that very string is there already: records repeat
// their group, country, language and catch-up mode, and keeping the string in place changes no
// reference count.
__attribute__((noinline)) void replaceRecordText(std::optional<QString>& slot, const QString* text)
{
    if (text)
        slot = *text;
    else
        slot.reset();
}

// Inline: the same string again, the common case, is settled without a call.
inline void holdRecordText(std::optional<QString>& slot, const QString* text)
{
    if (text && slot && slot->constData() == text->constData() && slot->size() == text->size()) return;
    replaceRecordText(slot, text);
}

} // namespace

const QString& EntryRecordReader::shortText(QByteArrayView bytes, LastText& last)
{
    // Compared in place: most records repeat it, and the generic comparison costs more than
    // these few bytes.
    if (last.held && last.bytes.size() == bytes.size() &&
        (bytes.isEmpty() || std::memcmp(last.bytes.constData(), bytes.data(), size_t(bytes.size())) == 0))
        return last.text;
    last.text = m_shortTexts.text(bytes);
    last.bytes.resize(bytes.size());
    if (!bytes.isEmpty()) std::memcpy(last.bytes.data(), bytes.data(), size_t(bytes.size()));
    last.held = true;
    return last.text;
}

const QString* EntryRecordReader::shortText(std::optional<QByteArrayView> bytes, LastText& last)
{
    return bytes ? &shortText(*bytes, last) : nullptr;
}

namespace {

// The most bytes readCommonExtras reads: the header count, name and value, the catch-up's
// presence, mode, days and template, each text under 127 bytes with its one-byte size.
constexpr qsizetype kCommonExtrasMostBytes = 1 + 2 * 127 + 1 + 2 * 127 + 1;

// A short text as a record repeats it, with what comes before it ("1", the header count or the
// catch-up's presence): that byte, the size plus 1 in one byte, then the text. Empty when the
// text cannot be written so (none yet, or too long).
void setCommonStart(QByteArray& start, const QByteArray& bytes, bool held)
{
    start.clear();
    if (!held || bytes.size() >= 0x7F) return;
    start.append('\x01');
    start.append(char(bytes.size() + 1));
    start.append(bytes);
}

} // namespace

// Most records hold at most one header, named as the last record's first one, and a catch-up
// in the last record's mode, with texts under 127 bytes (a user agent and a timeshift address
// per channel, say): read here in place, as runs of known bytes and small sizes, when the block
// at hand surely holds them all. The fields mean what the general reading makes of them;
// anything else is left to it.
__attribute__((always_inline)) inline bool EntryRecordReader::readCommonExtras(PlaylistBinaryIn& in,
                                                                               Span& catchupSource)
{
    const char* p = in.blockAt();
    if (in.blockEnd() - p < kCommonExtrasMostBytes || !in.canKeep()) return false;
    // The size plus 1 of a present text under 127 bytes, else 0.
    auto smallTextCode = [&p] {
        const unsigned code = quint8(*p);
        return code - 1 < 0x7F ? code : 0;
    };
    ChannelBuilder::Utf8Fields& f = m_fields;
    const char* value = nullptr;
    unsigned valueCode = 0;
    if (*p == 1) {
        const qsizetype size = m_commonHeaderStart.size();
        if (size == 0 || !sameBytes(QByteArrayView(p, size), m_commonHeaderStart)) return false;
        p += size;
        valueCode = smallTextCode();
        if (!valueCode) return false;
        value = p + 1;
        p += valueCode;
    } else if (*p++ != 0) {
        return false;
    }
    bool kept = value;
    if (*p == 1) {
        const qsizetype size = m_commonCatchupStart.size();
        if (size == 0 || !sameBytes(QByteArrayView(p, size), m_commonCatchupStart)) return false;
        p += size;
        const quint8 daysCode = quint8(p[0]);
        if (daysCode >= 0x80) return false;
        if (p[1] != 0) {
            ++p;
            const unsigned sourceCode = smallTextCode();
            if (!sourceCode) return false;
            catchupSource = Span{0, qsizetype(sourceCode) - 1, p + 1};
            p += sourceCode;
            kept = true;
        } else {
            p += 2; // no template
        }
        f.hasCatchupUtf8 = true;
        holdRecordText(f.catchupUtf8.type, &m_lastCatchupType.text);
        if (daysCode)
            f.catchupUtf8.days = daysCode - 1;
        else
            f.catchupUtf8.days.reset();
    } else {
        ++p;
    }
    if (value) f.headersUtf8.append({&m_lastHeaderNames.front().text, QByteArrayView(value, valueCode - 1)});
    in.readTo(p, kept);
    return true;
}

ChannelPtr EntryRecordReader::read(PlaylistBinaryIn& in)
{
    // The texts go into one buffer, kept from record to record, and are made into the entry's
    // own block from there: nothing is allocated per text.
    m_texts.clear();
    in.releaseKept(); // the last record's entry is made
    ChannelBuilder::Utf8Fields& f = m_fields;
    auto read = [&](bool required) {
        Span span{m_texts.size(), -1};
        if (in.appendString(m_texts))
            span.size = m_texts.size() - span.start;
        else if (required)
            throw PlaylistBinaryFormatError("falta un texto");
        return span;
    };
    const Span name = read(true);
    const Span url = read(true);
    const Span tvgId = read(false);
    Span tvgName;
    f.tvgNameIsName = in.byte() == 1;
    if (!f.tvgNameIsName) tvgName = read(false);
    const Span logo = read(false);
    auto view = [&](const Span& span) -> std::optional<QByteArrayView> {
        if (span.size < 0) return std::nullopt;
        return QByteArrayView(span.at ? span.at : m_texts.data() + span.start, span.size);
    };
    // An entry's own catch-up template and header values are mostly compared with what entries
    // share, and the entry keeps only their last bytes: they are not copied.
    auto readKept = [&] {
        Span span{m_texts.size(), -1};
        span.size = in.keptString(m_texts, span.at);
        return span;
    };

    const quint64 group = in.varint();
    if (group == 0) {
        f.group.reset();
    } else if (group <= quint64(m_groups.size())) {
        holdRecordText(f.group, &m_groups.at(qsizetype(group - 1)));
    } else if (m_inlineGroups && group == quint64(m_groups.size()) + 1) {
        m_groups.append(in.requiredString());
        holdRecordText(f.group, &m_groups.constLast());
    } else {
        throw PlaylistBinaryFormatError("grupo desconocido");
    }

    f.number = in.optionalCount();
    const quint8 flags = in.byte();
    // Header values and a catch-up template may differ from entry to entry: they stay UTF-8
    // in the buffer, and the builder keeps them with the entry or with what entries share.
    std::vector<std::pair<qsizetype, Span>>& copiedValues = m_copiedHeaderValues;
    copiedValues.clear();
    // Not clear(): it goes through the array's reallocation every time.
    while (!f.headersUtf8.isEmpty())
        f.headersUtf8.removeLast();
    f.hasCatchupUtf8 = false;
    Span catchupSource;
    if ((flags & 1) && !readCommonExtras(in, catchupSource)) {
        const quint64 headers = in.varint();
        in.expectItems(headers, 2);
        // Walked rather than indexed: a deque's index costs more than the rest of the name.
        auto lastName = m_lastHeaderNames.begin();
        for (quint64 i = 0; i < headers; ++i, ++lastName) {
            // Grown only as names arrive: a deque keeps the names handed on where they are.
            if (lastName == m_lastHeaderNames.end()) {
                m_lastHeaderNames.emplace_back();
                lastName = std::prev(m_lastHeaderNames.end());
            }
            const QString* key = readShortText(in, *lastName);
            if (!key) throw PlaylistBinaryFormatError("falta un texto");
            const Span value = readKept();
            if (value.size < 0) throw PlaylistBinaryFormatError("falta un texto");
            // A value copied to the buffer is pointed to once the buffer has stopped growing.
            if (!value.at) copiedValues.push_back({f.headersUtf8.size(), value});
            f.headersUtf8.append({key, value.at ? QByteArrayView(value.at, value.size) : QByteArrayView()});
        }
        if (in.byte() == 1) {
            f.hasCatchupUtf8 = true;
            ChannelBuilder::Utf8Fields::CatchupUtf8& catchup = f.catchupUtf8;
            holdRecordText(catchup.type, readShortText(in, m_lastCatchupType));
            catchup.days = in.optionalCount();
            catchupSource = readKept();
        }
        // The texts the next records are compared with may have changed.
        const LastText* firstName = m_lastHeaderNames.empty() ? nullptr : &m_lastHeaderNames.front();
        setCommonStart(m_commonHeaderStart, firstName ? firstName->bytes : QByteArray(),
                       firstName && firstName->held);
        setCommonStart(m_commonCatchupStart, m_lastCatchupType.bytes, m_lastCatchupType.held);
    }
    if (flags & 2) {
        holdRecordText(f.country, readShortText(in, m_lastCountry));
        holdRecordText(f.language, readShortText(in, m_lastLanguage));
    } else {
        f.country.reset();
        f.language.reset();
    }
    // Views are taken last: the buffer may have moved while it grew.
    f.name = *view(name);
    f.url = *view(url);
    f.tvgId = view(tvgId);
    f.tvgName = view(tvgName);
    f.logo = view(logo);
    for (const auto& [i, span] : copiedValues)
        f.headersUtf8[i].second = *view(span);
    f.catchupUtf8.source = f.hasCatchupUtf8 ? view(catchupSource) : std::nullopt;
    return m_builder.build(f);
}

namespace {

void readHeaderStart(PlaylistBinaryIn& in, PlaylistBinaryHeader& header)
{
    header.epgUrls = in.stringList();
    header.attributes = in.textMap();
    header.categoryOrder = in.stringList();
    header.omitted = in.count64();
}

} // namespace

OpenedPlaylistBinary openPlaylistBinary(QIODevice& file)
{
    if (!file.isOpen() || !file.isReadable() || file.isSequential())
        throw PlaylistBinaryFormatError("archivo no legible");
    const qint64 size = file.size();

    PlaylistBinaryIn in(file, 0, size);
    for (const char expected : kPlaylistBinaryMagic) {
        if (in.byte() != quint8(expected)) throw PlaylistBinaryFormatError("no es una copia de lista");
    }
    const quint64 version = in.varint();
    PlaylistBinaryHeader header;

    if (version == 3) {
        readHeaderStart(in, header);
        QStringList groups = in.stringList();
        header.count = in.varint();
        return OpenedPlaylistBinary{
            3, std::move(header), std::move(in), EntryRecordReader(std::move(groups), false), 0, 0};
    }
    if (version != 4) throw PlaylistBinaryFormatError("versión desconocida");

    if (size < kPlaylistBinaryTrailerSize) throw PlaylistBinaryFormatError("fin inesperado");
    char trailer[kPlaylistBinaryTrailerSize];
    const qint64 trailerStart = size - kPlaylistBinaryTrailerSize;
    if (!file.seek(trailerStart) ||
        file.read(trailer, kPlaylistBinaryTrailerSize) != kPlaylistBinaryTrailerSize)
        throw PlaylistBinaryFormatError("fin inesperado");
    const qint64 headerStart = readLe64(trailer);
    const qint64 catalogStart = readLe64(trailer + 8);
    if (headerStart < 0 || headerStart > catalogStart || catalogStart > trailerStart)
        throw PlaylistBinaryFormatError("posiciones fuera de rango");

    PlaylistBinaryIn headerIn(file, headerStart, catalogStart);
    readHeaderStart(headerIn, header);
    header.count = headerIn.varint();

    // The entries run from the version to the header blocks.
    in.limit(headerStart);
    return OpenedPlaylistBinary{
        4, std::move(header), std::move(in), EntryRecordReader({}, true), catalogStart, trailerStart};
}
