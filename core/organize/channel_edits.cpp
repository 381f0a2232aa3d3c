/*
 * Stores changes to channels (renames, hidden keys, moves to categories, splits and merges) and
 * converts them to and from a JSON text marked as version 1. Reading walks the root object once
 * with simdjson's on-demand parser, passes each part to a helper and gives either the whole set or
 * an empty one, so a broken text never yields half of its edits. The with... methods leave the
 * object as it is and return a changed copy, so calls can be chained. Merging and separating clear
 * each other's entries for a key, so their order in a chain matters.
 */
#include "core/organize/channel_edits.h"

#include "core/util/utf8_decoder.h"

#include "core/epg/json_text_writer.h"

#include <simdjson.h>

#include <algorithm>
#include <charconv>
#include <string>

namespace {

namespace od = simdjson::ondemand;

QString editsUtf8Text(std::string_view utf8)
{
    return decodeUtf8(utf8);
}

// The raw token of a number can carry the white space that follows it in the document, so "12 "
// has to become "12" before it is used as text.
std::string_view editsTrimmedToken(std::string_view token)
{
    while (!token.empty() &&
           (token.back() == ' ' || token.back() == '\t' || token.back() == '\n' || token.back() == '\r'))
        token.remove_suffix(1);
    return token;
}

// The text form of a member: a text as it stands, an integer in digits, another number in its
// shortest form, true, false, null, and objects and arrays as compact JSON. False on a broken
// document.
bool editsTextOf(od::value value, QString& out)
{
    od::json_type type;
    if (value.type().get(type)) return false;
    switch (type) {
    case od::json_type::string: {
        std::string_view text;
        if (value.get_string().get(text)) return false;
        out = editsUtf8Text(text);
        return true;
    }
    case od::json_type::number: {
        // Only fractions and exponents go through a double: 1.50 becomes "1.5" and 2.0 becomes
        // "2". Other numbers, and those whose kind can't be told, fall through to the raw token,
        // because a double would lose digits of integers above 2^53.
        od::number_type kind;
        double number = 0;
        if (!value.get_number_type().get(kind) && kind == od::number_type::floating_point_number) {
            if (value.get_double().get(number)) return false;
            // The shortest form of a double takes at most 24 characters, so 32 always hold it;
            // to_chars writes no closing zero, hence the explicit length.
            char digits[32];
            const auto written = std::to_chars(digits, digits + sizeof digits, number);
            out = QString::fromLatin1(digits, qsizetype(written.ptr - digits));
            return true;
        }
        // Integers, however long, as written.
        out = editsUtf8Text(editsTrimmedToken(value.raw_json_token()));
        return true;
    }
    case od::json_type::boolean: {
        bool flag = false;
        if (value.get_bool().get(flag)) return false;
        out = flag ? QStringLiteral("true") : QStringLiteral("false");
        return true;
    }
    case od::json_type::null: {
        out = QStringLiteral("null");
        // A broken literal ("nul") is an error, not an exception.
        bool isNull = false;
        return !value.is_null().get(isNull) && isNull;
    }
    case od::json_type::object:
    case od::json_type::array: {
        std::string_view raw;
        // Gives the object's or array's source text, white space included, and moves the reader
        // past it.
        if (simdjson::to_json_string(value).get(raw)) return false;
        // Minifying only drops white space outside strings, so the source length is enough room: {
        // "a": 1 } takes 10 characters and shrinks to 7, which `length` then reports.
        std::string compact(raw.size(), '\0');
        size_t length = 0;
        if (simdjson::minify(raw.data(), raw.size(), compact.data(), length)) return false;
        out = editsUtf8Text(std::string_view(compact.data(), length));
        return true;
    }
    }
    return false;
}

// Looks at the type without consuming the value, so the caller can still read it afterwards. A
// value whose type can't be read answers false.
bool editsIsObject(od::value& value)
{
    od::json_type type;
    return !value.type().get(type) && type == od::json_type::object;
}

bool editsIsArray(od::value& value)
{
    od::json_type type;
    return !value.type().get(type) && type == od::json_type::array;
}

// Calls `member` with each key and value of the object in document order; false on a broken
// document or when `member` answers false.
template <class Member> bool editsForEachMember(od::object object, Member&& member)
{
    // The reader moves forward only, so `member` must read a value during its call and not keep it
    // for later. A value left unread is skipped when the loop steps on.
    for (auto item : object) {
        od::field field;
        std::string_view key;
        if (std::move(item).get(field) || field.unescaped_key().get(key)) return false;
        if (!member(editsUtf8Text(key), field.value())) return false;
    }
    return true;
}

// Values needn't be texts: {"a":5} stores "5" under "a". On failure `into` may hold the members
// read so far, so callers must drop it.
bool editsReadTextMap(od::value value, ChannelEdits::TextMap& into)
{
    od::object object;
    if (value.get_object().get(object)) return false;
    return editsForEachMember(object, [&into](const QString& key, od::value item) {
        QString text;
        if (!editsTextOf(item, text)) return false;
        into.insert(key, text);
        return true;
    });
}

bool editsReadTextSet(od::value value, OrderedTextSet& into)
{
    od::array array;
    if (value.get_array().get(array)) return false;
    for (auto element : array) {
        od::value item;
        QString text;
        if (element.get(item) || !editsTextOf(item, text)) return false;
        into.insert(text);
    }
    return true;
}

bool editsReadMoveMap(od::value value, ChannelEdits::MoveMap& into)
{
    od::object object;
    if (value.get_object().get(object)) return false;
    return editsForEachMember(object, [&into](const QString& key, od::value inner) {
        // An inner value that is not an object keeps the key, with no dimensions.
        ChannelEdits::TextMap dimensions;
        if (editsIsObject(inner) && !editsReadTextMap(inner, dimensions)) return false;
        into.insert(key, dimensions);
        return true;
    });
}

// Accepts the number 1 in either spelling, 1 or 1.0; the text "1" and true are refused by the type
// check.
bool editsIsVersionOne(od::value value)
{
    od::json_type type;
    if (value.type().get(type) || type != od::json_type::number) return false;
    od::number_type kind;
    if (value.get_number_type().get(kind)) return false;
    switch (kind) {
    case od::number_type::signed_integer: {
        int64_t number = 0;
        return !value.get_int64().get(number) && number == 1;
    }
    case od::number_type::unsigned_integer:
        return false; // only integers beyond int64 are read as unsigned
    case od::number_type::floating_point_number: {
        double number = 0;
        return !value.get_double().get(number) && number == 1.0;
    }
    }
    return false;
}

void editsWriteTextMap(JsonTextWriter& out, const ChannelEdits::TextMap& map)
{
    out.raw('{');
    bool first = true;
    for (const auto& [key, value] : map) {
        if (!first) out.raw(',');
        first = false;
        out.string(QStringView(key));
        out.raw(':');
        out.string(QStringView(value));
    }
    out.raw('}');
}

// Sorting makes the output independent of the order in which members were added, so equal members
// give equal text. "B" (0x42) comes before "a" (0x61).
void editsWriteSortedSet(JsonTextWriter& out, const OrderedTextSet& set)
{
    QList<QString> members = set.values();
    // By UTF-16 code units, whatever the locale.
    std::sort(members.begin(), members.end(), [](const QString& a, const QString& b) {
        return std::u16string_view(reinterpret_cast<const char16_t*>(a.utf16()), size_t(a.size())) <
               std::u16string_view(reinterpret_cast<const char16_t*>(b.utf16()), size_t(b.size()));
    });
    out.raw('[');
    for (qsizetype i = 0; i < members.size(); ++i) {
        if (i > 0) out.raw(',');
        out.string(QStringView(members[i]));
    }
    out.raw(']');
}

} // namespace

// Null, empty, broken or non-object text gives empty edits, and so does a text without a valid
// "v". Members with other names are ignored.
ChannelEdits ChannelEdits::decode(const std::optional<QString>& text)
{
    if (!text || text->isEmpty()) return {};
    const QByteArray utf8 = text->toUtf8();
    // simdjson reads past the end of its input, so it needs this padded copy. Parsing happens
    // while the members are visited, so `json` and `parser` must outlive every value taken from
    // `document`.
    const simdjson::padded_string json(utf8.constData(), size_t(utf8.size()));
    od::parser parser;
    od::document document;
    od::object root;
    if (parser.iterate(json).get(document) || document.get_object().get(root)) return {};

    ChannelEdits edits;
    bool versionOne = false;
    // A part of the wrong type reads as empty; a later copy of a member replaces an earlier.
    const bool read = editsForEachMember(root, [&](const QString& key, od::value value) {
        if (key == u"v") {
            versionOne = editsIsVersionOne(value);
        } else if (key == u"rename" || key == u"merge") {
            TextMap map;
            if (editsIsObject(value) && !editsReadTextMap(value, map)) return false;
            (key == u"rename" ? edits.m_rename : edits.m_merge) = map;
        } else if (key == u"hide" || key == u"split") {
            OrderedTextSet set;
            if (editsIsArray(value) && !editsReadTextSet(value, set)) return false;
            (key == u"hide" ? edits.m_hide : edits.m_split) = set;
        } else if (key == u"move") {
            MoveMap map;
            if (editsIsObject(value) && !editsReadMoveMap(value, map)) return false;
            edits.m_move = map;
        }
        return true;
    });
    // Parts read before the failure are already in `edits`; returning a new object discards them.
    if (!read) return {};
    // Nothing may follow the object.
    if (!versionOne || document.current_location().error() != simdjson::OUT_OF_BOUNDS) return {};
    return edits;
}

// Empty parts are left out, so empty edits give {"v":1}. The version is always written, since
// decode refuses a text without it.
QByteArray ChannelEdits::toJson() const
{
    ByteArraySink sink;
    {
        // The inner block destroys the writer before the sink's bytes are taken, so anything its
        // destructor does comes first.
        JsonTextWriter out(sink);
        out.raw("{\"v\":1");
        if (!m_rename.isEmpty()) {
            out.raw(",\"rename\":");
            editsWriteTextMap(out, m_rename);
        }
        if (!m_hide.isEmpty()) {
            out.raw(",\"hide\":");
            editsWriteSortedSet(out, m_hide);
        }
        if (!m_move.isEmpty()) {
            out.raw(",\"move\":{");
            bool first = true;
            for (const auto& [key, dimensions] : m_move) {
                if (!first) out.raw(',');
                first = false;
                out.string(QStringView(key));
                out.raw(':');
                editsWriteTextMap(out, dimensions);
            }
            out.raw('}');
        }
        if (!m_split.isEmpty()) {
            out.raw(",\"split\":");
            editsWriteSortedSet(out, m_split);
        }
        if (!m_merge.isEmpty()) {
            out.raw(",\"merge\":");
            editsWriteTextMap(out, m_merge);
        }
        out.raw('}');
    }
    return sink.bytes();
}

// A part that is set replaces the whole old part, so an empty map clears it; an unset part stays
// as it was.
ChannelEdits ChannelEdits::copyWith(Parts parts) const
{
    ChannelEdits copy = *this;
    if (parts.rename) copy.m_rename = std::move(*parts.rename);
    if (parts.hide) copy.m_hide = std::move(*parts.hide);
    if (parts.move) copy.m_move = std::move(*parts.move);
    if (parts.split) copy.m_split = std::move(*parts.split);
    if (parts.merge) copy.m_merge = std::move(*parts.merge);
    return copy;
}

// Stores the name without outer white space; no name or a blank one removes the rename, so no
// empty name is stored here.
ChannelEdits ChannelEdits::withRename(const QString& key, const std::optional<QString>& name) const
{
    ChannelEdits copy = *this;
    const QString trimmed = name ? name->trimmed() : QString();
    if (trimmed.isEmpty())
        copy.m_rename.remove(key);
    else
        copy.m_rename.insert(key, trimmed);
    return copy;
}

ChannelEdits ChannelEdits::withHidden(const QString& key, bool hidden) const
{
    ChannelEdits copy = *this;
    if (hidden)
        copy.m_hide.insert(key);
    else
        copy.m_hide.remove(key);
    return copy;
}

ChannelEdits ChannelEdits::withMove(const QString& key, const QString& dimension,
                                    const std::optional<QString>& categoryKey) const
{
    ChannelEdits copy = *this;
    // Points into this object's map, not the copy's, so changing the copy below leaves it valid.
    const TextMap* existing = m_move.find(key);
    TextMap dimensions = existing ? *existing : TextMap();
    if (categoryKey) {
        dimensions.insert(dimension, *categoryKey);
        copy.m_move.insert(key, dimensions);
    } else if (existing) {
        dimensions.remove(dimension);
        // Drops the key with its last dimension; an empty entry would still count in touches() and
        // count().
        if (dimensions.isEmpty())
            copy.m_move.remove(key);
        else
            copy.m_move.insert(key, dimensions);
    }
    return copy;
}

ChannelEdits ChannelEdits::withMerge(const QString& key, const QString& target) const
{
    ChannelEdits copy = *this;
    // Merging a key into itself means undoing its merge. A split mark on the key is left alone in
    // this case, whereas a real merge removes it.
    if (target == key) {
        copy.m_merge.remove(key);
        return copy;
    }
    copy.m_merge.insert(key, target);
    copy.m_split.remove(key);
    return copy;
}

// Marks each of `keys` as split and ends its merge. With key "a", keys "a" and "b" and name "X",
// both are split, "b" loses its rename and "a" is called "X". Without a name "a" loses its rename
// too. Hidden marks and moves stay.
ChannelEdits ChannelEdits::withSeparated(const QString& key, const QList<QString>& keys,
                                         const std::optional<QString>& name) const
{
    ChannelEdits copy = *this;
    for (const QString& member : keys) {
        copy.m_split.insert(member);
        copy.m_merge.remove(member);
        if (member != key) copy.m_rename.remove(member);
    }
    return copy.withRename(key, name);
}

// Removes what is stored under the key itself; merges of other keys that have it as their target
// remain.
ChannelEdits ChannelEdits::withoutChannel(const QString& key) const
{
    ChannelEdits copy = *this;
    copy.m_rename.remove(key);
    copy.m_hide.remove(key);
    copy.m_move.remove(key);
    copy.m_split.remove(key);
    copy.m_merge.remove(key);
    return copy;
}

// Looks at keys only, so being the target of another key's merge doesn't count.
bool ChannelEdits::touches(const QString& key) const
{
    return m_rename.contains(key) || m_hide.contains(key) || m_move.contains(key) || m_split.contains(key) ||
           m_merge.contains(key);
}

// Counts entries, not channels: a key both renamed and hidden counts twice, while a move counts
// once however many dimensions it has.
qsizetype ChannelEdits::count() const
{
    return m_rename.size() + m_hide.size() + m_move.size() + m_split.size() + m_merge.size();
}

bool ChannelEdits::isEmpty() const
{
    return count() == 0;
}

bool operator==(const ChannelEdits& a, const ChannelEdits& b)
{
    return a.m_rename == b.m_rename && a.m_hide == b.m_hide && a.m_move == b.m_move &&
           a.m_split == b.m_split && a.m_merge == b.m_merge;
}
