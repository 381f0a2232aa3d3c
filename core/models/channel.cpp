/*
 * Packs a playlist entry into one block, the object followed directly by its texts, and decodes
 * those texts again on request. make() measures the parts through OwnStarts and tailBytes(), takes
 * arena or heap memory of that size, and the constructor fills the tail; layout() later walks the
 * tail to find each text. Measuring, writing and walking have to agree on order and sizes, with
 * the flags telling which pieces are there. Texts that nearly repeat the shared record are kept as
 * a matching length plus the remainder, and own() turns them into Qt values on first use.
 */
#include "core/models/channel.h"

#include "core/models/channel_builder.h"
#include "core/models/shared_start.h"
#include "core/util/utf8_decoder.h"

#include <QVarLengthArray>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace {

// Allocates the shared pointer's block (its counts and the entry) with `extra` bytes behind
// it, where the entry keeps its texts: one allocation for an entry on its own.
template <typename T> struct TailAllocator {
    using value_type = T;

    explicit TailAllocator(size_t extraBytes) : extra(extraBytes) {}
    // allocate_shared rebinds the allocator to its own internal block type, so the extra size has
    // to survive the conversion.
    template <typename U> TailAllocator(const TailAllocator<U>& other) : extra(other.extra) {}

    // The extra bytes are added once per call, not per object: allocate_shared asks for a single
    // block.
    T* allocate(size_t n) { return static_cast<T*>(::operator new(n * sizeof(T) + extra)); }
    void deallocate(T* p, size_t) { ::operator delete(p); }

    template <typename U> bool operator==(const TailAllocator<U>& other) const
    {
        return extra == other.extra;
    }

    size_t extra;
};

// Joins the bytes before decoding, so a character whose bytes are split between prefix and tail
// still comes out whole. Without a prefix the tail is decoded in place, with no copy.
QString utf8Text(const QByteArray* prefix, const char* tail, qsizetype tailSize)
{
    if (!prefix || prefix->isEmpty()) return decodeUtf8(QByteArrayView(tail, tailSize));
    QVarLengthArray<char, 512> whole;
    whole.append(prefix->constData(), prefix->size());
    whole.append(tail, tailSize);
    return decodeUtf8(QByteArrayView(whole.constData(), whole.size()));
}

// Counts seven bits per byte: 127 takes one byte, 300 takes two, and 0 still takes one. Must match
// what channelPutVarint writes, since the block is sized from it.
size_t channelVarintSize(quint64 value)
{
    size_t n = 1;
    while (value >= 0x80) {
        value >>= 7;
        ++n;
    }
    return n;
}

// Writes the lowest seven bits first, with the high bit set on each byte but the last: 300 becomes
// 0xAC 0x02. Returns the position after the last byte.
char* channelPutVarint(char* out, quint64 value)
{
    while (value >= 0x80) {
        *out++ = char(value | 0x80);
        value >>= 7;
    }
    *out++ = char(value);
    return out;
}

// Only reads what channelPutVarint wrote: no bounds to check.
quint64 channelGetVarint(const char*& in)
{
    quint64 value = 0;
    for (int shift = 0;; shift += 7) {
        const auto b = quint8(*in++);
        value |= quint64(b & 0x7F) << shift;
        if (b < 0x80) return value;
    }
}

// Channel numbers are small and may be negative.
quint64 channelZigzag(qint64 v)
{
    // Folds the sign into the lowest bit so that small negatives stay short: 2 becomes 4 and -3
    // becomes 5. A plain cast of -3 would take ten varint bytes.
    return (quint64(v) << 1) ^ quint64(v >> 63);
}

qint64 channelUnzigzag(quint64 v)
{
    // The lowest bit picks a mask of all zeros or all ones: 5 gives 2 ^ -1 = -3.
    return qint64(v >> 1) ^ -qint64(v & 1);
}

} // namespace

namespace {

// Copies a few bytes (the rest of an own text after its shared start, mostly a channel's
// number) without a library call.
void channelCopyFew(char* out, const char* in, size_t n)
{
    // Two fixed-size copies that may overlap cover every length in the range: for 11 bytes they
    // write bytes 0 to 7 and 3 to 10.
    if (n >= 8 && n <= 16) {
        quint64 head, last;
        std::memcpy(&head, in, 8);
        std::memcpy(&last, in + n - 8, 8);
        std::memcpy(out, &head, 8);
        std::memcpy(out + n - 8, &last, 8);
    } else if (n >= 4 && n < 8) {
        quint32 head, last;
        std::memcpy(&head, in, 4);
        std::memcpy(&last, in + n - 4, 4);
        std::memcpy(out, &head, 4);
        std::memcpy(out + n - 4, &last, 4);
    } else if (n < 4) {
        for (size_t i = 0; i < n; ++i)
            out[i] = in[i];
    } else {
        std::memcpy(out, in, n);
    }
}

} // namespace

namespace {

// An own text is stored as its shared start's length (`start`, worked out once per entry), then
// the rest.
size_t channelDeltaBytes(QByteArrayView text, size_t start)
{
    // `start` must not exceed the text's size, or the subtraction wraps around.
    const size_t rest = size_t(text.size()) - start;
    // An own text mostly matches the record's up to its last few bytes: both sizes fit one byte.
    if ((start | rest) < 0x80) return 2 + rest;
    return channelVarintSize(start) + channelVarintSize(rest) + rest;
}

// Has to write exactly as many bytes as channelDeltaBytes counted. The short path gives the same
// bytes as the varint path, since a value below 128 is its own varint, so channelGetDelta needs no
// case for it.
inline char* channelPutDelta(char* out, QByteArrayView text, size_t start)
{
    const size_t rest = size_t(text.size()) - start;
    if ((start | rest) < 0x80) {
        out[0] = char(start);
        out[1] = char(rest);
        out += 2;
    } else {
        out = channelPutVarint(out, start);
        out = channelPutVarint(out, rest);
    }
    channelCopyFew(out, text.data() + start, rest);
    return out + rest;
}

// `base` must be the same record text that the start was measured against, unchanged since. The
// result only points into the record and the entry, and `in` moves on to the next own text.
Channel::Utf8 channelGetDelta(const char*& in, QByteArrayView base)
{
    const auto start = qsizetype(channelGetVarint(in));
    const auto rest = qsizetype(channelGetVarint(in));
    const Channel::Utf8 text{base.first(start), QByteArrayView(in, rest)};
    in += rest;
    return text;
}

QString channelDecodePieces(const Channel::Utf8& text)
{
    if (text.head.isEmpty()) return decodeUtf8(text.rest);
    QVarLengthArray<char, 512> whole;
    whole.append(text.head.data(), text.head.size());
    whole.append(text.rest.data(), text.rest.size());
    return decodeUtf8(QByteArrayView(whole.constData(), whole.size()));
}

// A header with no UTF-8 value in the record gets an empty base. Writing and reading both go
// through here, so they pair value i with the same base.
QByteArrayView channelHeaderBase(const Channel::Traits& t, size_t i)
{
    return i < size_t(t.headerValuesUtf8.size()) ? QByteArrayView(t.headerValuesUtf8[qsizetype(i)])
                                                 : QByteArrayView();
}

} // namespace

// Filled by make() and handed to the constructor by address through Key, so sizing and writing use
// the same numbers. `headers` may point into `workedOut`, so a copy of this object could refer to
// the storage of the first.
struct Channel::OwnStarts {
    size_t source = 0;
    std::span<const size_t> headers;
    QVarLengthArray<size_t, 2> workedOut; // the headers' when the builder did not tell them
    // What the stored own texts take, sizes and starts included: the size of the entry and the
    // sizes it writes both need them.
    size_t sourceBytes = 0;
    size_t headersBytes = 0;
    // All the entry's tail spends on them: the slot of what own() makes, the two sizes above
    // as varints, and the texts.
    size_t allBytes = 0;

    // Most entries hold no text of their own: they skip this. Inline: those that do are the
    // live channels of whole lists, and the call would cost about what the work does.
    __attribute__((always_inline)) void measure(const Parts& parts)
    {
        // Needs `parts.traits` not to be null; make() checks that before calling.
        if (parts.ownCatchupSource) {
            source = parts.ownCatchupSourceStart != Parts::kUnknownStart
                         ? parts.ownCatchupSourceStart
                         : sharedStartOf(*parts.ownCatchupSource, parts.traits->catchupSourceUtf8);
            sourceBytes = channelDeltaBytes(*parts.ownCatchupSource, source);
        }
        // With 8-byte pointers, a 60-byte template that shares 55 bytes needs 2 + 5 = 7 bytes for
        // itself, so the sum is 8 for the slot, 1 for the size and 7 for the text: 16.
        allBytes = sizeof(OwnSlot);
        if (parts.ownCatchupSource) allBytes += channelVarintSize(sourceBytes) + sourceBytes;
        const size_t count = parts.ownHeaderValues.size();
        if (count == 0) return;
        headers = parts.ownHeaderValueStarts;
        // Starts given for only some of the headers count as unknown, and all of them are worked
        // out again.
        if (headers.size() != count) {
            for (size_t i = 0; i < count; ++i)
                workedOut.append(
                    sharedStartOf(parts.ownHeaderValues[i], channelHeaderBase(*parts.traits, i)));
            headers = std::span<const size_t>(workedOut.constData(), count);
        }
        for (size_t i = 0; i < count; ++i)
            headersBytes += channelDeltaBytes(parts.ownHeaderValues[i], headers[i]);
        allBytes += channelVarintSize(headersBytes) + headersBytes;
    }
};

// Writes the tail in the order layout() reads it: slot, name, number, sizes, then texts. The
// memory behind the object must already hold tailBytes() bytes. A new piece has to be added here,
// in tailBytes() and in layout() alike.
Channel::Channel(Key key, const Parts& parts) : m_traits(parts.traits), m_nameSize(quint32(parts.name.size()))
{
    char* out = const_cast<char*>(tail());
    // Own texts are told apart from the record's: there is one whenever they are.
    if (parts.traits && parts.ownCatchupSource) m_flags |= kOwnCatchupSource;
    if (parts.traits && !parts.ownHeaderValues.empty()) m_flags |= kOwnHeaderValues;
    // The slot comes first because it needs pointer alignment, and the name next because UTF-16
    // needs even addresses; the varints and UTF-8 after them can start anywhere. Null means that
    // own() has made nothing yet.
    if (m_flags & kOwnTexts) {
        new (out) OwnSlot(nullptr);
        out += sizeof(OwnSlot);
    }
    // An empty text may have no storage at all, and memcpy from null is undefined even for 0 bytes.
    if (!parts.name.isEmpty()) std::memcpy(out, parts.name.data(), size_t(parts.name.size()) * 2);
    out += size_t(parts.name.size()) * 2;
    if (parts.number) {
        m_flags |= kHasNumber;
        out = channelPutVarint(out, channelZigzag(*parts.number));
    }
    out = channelPutVarint(out, quint64(parts.urlTail.size()));
    if (parts.tvgId) {
        m_flags |= kHasTvgId;
        out = channelPutVarint(out, quint64(parts.tvgId->size()));
    }
    // A guide name equal to the name costs two flags and no bytes, not even a size.
    if (parts.tvgNameIsName) {
        m_flags |= kHasTvgName | kTvgNameIsName;
    } else if (parts.tvgName) {
        m_flags |= kHasTvgName;
        out = channelPutVarint(out, quint64(parts.tvgName->size()));
    }
    if (parts.logoTail) {
        m_flags |= kHasLogo;
        out = channelPutVarint(out, quint64(parts.logoTail->size()));
    }
    const OwnStarts& starts = *key.starts;
    if (m_flags & kOwnCatchupSource) out = channelPutVarint(out, starts.sourceBytes);
    if (m_flags & kOwnHeaderValues) out = channelPutVarint(out, starts.headersBytes);
    auto put = [&out](QByteArrayView bytes) {
        if (!bytes.isEmpty()) std::memcpy(out, bytes.data(), size_t(bytes.size()));
        out += bytes.size();
    };
    // Same order as the sizes above: layout() finds each text by adding up the sizes before it.
    put(parts.urlTail);
    if (parts.tvgId) put(*parts.tvgId);
    if (parts.tvgName && !parts.tvgNameIsName) put(*parts.tvgName);
    if (parts.logoTail) put(*parts.logoTail);
    if (m_flags & kOwnCatchupSource) out = channelPutDelta(out, *parts.ownCatchupSource, starts.source);
    if (m_flags & kOwnHeaderValues) {
        for (size_t i = 0; i < parts.ownHeaderValues.size(); ++i)
            out = channelPutDelta(out, parts.ownHeaderValues[i], starts.headers[i]);
    }
    m_flags |= quint16(int(parts.kind) << kKindShift);
}

// The members release the shared record, but the slot lies outside the object and has to be
// cleaned up by hand. It holds null when own() was never called, which delete accepts.
Channel::~Channel()
{
    if (m_flags & kOwnTexts) {
        OwnSlot* slot = ownSlot();
        delete slot->load(std::memory_order_acquire);
        slot->~OwnSlot();
    }
}

// Name "News", number 7 and URL tail "101.ts" take 8 + 1 + (1 + 6) = 16 bytes. Counting less than
// the constructor writes would overrun the block.
size_t Channel::tailBytes(const Parts& parts, const OwnStarts& starts)
{
    size_t bytes = size_t(parts.name.size()) * 2;
    if (parts.number) bytes += channelVarintSize(channelZigzag(*parts.number));
    bytes += channelVarintSize(quint64(parts.urlTail.size())) + size_t(parts.urlTail.size());
    if (parts.tvgId) bytes += channelVarintSize(quint64(parts.tvgId->size())) + size_t(parts.tvgId->size());
    if (parts.tvgName && !parts.tvgNameIsName)
        bytes += channelVarintSize(quint64(parts.tvgName->size())) + size_t(parts.tvgName->size());
    if (parts.logoTail)
        bytes += channelVarintSize(quint64(parts.logoTail->size())) + size_t(parts.logoTail->size());
    return bytes + starts.allBytes; // zero without own texts
}

ChannelPtr Channel::make(const Parts& parts, EntryArena* arena)
{
    OwnStarts starts;
    // Without a record there is nothing to differ from: own texts are then left out here, as in
    // the constructor's flags.
    if (parts.traits && (parts.ownCatchupSource || !parts.ownHeaderValues.empty())) starts.measure(parts);
    const Key key{&starts};
    const size_t extra = tailBytes(parts, starts);
    if (arena) {
        // When the arena gives no memory, the entry goes on the heap instead.
        if (void* memory = arena->allocate(sizeof(Channel) + extra)) {
            const Channel* entry = new (memory) Channel(key, parts);
            // This pointer shares the arena owner's count, so the entry needs no count of its own.
            // Dropping it does not run the entry's destructor; destroyAll() does that for a whole
            // block.
            return ChannelPtr(arena->owner(), entry);
        }
    }
    return std::allocate_shared<const Channel>(TailAllocator<Channel>(extra), key, parts);
}

// Entries are built in place in arena memory, so they must not need stricter alignment than it
// gives.
static_assert(alignof(Channel) <= EntryArena::kAlignment);

// Walks the sizes on each call, so callers fetch it once and reuse it. Absent pieces keep the size
// 0 from the initializer and take no room: with a 6-byte URL tail and no guide id or guide name,
// the logo starts at url + 6.
Channel::Layout Channel::layout() const
{
    Layout l{};
    const char* in = reinterpret_cast<const char*>(nameData()) + 2 * size_t(m_nameSize);
    if (m_flags & kHasNumber) l.number = channelUnzigzag(channelGetVarint(in));
    l.urlSize = quint32(channelGetVarint(in));
    if (m_flags & kHasTvgId) l.tvgIdSize = quint32(channelGetVarint(in));
    if ((m_flags & kHasTvgName) && !(m_flags & kTvgNameIsName)) l.tvgNameSize = quint32(channelGetVarint(in));
    if (m_flags & kHasLogo) l.logoSize = quint32(channelGetVarint(in));
    if (m_flags & kOwnCatchupSource) l.ownSourceSize = quint32(channelGetVarint(in));
    if (m_flags & kOwnHeaderValues) l.ownHeadersSize = quint32(channelGetVarint(in));
    l.url = in;
    l.tvgId = l.url + l.urlSize;
    l.tvgName = l.tvgId + l.tvgIdSize;
    l.logo = l.tvgName + l.tvgNameSize;
    l.ownSource = l.logo + l.logoSize;
    l.ownHeaders = l.ownSource + l.ownSourceSize;
    l.end = l.ownHeaders + l.ownHeadersSize;
    return l;
}

void Channel::destroyAll(char* first, char* end)
{
    while (first < end) {
        auto* entry = reinterpret_cast<Channel*>(first);
        // The entry's length comes from its own tail, so it has to be read before the destructor
        // runs. Rounding it up as the arena does leads to the next entry.
        first += EntryArena::aligned(size_t(entry->layout().end - first));
        entry->~Channel();
    }
}

// Gives accessors that return references something lasting to refer to when an entry has no
// record.
const Channel::Traits& Channel::noTraits()
{
    static const Traits none;
    return none;
}

QString Channel::url() const
{
    const Layout l = layout();
    const Traits& t = traits();
    return utf8Text(t.urlPrefix ? &t.urlPrefix->bytes : nullptr, l.url, l.urlSize);
}

std::optional<QString> Channel::tvgId() const
{
    if (!(m_flags & kHasTvgId)) return std::nullopt;
    const Layout l = layout();
    return decodeUtf8(QByteArrayView(l.tvgId, l.tvgIdSize));
}

std::optional<QString> Channel::tvgName() const
{
    if (!(m_flags & kHasTvgName)) return std::nullopt;
    if (m_flags & kTvgNameIsName) return name();
    const Layout l = layout();
    return decodeUtf8(QByteArrayView(l.tvgName, l.tvgNameSize));
}

std::optional<QString> Channel::logo() const
{
    if (!(m_flags & kHasLogo)) return std::nullopt;
    const Layout l = layout();
    const Traits& t = traits();
    return utf8Text(t.logoPrefix ? &t.logoPrefix->bytes : nullptr, l.logo, l.logoSize);
}

// The views point into the entry and its record, so they are valid only while the entry lives.
Channel::Utf8 Channel::urlUtf8() const
{
    const Layout l = layout();
    const Traits& t = traits();
    return {t.urlPrefix ? QByteArrayView(t.urlPrefix->bytes) : QByteArrayView(),
            QByteArrayView(l.url, l.urlSize)};
}

std::optional<Channel::Utf8> Channel::tvgIdUtf8() const
{
    if (!(m_flags & kHasTvgId)) return std::nullopt;
    const Layout l = layout();
    return Utf8{{}, QByteArrayView(l.tvgId, l.tvgIdSize)};
}

// Gives nothing in two cases: no guide name, or one equal to the name, which has no UTF-8 bytes
// stored. tvgNameIsName() tells them apart.
std::optional<Channel::Utf8> Channel::tvgNameUtf8() const
{
    if (!(m_flags & kHasTvgName) || (m_flags & kTvgNameIsName)) return std::nullopt;
    const Layout l = layout();
    return Utf8{{}, QByteArrayView(l.tvgName, l.tvgNameSize)};
}

std::optional<Channel::Utf8> Channel::logoUtf8() const
{
    if (!(m_flags & kHasLogo)) return std::nullopt;
    const Layout l = layout();
    const Traits& t = traits();
    return Utf8{t.logoPrefix ? QByteArrayView(t.logoPrefix->bytes) : QByteArrayView(),
                QByteArrayView(l.logo, l.logoSize)};
}

Channel::OwnTexts Channel::ownTexts() const
{
    OwnTexts texts;
    if (!(m_flags & kOwnTexts)) return texts;
    const Layout l = layout();
    const Traits& t = traits();
    if (m_flags & kOwnCatchupSource) {
        const char* in = l.ownSource;
        texts.catchupSource = channelGetDelta(in, t.catchupSourceUtf8);
    }
    size_t i = 0;
    // The number of values is not stored: they are the last thing in the tail, so reading goes on
    // until its end.
    for (const char* in = l.ownHeaders; in < l.end; ++i)
        texts.headerValues.append(channelGetDelta(in, channelHeaderBase(t, i)));
    return texts;
}

// Call only when a kOwnTexts flag is set, as otherwise there is no slot and these bytes belong to
// the name. The result lives as long as the entry.
const Channel::Own& Channel::own() const
{
    OwnSlot* slot = ownSlot();
    if (const Own* made = slot->load(std::memory_order_acquire)) return *made;
    // Made once, by whichever thread asks first; a thread that loses the race drops its copy.
    auto made = std::make_unique<Own>();
    const Traits& t = traits();
    const OwnTexts texts = ownTexts();
    made->catchup = t.catchup;
    if (texts.catchupSource) {
        // Works on a copy, so the type and days come from the record while other entries keep its
        // template.
        CatchupInfo info = t.catchup ? *t.catchup : CatchupInfo{};
        info.source = channelDecodePieces(*texts.catchupSource);
        made->catchup = std::make_shared<const CatchupInfo>(std::move(info));
    }
    made->headers = t.headers;
    if (!texts.headerValues.isEmpty()) {
        qsizetype i = 0;
        // The map iterates in key order, which is the order the own values are stored in. Writing
        // to it detaches it from the record's map.
        for (auto it = made->headers.begin(); it != made->headers.end() && i < texts.headerValues.size();
             ++it)
            *it = channelDecodePieces(texts.headerValues[i++]);
    }
    // On success the slot owns the object and the destructor deletes it. On failure `expected`
    // receives the winner's pointer, and `made` frees the losing copy.
    const Own* expected = nullptr;
    if (slot->compare_exchange_strong(expected, made.get(), std::memory_order_acq_rel,
                                      std::memory_order_acquire))
        return *made.release();
    return *expected;
}

std::optional<qint64> Channel::number() const
{
    if (!(m_flags & kHasNumber)) return std::nullopt;
    return layout().number;
}

ChannelFields Channel::fields() const
{
    ChannelFields f;
    f.name = name();
    f.url = url();
    f.tvgId = tvgId();
    // Reuses the QString just made for the name, so both fields share one buffer.
    f.tvgName = tvgNameIsName() ? std::optional<QString>(f.name) : tvgName();
    f.logo = logo();
    f.group = group();
    f.number = number();
    f.catchup = catchup();
    f.headers = headers();
    f.country = country();
    f.language = language();
    return f;
}

// A guide name that equalled the old name keeps the old text: renaming "A" to "B" gives name "B"
// with guide name "A". Going through fields() also resolves own catch-up and header texts, so the
// new entry does not depend on this one's record.
ChannelPtr Channel::withNameAndGroup(QString newName, std::optional<QString> newGroup) const
{
    ChannelFields f = fields();
    f.name = std::move(newName);
    f.group = std::move(newGroup);
    return create(f);
}

ChannelPtr Channel::create(const ChannelFields& fields)
{
    ChannelBuilder builder(ChannelBuilder::Storage::own);
    return builder.build(fields);
}
