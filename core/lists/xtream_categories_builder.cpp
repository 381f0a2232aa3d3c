/*
 * Turns loosely typed panel JSON into the lookup tables of XtreamCategories. The constructor reads
 * the category lists first, giving each distinct name a position; the add methods then resolve a
 * stream's or series' category id to such a position, so the lists must be complete before
 * streaming starts. Ids from both sides pass through the same panelText reading, which is why a
 * list's "5" matches a stream's 5 or 5.0. The helpers report unusable values as nothing, and the
 * add methods then leave out that field or the whole object. build() moves the collected tables
 * out, so it has to be the last call.
 */
#include "core/lists/xtream_categories_builder.h"

#include "core/models/text_rules.h"
#include "core/sources/xtream_api.h"
#include "core/util/utf8_decoder.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QVariant>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

// Length of the trim-set character at the start of `text` (UTF-8), 0 when there is none.
size_t leadingSpace(std::string_view text)
{
    // Reads past the end give 0, so empty text falls out at the ASCII test below with length 0.
    const auto byte = [&](size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u; };
    const unsigned b0 = byte(0);
    if ((b0 >= 0x09 && b0 <= 0x0D) || b0 == 0x20) return 1;
    if (b0 < 0x80) return 0;
    char16_t c = 0;
    size_t length = 0;
    // The lead byte gives the length and the continuation bytes add six bits each: C2 A0 becomes
    // (2 << 6) | 0x20 = U+00A0, which isTrimSpace then judges. A sequence cut off by the end of
    // the text keeps length 0 and counts as no space.
    if (b0 >= 0xC0 && b0 < 0xE0 && text.size() >= 2) {
        c = char16_t(((b0 & 0x1F) << 6) | (byte(1) & 0x3F));
        length = 2;
    } else if (b0 >= 0xE0 && b0 < 0xF0 && text.size() >= 3) {
        c = char16_t(((b0 & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F));
        length = 3;
    }
    return length > 0 && isTrimSpace(c) ? length : 0;
}

// Length of the trim-set character at the end of `text` (UTF-8), 0 when there is none.
size_t trailingSpace(std::string_view text)
{
    if (text.empty()) return 0;
    const unsigned last = static_cast<unsigned char>(text.back());
    if (last < 0x80) return leadingSpace(text.substr(text.size() - 1));
    // The trim set holds only two- and three-byte characters beyond ASCII.
    for (size_t length : {size_t(2), size_t(3)}) {
        // The length must match exactly: for a space followed by a two-byte letter, the three-byte
        // try starts at the space and gets 1, not 3. Without the comparison the letter would be
        // cut off as space.
        if (text.size() >= length && leadingSpace(text.substr(text.size() - length)) == length) return length;
    }
    return 0;
}

// Strips one character per round until a helper returns 0, which also ends both loops on text that
// has become empty. The result is a view into the caller's bytes, so it lives no longer than they
// do.
std::string_view trimJsonText(std::string_view text)
{
    while (const size_t n = leadingSpace(text))
        text.remove_prefix(n);
    while (const size_t n = trailingSpace(text))
        text.remove_suffix(n);
    return text;
}

// A panel value read as text: a trimmed, non-blank text; an integer's digits; a whole real as
// an integer ("5.0" gives "5"); any other real in its shortest decimal form. `scratch` holds
// the digits of numbers.
std::optional<std::string_view> panelText(const JsonMember* value, std::string& scratch)
{
    // The returned view points into either the member's text or `scratch`; both must stay alive
    // and unchanged while it is used.
    if (!value) return std::nullopt;
    char buffer[64];
    switch (value->type) {
    case JsonMember::Type::text: {
        const std::string_view text = trimJsonText(value->text);
        if (text.empty()) return std::nullopt;
        return text;
    }
    case JsonMember::Type::integer: {
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, value->integer).ptr;
        scratch.assign(buffer, end);
        return scratch;
    }
    case JsonMember::Type::real: {
        const double real = value->real;
        if (!std::isfinite(real)) return std::nullopt;
        if (real == std::trunc(real)) {
            // Exact digits, however large (1e20 gives twenty-one digits).
            scratch.resize(400);
            const auto end = std::to_chars(scratch.data(), scratch.data() + scratch.size(), real,
                                           std::chars_format::fixed, 0)
                                 .ptr;
            scratch.resize(size_t(end - scratch.data()));
            // Negative zero equals its own truncation and prints as "-0"; as an id it has to match
            // a plain 0.
            if (scratch == "-0") scratch = "0";
            return scratch;
        }
        const double magnitude = std::fabs(real);
        // Whole values have already returned, so this sees fractions: 0.5 gives "0.5", while
        // 0.00000025 is below 1e-6 and gives "2.5e-07". Either form fits easily in the 64 bytes of
        // `buffer`.
        const std::chars_format format =
            magnitude >= 1e-6 && magnitude < 1e21 ? std::chars_format::fixed : std::chars_format::scientific;
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, real, format).ptr;
        scratch.assign(buffer, end);
        return scratch;
    }
    default:
        return std::nullopt;
    }
}

// A trimmed text parsed as a real ("7.8", " 4.5 ", "+3"); nothing when any of it is left over.
std::optional<double> parseReal(std::string_view text)
{
    text = trimJsonText(text);
    // std::from_chars accepts no leading plus, so one is dropped here. "+-3" keeps its plus and
    // therefore fails, instead of being read as -3.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+') text.remove_prefix(1);
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

// A trimmed text parsed as a whole number: an optional sign, then decimal digits or "0x" and
// hexadecimal digits; it must fit 64 bits.
std::optional<qint64> parseWhole(std::string_view text)
{
    text = trimJsonText(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    // Needs a character after the prefix: a bare "0x" stays decimal, stops at the "x" and is
    // rejected as left over. "-0x10" gives -16, since the sign is already off.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    // The one permitted sign was removed above, so a second one, as in "+-5", makes the text
    // invalid.
    if (text.empty() || text.front() == '+' || text.front() == '-') return std::nullopt;
    quint64 magnitude = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return std::nullopt;
    constexpr quint64 maxPositive = quint64(std::numeric_limits<qint64>::max());
    if (negative) {
        // The negative range reaches one further than the positive: a magnitude of 2^63 is valid
        // here, but does not fit qint64 before negation, so the minimum is returned directly.
        if (magnitude > maxPositive + 1) return std::nullopt;
        return magnitude == maxPositive + 1 ? std::numeric_limits<qint64>::min() : -qint64(magnitude);
    }
    if (magnitude > maxPositive) return std::nullopt;
    return qint64(magnitude);
}

// Unlike panelText this keeps the numeric value, and text has to parse completely: "7.8" gives
// 7.8, "7.8/10" gives nothing.
std::optional<double> panelReal(const JsonMember* value)
{
    if (!value) return std::nullopt;
    switch (value->type) {
    case JsonMember::Type::integer:
        return double(value->integer);
    case JsonMember::Type::real:
        return value->real;
    case JsonMember::Type::text:
        return parseReal(value->text);
    default:
        return std::nullopt;
    }
}

// "rating" when above 0, else twice "rating_5based" when above 0; clamped to 10.
std::optional<double> panelRating(const JsonObjectView& object)
{
    // A rating of 0 counts as absent, so {"rating": "0", "rating_5based": 4.2} gives 8.4. NaN
    // compares false with 0 and is passed over the same way.
    const std::optional<double> rating = panelReal(object.find("rating"));
    if (rating && *rating > 0) return std::min(*rating, 10.0);
    const std::optional<double> fiveBased = panelReal(object.find("rating_5based"));
    if (fiveBased && *fiveBased > 0) return std::min(*fiveBased * 2, 10.0);
    return std::nullopt;
}

// Seconds since the epoch; nothing below 1.
std::optional<qint64> panelEpoch(const JsonMember* value)
{
    if (!value) return std::nullopt;
    std::optional<qint64> seconds;
    switch (value->type) {
    case JsonMember::Type::integer:
        seconds = value->integer;
        break;
    case JsonMember::Type::real: {
        const double cut = std::trunc(value->real);
        // The bounds are -2^63 inclusive and 2^63 exclusive, because converting a double outside
        // the qint64 range is undefined behaviour. NaN fails both comparisons and leaves `seconds`
        // empty.
        if (cut >= -9.2233720368547758e18 && cut < 9.2233720368547758e18) seconds = qint64(cut);
        break;
    }
    case JsonMember::Type::text:
        // Text must be a whole number, whereas a real is cut: the number 1700000000.5 gives
        // 1700000000, the text "1700000000.5" gives nothing.
        seconds = parseWhole(value->text);
        break;
    default:
        break;
    }
    if (!seconds || *seconds < 1) return std::nullopt;
    return seconds;
}

// The same reading for a value of an already decoded category list.
std::optional<std::string> panelText(const QJsonValue& value)
{
    // Wraps the value in a JsonMember so that both sources share one reading rule; a separate rule
    // here could make list ids and stream ids differ. `member.text` views `utf8`, which is
    // therefore declared out here to outlive the branch.
    JsonMember member;
    QByteArray utf8;
    if (value.isString()) {
        utf8 = value.toString().toUtf8();
        member.type = JsonMember::Type::text;
        member.text = std::string_view(utf8.constData(), size_t(utf8.size()));
    } else if (value.isDouble()) {
        const QVariant number = value.toVariant();
        if (number.typeId() == QMetaType::LongLong) {
            member.type = JsonMember::Type::integer;
            member.integer = number.toLongLong();
        } else {
            member.type = JsonMember::Type::real;
            member.real = value.toDouble();
        }
    } else {
        return std::nullopt;
    }
    std::string scratch;
    const std::optional<std::string_view> text = panelText(&member, scratch);
    if (!text) return std::nullopt;
    // Copied because the view points into `utf8` or `scratch`, which end with this call.
    return std::string(*text);
}

// An absent value does not claim the key, so a later object with the same key can still supply it.
template <typename T>
void keepFirst(QHash<QString, T>& map, const QString& key, const std::optional<T>& value)
{
    if (value && !map.contains(key)) map.insert(key, *value);
}

} // namespace

std::optional<quint32> XtreamCategoriesBuilder::CategoryList::indexOf(const JsonMember* categoryId) const
{
    // Without categories no id can match, so the id is not even formatted.
    if (names.empty()) return std::nullopt;
    std::string scratch;
    const std::optional<std::string_view> id = panelText(categoryId, scratch);
    if (!id) return std::nullopt;
    // TextHash and std::equal_to<> are transparent, so the view is looked up without building a
    // std::string for each stream.
    const auto it = names.find(*id);
    if (it == names.end()) return std::nullopt;
    return it->second;
}

XtreamCategoriesBuilder::CategoryList XtreamCategoriesBuilder::categoryList(const QJsonValue& list)
{
    CategoryList out;
    if (!list.isArray()) return out;
    QHash<QString, quint32> listed;
    for (const QJsonValue item : list.toArray()) {
        if (!item.isObject()) continue;
        const QJsonObject object = item.toObject();
        const std::optional<std::string> id = panelText(object.value(QLatin1StringView("category_id")));
        const QJsonValue nameValue = object.value(QLatin1StringView("category_name"));
        if (!id || !nameValue.isString()) continue;
        const QString name = trimText(nameValue.toString());
        if (name.isEmpty()) continue;
        // Categories with the same trimmed name share one position: ids 1 "News" and 2 " News "
        // both map to 0, and `order` holds "News" once, at its first place.
        auto position = listed.constFind(name);
        if (position == listed.cend()) {
            position = listed.insert(name, quint32(out.order.size()));
            out.order.append(name);
        }
        // When an id is listed twice the later name wins; the earlier name still keeps its place
        // in `order`, so positions already handed out stay valid.
        out.names.insert_or_assign(*id, *position);
    }
    return out;
}

XtreamCategoriesBuilder::XtreamCategoriesBuilder(const QJsonValue& liveCategories,
                                                 const QJsonValue& movieCategories,
                                                 const QJsonValue& seriesCategories)
    : m_live(categoryList(liveCategories)), m_movie(categoryList(movieCategories)),
      m_series(categoryList(seriesCategories))
{
    // The indexes inserted later are positions in these lists, so each map gets the names in
    // exactly the order that categoryList numbered them.
    m_liveByStream.setNames(m_live.order);
    m_movieByStream.setNames(m_movie.order);
}

void XtreamCategoriesBuilder::addLiveStream(const JsonObjectView& object)
{
    // A category is all that is kept of a live stream, so without live categories the object need
    // not be read.
    if (m_live.names.empty()) return;
    std::string scratch;
    const std::optional<std::string_view> id = panelText(object.find("stream_id"), scratch);
    if (!id) return;
    // `id` may point into `scratch`; indexOf formats the category id in a buffer of its own, so
    // the view survives this call. An unknown category inserts nothing and leaves an earlier entry
    // of the same id in place.
    if (const std::optional<quint32> category = m_live.indexOf(object.find("category_id")))
        m_liveByStream.insertIndex(*id, *category);
}

void XtreamCategoriesBuilder::addVodStream(const JsonObjectView& object)
{
    std::string scratch;
    const std::optional<std::string_view> id = panelText(object.find("stream_id"), scratch);
    if (!id) return;
    // Category, rating and added time are stored independently, so a movie without a known
    // category still keeps the other two. That is why there is no early return on an empty
    // category list, as live streams have.
    if (const std::optional<quint32> category = m_movie.indexOf(object.find("category_id")))
        m_movieByStream.insertIndex(*id, *category);
    if (const std::optional<double> rating = panelRating(object)) m_movieRatings.insert(*id, *rating);
    if (const std::optional<qint64> added = panelEpoch(object.find("added")))
        m_movieAdded.insert(*id, *added);
}

void XtreamCategoriesBuilder::addSeries(const JsonObjectView& object)
{
    const JsonMember* name = object.find("name");
    // The name is the key of a series, so an object whose name is missing, blank or not text is
    // dropped.
    if (!name || name->type != JsonMember::Type::text || trimJsonText(name->text).empty()) return;
    const std::optional<quint32> index = m_series.indexOf(object.find("category_id"));
    const std::optional<QString> category =
        index ? std::optional<QString>(m_series.order[*index]) : std::nullopt;
    const std::optional<double> rating = panelRating(object);
    std::optional<qint64> time = panelEpoch(object.find("last_modified"));
    // The modification time takes precedence; "added" is read when "last_modified" is missing,
    // unusable or below 1.
    if (!time) time = panelEpoch(object.find("added"));
    if (!category && !rating && !time) return;
    // One title can yield several keys, and each field is kept first-come per key. If the first
    // object of a title has just a rating, a second one can add the category but not change the
    // rating.
    for (const QString& key : seriesInfoKeys(decodeUtf8(name->text))) {
        keepFirst(m_seriesByKey, key, category);
        keepFirst(m_seriesRatings, key, rating);
        keepFirst(m_seriesAdded, key, time);
    }
}

XtreamCategories XtreamCategoriesBuilder::build()
{
    // Several parameters share a type, so swapping live, movie and series arguments would still
    // compile. The id tables in `names` are not moved and would go on giving positions into order
    // lists that are gone, so no add method may follow.
    return XtreamCategories(std::move(m_live.order), std::move(m_movie.order), std::move(m_series.order),
                            std::move(m_liveByStream), std::move(m_movieByStream), std::move(m_seriesByKey),
                            std::move(m_movieRatings), std::move(m_seriesRatings), std::move(m_movieAdded),
                            std::move(m_seriesAdded));
}
