/*
 * Keeps what is known of a provider's streams (category orders, the category of each stream or
 * series, ratings and added times) and answers lookups from it. Live and movie entries are found
 * by the stream id in their URL, series by keys made from their title. The constructor moves
 * everything into one shared constant Data, which the lookups only read. appendJson and fromJson
 * are a pair: the short member names and the types written by one must be those read by the other.
 */
#include "core/lists/xtream_categories.h"

#include "core/models/episode_title.h"
#include "core/models/stream_path.h"
#include "core/models/text_rules.h"
#include "core/sources/xtream_api.h"
#include "core/util/utf8_decoder.h"

#include <simdjson.h>

#include <charconv>
#include <cmath>
#include <unordered_map>

namespace dom = simdjson::dom;

namespace {

// Plain ASCII is copied unit by unit, with quotes, backslashes and control characters escaped;
// text beyond ASCII goes out as raw UTF-8.
void appendJsonString(QByteArray& out, QStringView text)
{
    static constexpr char hex[] = "0123456789abcdef";
    out.append('"');
    qsizetype i = 0;
    while (i < text.size()) {
        const char16_t c = text[i].unicode();
        if (c >= 0x80) {
            // The whole run is converted in one call, so the two halves of a surrogate pair reach
            // toUtf8 together; converted singly, each half would be invalid.
            qsizetype end = i + 1;
            while (end < text.size() && text[end].unicode() >= 0x80)
                ++end;
            out.append(text.sliced(i, end - i).toUtf8());
            i = end;
            continue;
        }
        if (c == '"' || c == '\\') {
            out.append('\\');
            out.append(char(c));
        } else if (c < 0x20) {
            const char escape[] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 0xF]};
            out.append(escape, sizeof escape);
        } else {
            out.append(char(c));
        }
        ++i;
    }
    out.append('"');
}

// to_chars gives the shortest text that reads back as the same double, at most 24 characters. A
// whole value such as 5.0 comes out as "5", so the reader must accept integers as reals. Infinity
// and NaN have no JSON form and must be left out by the caller.
void appendNumber(QByteArray& out, double value)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr - buffer);
}

void appendNumber(QByteArray& out, qint64 value)
{
    // The longest value, -9223372036854775808, takes 20 characters, so the conversion cannot run
    // out of room.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr - buffer);
}

// The appendValue overloads let the appendMap templates write a text, a real or a whole number
// through one call, picked by the value's type.
void appendValue(QByteArray& out, const QString& value)
{
    appendJsonString(out, value);
}

void appendValue(QByteArray& out, double value)
{
    appendNumber(out, value);
}

void appendValue(QByteArray& out, qint64 value)
{
    appendNumber(out, value);
}

// Writes no comma before the key, so the caller separates lists itself. The key goes out unescaped
// and must be plain ASCII without quotes.
void appendList(QByteArray& out, const char* key, const QStringList& list)
{
    out.append('"').append(key).append("\":[");
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (i > 0) out.append(',');
        appendJsonString(out, list[i]);
    }
    out.append(']');
}

// Starts with a comma, so it can only follow another member of the same object.
template <typename T> void appendMap(QByteArray& out, const char* key, const QHash<QString, T>& map)
{
    out.append(",\"").append(key).append("\":{");
    bool first = true;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if constexpr (std::is_same_v<T, double>) {
            // Skipped before the comma is written, so a dropped entry leaves no stray comma
            // behind.
            if (!std::isfinite(it.value())) continue;
        }
        if (!first) out.append(',');
        first = false;
        appendJsonString(out, it.key());
        out.append(':');
        appendValue(out, it.value());
    }
    out.append('}');
}

// Ids are held in two groups, texts and numbers, and both go into one JSON object. valueOf turns
// what is stored into what is written.
template <typename T, typename Value>
void appendMap(QByteArray& out, const char* key, const StreamIdMap<T>& map, Value valueOf)
{
    out.append(",\"").append(key).append("\":{");
    bool first = true;
    // Shared by both loops, so that `first` carries over: the first numeric id gets a comma when a
    // text id came before it.
    const auto member = [&](auto writeKey, const T& stored) {
        const auto value = valueOf(stored);
        if constexpr (std::is_same_v<decltype(value), const double>) {
            if (!std::isfinite(value)) return;
        }
        if (!first) out.append(',');
        first = false;
        writeKey();
        out.append(':');
        appendValue(out, value);
    };
    for (auto it = map.texts().cbegin(); it != map.texts().cend(); ++it)
        member([&] { appendJsonString(out, it.key()); }, it.value());
    for (const auto& entry : map.numbers()) {
        // Not a structured binding: clang cannot capture those in the lambda.
        const auto& id = entry.id;
        member(
            [&] {
                // JSON member names must be strings, so the number 42 is written as "42".
                out.append('"');
                appendNumber(out, id);
                out.append('"');
            },
            entry.value);
    }
    out.append('}');
}

template <typename T> void appendMap(QByteArray& out, const char* key, const StreamIdMap<T>& map)
{
    appendMap(out, key, map, [](const T& value) { return value; });
}

// The map stores an index into its list of names for each id; the name itself is written, so the
// JSON does not depend on the numbering.
void appendMap(QByteArray& out, const char* key, const StreamCategoryMap& map)
{
    appendMap(out, key, map.ids(), [&](quint32 index) { return map.names().at(index); });
}

// The insertAt overloads give textMap and numberMap one way to fill each kind of map. In a QHash a
// repeated key replaces the earlier value.
void insertAt(QHash<QString, QString>& map, std::string_view key, QString value)
{
    map.insert(decodeUtf8(key), std::move(value));
}

template <typename T> void insertAt(QHash<QString, T>& map, std::string_view key, T value)
{
    map.insert(decodeUtf8(key), value);
}

template <typename T> void insertAt(StreamIdMap<T>& map, std::string_view key, T value)
{
    map.insert(key, std::move(value));
}

void insertAt(StreamCategoryMap& map, std::string_view key, const QString& name)
{
    map.insert(key, name);
}

QStringList textList(const dom::object& root, const char* key)
{
    QStringList out;
    dom::array array;
    // get() returns an error code, which is true on failure: a missing key or a value that is not
    // an array gives an empty list. Below, items that are not strings are skipped in the same way.
    if (root[key].get_array().get(array)) return out;
    for (const dom::element item : array) {
        std::string_view text;
        if (!item.get_string().get(text)) out.append(decodeUtf8(text));
    }
    return out;
}

template <typename Map> Map textMap(const dom::object& root, const char* key)
{
    Map out;
    dom::object object;
    if (root[key].get_object().get(object)) return out;
    // Category names repeat across thousands of streams: keep one copy of each.
    std::unordered_map<std::string_view, QString> names;
    for (const dom::key_value_pair member : object) {
        std::string_view text;
        if (member.value.get_string().get(text)) continue;
        auto name = names.find(text);
        // A name is decoded only when first met; later streams get a QString sharing the same
        // characters. The views used as keys point into the parsed document, which outlives this
        // loop.
        if (name == names.end()) name = names.emplace(text, decodeUtf8(text)).first;
        insertAt(out, member.key, name->second);
    }
    return out;
}

// A JSON number as a real, or as a whole number cut towards zero.
std::optional<double> realOf(const dom::element& value)
{
    // The type is tested first because simdjson's casts fail on a value of another type. Text such
    // as "7.5" in quotes is not taken as a number.
    switch (value.type()) {
    case dom::element_type::INT64:
        return double(int64_t(value));
    case dom::element_type::UINT64:
        return double(uint64_t(value));
    case dom::element_type::DOUBLE:
        return double(value);
    default:
        return std::nullopt;
    }
}

std::optional<qint64> wholeOf(const dom::element& value)
{
    // Returned without passing through a double, which would round large values: 9007199254740993
    // would become 9007199254740992.
    if (value.type() == dom::element_type::INT64) return int64_t(value);
    const std::optional<double> real = realOf(value);
    if (!real) return std::nullopt;
    const double cut = std::trunc(*real);
    // Outside the 64-bit range there is no whole number to keep.
    if (!(cut >= -9.2233720368547758e18 && cut < 9.2233720368547758e18)) return std::nullopt;
    // 3.9 gives 3 and -3.9 gives -3. The range test must come first, since converting a double
    // that does not fit is undefined; 2^63 itself is excluded, as the largest qint64 is one less.
    return qint64(cut);
}

// Members for which `read` gives nothing are left out, so one bad value does not cost the rest of
// the map.
template <typename Map, typename Read> Map numberMap(const dom::object& root, const char* key, Read read)
{
    Map out;
    dom::object object;
    if (root[key].get_object().get(object)) return out;
    for (const dom::key_value_pair member : object) {
        if (const auto value = read(member.value)) insertAt(out, member.key, *value);
    }
    return out;
}

template <typename Map>
auto valueAt(const Map& map, const std::optional<QString>& id) -> decltype(map.value(QStringView()))
{
    // The map's value() must itself return an optional, as the return type is taken from it and a
    // missing id gives nullopt.
    if (!id || map.isEmpty()) return std::nullopt;
    return map.value(*id);
}

template <typename T> std::optional<T> byTitle(const QHash<QString, T>& map, QStringView title)
{
    if (map.isEmpty()) return std::nullopt;
    // Keys are tried in the order given and the first one present wins. The test for an empty map
    // above saves building them.
    for (const QString& key : seriesInfoKeys(title.toString())) {
        const auto it = map.constFind(key);
        if (it != map.cend()) return *it;
    }
    return std::nullopt;
}

} // namespace

XtreamCategories::XtreamCategories(QStringList liveOrder, QStringList movieOrder, QStringList seriesOrder,
                                   StreamCategoryMap liveByStream, StreamCategoryMap movieByStream,
                                   QHash<QString, QString> seriesByKey, StreamIdMap<double> movieRatings,
                                   QHash<QString, double> seriesRatings, StreamIdMap<qint64> movieAdded,
                                   QHash<QString, qint64> seriesAdded)
{
    // Freezing has to happen here: once inside the const Data the maps can no longer be changed.
    liveByStream.freeze();
    movieByStream.freeze();
    movieRatings.freeze();
    movieAdded.freeze();
    // Data is filled by position. Several neighbours share a type, such as the live and movie
    // maps, so a swap would still compile.
    d = std::make_shared<const Data>(
        Data{std::move(liveOrder), std::move(movieOrder), std::move(seriesOrder), std::move(liveByStream),
             std::move(movieByStream), std::move(seriesByKey), std::move(movieRatings),
             std::move(seriesRatings), std::move(movieAdded), std::move(seriesAdded)});
}

const std::shared_ptr<const XtreamCategories::Data>& XtreamCategories::emptyData()
{
    // Made on the first call and shared from then on; initialising a function's static is
    // thread-safe.
    static const std::shared_ptr<const Data> empty = std::make_shared<const Data>();
    return empty;
}

QStringList XtreamCategories::order() const
{
    return d->liveOrder + d->movieOrder + d->seriesOrder;
}

// Only the category maps count: an object holding just orders, ratings or added times is still
// empty.
bool XtreamCategories::isEmpty() const
{
    return d->liveByStream.isEmpty() && d->movieByStream.isEmpty() && d->seriesByKey.isEmpty();
}

QByteArray XtreamCategories::toJson() const
{
    QByteArray out;
    appendJson(out);
    return out;
}

void XtreamCategories::appendJson(QByteArray& out) const
{
    const qsizetype entries = d->liveByStream.size() + d->movieByStream.size() + d->seriesByKey.size() +
                              d->movieRatings.size() + d->seriesRatings.size() + d->movieAdded.size() +
                              d->seriesAdded.size();
    // An estimate to avoid repeated growth, not a limit: 1,000 entries reserve 32,064 bytes beyond
    // what `out` already holds.
    out.reserve(out.size() + 64 + entries * 32);
    out.append('{');
    appendList(out, "lo", d->liveOrder);
    out.append(',');
    appendList(out, "vo", d->movieOrder);
    out.append(',');
    appendList(out, "so", d->seriesOrder);
    appendMap(out, "l", d->liveByStream);
    appendMap(out, "v", d->movieByStream);
    appendMap(out, "s", d->seriesByKey);
    appendMap(out, "vr", d->movieRatings);
    appendMap(out, "sr", d->seriesRatings);
    appendMap(out, "va", d->movieAdded);
    appendMap(out, "sa", d->seriesAdded);
    out.append('}');
}

XtreamCategories XtreamCategories::fromJson(const dom::element& value)
{
    dom::object root;
    // A value that is not an object gives empty categories, and so does each absent member for its
    // own part.
    if (value.get_object().get(root)) return {};
    return XtreamCategories(textList(root, "lo"), textList(root, "vo"), textList(root, "so"),
                            textMap<StreamCategoryMap>(root, "l"), textMap<StreamCategoryMap>(root, "v"),
                            textMap<QHash<QString, QString>>(root, "s"),
                            numberMap<StreamIdMap<double>>(root, "vr", realOf),
                            numberMap<QHash<QString, double>>(root, "sr", realOf),
                            numberMap<StreamIdMap<qint64>>(root, "va", wholeOf),
                            numberMap<QHash<QString, qint64>>(root, "sa", wholeOf));
}

std::optional<XtreamCategories> XtreamCategories::fromJsonText(QByteArrayView text)
{
    // The parser owns the memory that `root` points into, so it must live until fromJson has
    // returned. Only text that does not parse gives nullopt; valid JSON of another shape gives
    // empty categories.
    dom::parser parser;
    dom::element root;
    if (parser.parse(text.data(), size_t(text.size())).get(root)) return std::nullopt;
    return fromJson(root);
}

std::optional<double> XtreamCategories::ratingOf(const Channel& entry) const
{
    // Tested before idOf, which has to search the URL and copy the id.
    if (d->movieRatings.isEmpty() || entry.kind() != ContentKind::movie) return std::nullopt;
    return valueAt(d->movieRatings, idOf(entry.url()));
}

std::optional<qint64> XtreamCategories::addedOf(const Channel& entry) const
{
    if (d->movieAdded.isEmpty() || entry.kind() != ContentKind::movie) return std::nullopt;
    return valueAt(d->movieAdded, idOf(entry.url()));
}

std::optional<double> XtreamCategories::ratingOfSeries(QStringView title) const
{
    return byTitle(d->seriesRatings, title);
}

std::optional<qint64> XtreamCategories::addedOfSeries(QStringView title) const
{
    return byTitle(d->seriesAdded, title);
}

std::optional<QString> XtreamCategories::idOf(QStringView url)
{
    const std::optional<StreamPath> match = findStreamPath(trimText(url), true);
    if (!match) return std::nullopt;
    // The id found is a view into the URL, so it is copied to outlive the caller's text.
    return match->streamId.toString();
}

// Live and movie entries use only `id`, series only `name` and `memo`. The memo is keyed by title
// alone, so it must not be shared between different XtreamCategories objects.
std::optional<QString> XtreamCategories::categoryFor(QStringView name, ContentKind kind,
                                                     const std::optional<QString>& id,
                                                     CategoryMemo& memo) const
{
    switch (kind) {
    case ContentKind::live:
        return valueAt(d->liveByStream, id);
    case ContentKind::movie:
        return valueAt(d->movieByStream, id);
    case ContentKind::series:
        break;
    }
    if (d->seriesByKey.isEmpty()) return std::nullopt;
    const std::optional<EpisodeTitle> parsed = parseEpisodeTitle(name);
    // Episodes of one series reduce to the same title and so share one memo entry; a name that
    // does not parse as an episode is used whole, trimmed.
    const QString title = parsed ? parsed->title : trimText(name).toString();
    const auto known = memo.constFind(title);
    if (known != memo.cend()) return *known;
    const std::optional<QString> category = byTitle(d->seriesByKey, title);
    // Misses are stored too, as nullopt, so a series without a category is not searched again for
    // each of its episodes.
    memo.insert(title, category);
    return category;
}

// Gives a category only when the entry has to move: nullopt means either that none is known or
// that the group is already right.
std::optional<QString> XtreamCategories::regroupedCategory(const std::optional<QString>& group,
                                                           QStringView name, QStringView url,
                                                           CategoryMemo& memo) const
{
    const ContentKind kind = contentKindOfUrl(url);
    std::optional<QString> category;
    if (kind == ContentKind::series) {
        category = categoryFor(name, kind, std::nullopt, memo);
    } else {
        // Same answer as categoryFor with idOf(url), without copying the id out of the URL.
        const StreamCategoryMap& byStream = kind == ContentKind::live ? d->liveByStream : d->movieByStream;
        // Leaves before the URL is searched when there is nothing to look up in.
        if (byStream.isEmpty()) return std::nullopt;
        const std::optional<StreamPath> path = findStreamPath(trimText(url), true);
        if (!path) return std::nullopt;
        category = byStream.value(path->streamId);
    }
    // With group "News" and category "News" nothing is returned; with no group at all the two
    // differ, and "News" is.
    if (!category || category == group) return std::nullopt;
    return category;
}
