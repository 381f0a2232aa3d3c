#include "core/models/channel.h"

#include "core/models/channel_builder.h"
#include "core/util/utf8_decoder.h"

#include <QVarLengthArray>

#include <cstring>
#include <new>

namespace {

// Allocates the shared pointer's block (its counts and the entry) with `extra` bytes behind
// it, where the entry keeps its texts: one allocation for an entry on its own.
template <typename T> struct TailAllocator {
    using value_type = T;

    explicit TailAllocator(size_t extraBytes) : extra(extraBytes) {}
    template <typename U> TailAllocator(const TailAllocator<U>& other) : extra(other.extra) {}

    T* allocate(size_t n) { return static_cast<T*>(::operator new(n * sizeof(T) + extra)); }
    void deallocate(T* p, size_t) { ::operator delete(p); }

    template <typename U> bool operator==(const TailAllocator<U>& other) const
    {
        return extra == other.extra;
    }

    size_t extra;
};

QString utf8Text(const QByteArray* prefix, const char* tail, qsizetype tailSize)
{
    if (!prefix || prefix->isEmpty()) return decodeUtf8(QByteArrayView(tail, tailSize));
    QVarLengthArray<char, 512> whole;
    whole.append(prefix->constData(), prefix->size());
    whole.append(tail, tailSize);
    return decodeUtf8(QByteArrayView(whole.constData(), whole.size()));
}

size_t channelVarintSize(quint64 value)
{
    size_t n = 1;
    while (value >= 0x80) {
        value >>= 7;
        ++n;
    }
    return n;
}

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
    return (quint64(v) << 1) ^ quint64(v >> 63);
}

qint64 channelUnzigzag(quint64 v)
{
    return qint64(v >> 1) ^ -qint64(v & 1);
}

} // namespace

Channel::Channel(Key, const Parts& parts) : m_traits(parts.traits), m_nameSize(quint32(parts.name.size()))
{
    char* out = const_cast<char*>(tail());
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
    auto put = [&out](QByteArrayView bytes) {
        if (!bytes.isEmpty()) std::memcpy(out, bytes.data(), size_t(bytes.size()));
        out += bytes.size();
    };
    put(parts.urlTail);
    if (parts.tvgId) put(*parts.tvgId);
    if (parts.tvgName && !parts.tvgNameIsName) put(*parts.tvgName);
    if (parts.logoTail) put(*parts.logoTail);
    m_flags |= quint16(int(parts.kind) << kKindShift);
}

size_t Channel::tailBytes(const Parts& parts)
{
    size_t bytes = size_t(parts.name.size()) * 2;
    if (parts.number) bytes += channelVarintSize(channelZigzag(*parts.number));
    bytes += channelVarintSize(quint64(parts.urlTail.size())) + size_t(parts.urlTail.size());
    if (parts.tvgId) bytes += channelVarintSize(quint64(parts.tvgId->size())) + size_t(parts.tvgId->size());
    if (parts.tvgName && !parts.tvgNameIsName)
        bytes += channelVarintSize(quint64(parts.tvgName->size())) + size_t(parts.tvgName->size());
    if (parts.logoTail)
        bytes += channelVarintSize(quint64(parts.logoTail->size())) + size_t(parts.logoTail->size());
    return bytes;
}

ChannelPtr Channel::make(const Parts& parts, EntryArena* arena)
{
    const size_t extra = tailBytes(parts);
    if (arena) {
        if (void* memory = arena->allocate(sizeof(Channel) + extra)) {
            const Channel* entry = new (memory) Channel(Key{}, parts);
            return ChannelPtr(arena->owner(), entry);
        }
    }
    return std::allocate_shared<const Channel>(TailAllocator<Channel>(extra), Key{}, parts);
}

static_assert(alignof(Channel) <= EntryArena::kAlignment);

Channel::Layout Channel::layout() const
{
    Layout l{};
    const char* in = tail() + 2 * size_t(m_nameSize);
    if (m_flags & kHasNumber) l.number = channelUnzigzag(channelGetVarint(in));
    l.urlSize = quint32(channelGetVarint(in));
    if (m_flags & kHasTvgId) l.tvgIdSize = quint32(channelGetVarint(in));
    if ((m_flags & kHasTvgName) && !(m_flags & kTvgNameIsName)) l.tvgNameSize = quint32(channelGetVarint(in));
    if (m_flags & kHasLogo) l.logoSize = quint32(channelGetVarint(in));
    l.url = in;
    l.tvgId = l.url + l.urlSize;
    l.tvgName = l.tvgId + l.tvgIdSize;
    l.logo = l.tvgName + l.tvgNameSize;
    l.end = l.logo + l.logoSize;
    return l;
}

void Channel::destroyAll(char* first, char* end)
{
    while (first < end) {
        auto* entry = reinterpret_cast<Channel*>(first);
        first += EntryArena::aligned(size_t(entry->layout().end - first));
        entry->~Channel();
    }
}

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
