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

} // namespace

Channel::Channel(Key, const Parts& parts)
    : m_traits(parts.traits), m_urlPrefix(parts.urlPrefix), m_logoPrefix(parts.logoPrefix),
      m_nameSize(quint32(parts.name.size())), m_urlSize(quint32(parts.urlTail.size()))
{
    char* out = const_cast<char*>(tail());
    // An empty text may have no storage at all, and memcpy from null is undefined even for 0 bytes.
    if (!parts.name.isEmpty()) std::memcpy(out, parts.name.data(), size_t(parts.name.size()) * 2);
    out += size_t(parts.name.size()) * 2;
    auto put = [&out](QByteArrayView bytes) {
        if (!bytes.isEmpty()) std::memcpy(out, bytes.data(), size_t(bytes.size()));
        out += bytes.size();
        return quint32(bytes.size());
    };
    put(parts.urlTail);
    if (parts.tvgId) {
        m_flags |= kHasTvgId;
        m_tvgIdSize = put(*parts.tvgId);
    }
    if (parts.tvgNameIsName) {
        m_flags |= kHasTvgName | kTvgNameIsName;
    } else if (parts.tvgName) {
        m_flags |= kHasTvgName;
        m_tvgNameSize = put(*parts.tvgName);
    }
    if (parts.logoTail) {
        m_flags |= kHasLogo;
        m_logoSize = put(*parts.logoTail);
    } else {
        m_logoPrefix.reset();
    }
    if (parts.number) {
        m_flags |= kHasNumber;
        m_number = *parts.number;
    }
    m_flags |= quint16(int(parts.kind) << kKindShift);
}

ChannelPtr Channel::make(const Parts& parts, EntryArena* arena)
{
    size_t extra = size_t(parts.name.size()) * 2 + size_t(parts.urlTail.size());
    if (parts.tvgId) extra += size_t(parts.tvgId->size());
    if (parts.tvgName && !parts.tvgNameIsName) extra += size_t(parts.tvgName->size());
    if (parts.logoTail) extra += size_t(parts.logoTail->size());
    if (arena) {
        if (void* memory = arena->allocate(sizeof(Channel) + extra)) {
            const Channel* entry = new (memory) Channel(Key{}, parts);
            return ChannelPtr(arena->owner(), entry);
        }
    }
    return std::allocate_shared<const Channel>(TailAllocator<Channel>(extra), Key{}, parts);
}

static_assert(alignof(Channel) <= EntryArena::kAlignment);

size_t Channel::footprint() const
{
    return sizeof(Channel) + 2 * size_t(m_nameSize) + m_urlSize + m_tvgIdSize + m_tvgNameSize + m_logoSize;
}

void Channel::destroyAll(char* first, char* end)
{
    while (first < end) {
        auto* entry = reinterpret_cast<Channel*>(first);
        first += EntryArena::aligned(entry->footprint());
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
    return utf8Text(m_urlPrefix ? &m_urlPrefix->bytes : nullptr, urlData(), m_urlSize);
}

std::optional<QString> Channel::tvgId() const
{
    if (!(m_flags & kHasTvgId)) return std::nullopt;
    return decodeUtf8(QByteArrayView(tvgIdData(), m_tvgIdSize));
}

std::optional<QString> Channel::tvgName() const
{
    if (!(m_flags & kHasTvgName)) return std::nullopt;
    if (m_flags & kTvgNameIsName) return name();
    return decodeUtf8(QByteArrayView(tvgNameData(), m_tvgNameSize));
}

std::optional<QString> Channel::logo() const
{
    if (!(m_flags & kHasLogo)) return std::nullopt;
    return utf8Text(m_logoPrefix ? &m_logoPrefix->bytes : nullptr, logoData(), m_logoSize);
}

Channel::Utf8 Channel::urlUtf8() const
{
    return {m_urlPrefix ? QByteArrayView(m_urlPrefix->bytes) : QByteArrayView(),
            QByteArrayView(urlData(), m_urlSize)};
}

std::optional<Channel::Utf8> Channel::tvgIdUtf8() const
{
    if (!(m_flags & kHasTvgId)) return std::nullopt;
    return Utf8{{}, QByteArrayView(tvgIdData(), m_tvgIdSize)};
}

std::optional<Channel::Utf8> Channel::tvgNameUtf8() const
{
    if (!(m_flags & kHasTvgName) || (m_flags & kTvgNameIsName)) return std::nullopt;
    return Utf8{{}, QByteArrayView(tvgNameData(), m_tvgNameSize)};
}

std::optional<Channel::Utf8> Channel::logoUtf8() const
{
    if (!(m_flags & kHasLogo)) return std::nullopt;
    return Utf8{m_logoPrefix ? QByteArrayView(m_logoPrefix->bytes) : QByteArrayView(),
                QByteArrayView(logoData(), m_logoSize)};
}

std::optional<qint64> Channel::number() const
{
    if (!(m_flags & kHasNumber)) return std::nullopt;
    return m_number;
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
