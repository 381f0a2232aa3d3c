#include "core/lists/xtream_categories.h"

#include "core/models/episode_title.h"
#include "core/models/stream_path.h"
#include "core/models/text_rules.h"
#include "core/sources/xtream_api.h"

#include <simdjson.h>

#include <charconv>
#include <cmath>
#include <unordered_map>

namespace dom = simdjson::dom;

namespace {

QString toQString(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

void appendJsonString(QByteArray& out, QStringView text)
{
    static constexpr char hex[] = "0123456789abcdef";
    out.append('"');
    qsizetype i = 0;
    while (i < text.size()) {
        const char16_t c = text[i].unicode();
        if (c >= 0x80) {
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

void appendNumber(QByteArray& out, double value)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr - buffer);
}

void appendNumber(QByteArray& out, qint64 value)
{
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr - buffer);
}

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

void appendList(QByteArray& out, const char* key, const QStringList& list)
{
    out.append('"').append(key).append("\":[");
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (i > 0) out.append(',');
        appendJsonString(out, list[i]);
    }
    out.append(']');
}

template <typename T> void appendMap(QByteArray& out, const char* key, const QHash<QString, T>& map)
{
    out.append(",\"").append(key).append("\":{");
    bool first = true;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if constexpr (std::is_same_v<T, double>) {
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

QStringList textList(const dom::object& root, const char* key)
{
    QStringList out;
    dom::array array;
    if (root[key].get_array().get(array)) return out;
    for (const dom::element item : array) {
        std::string_view text;
        if (!item.get_string().get(text)) out.append(toQString(text));
    }
    return out;
}

QHash<QString, QString> textMap(const dom::object& root, const char* key)
{
    QHash<QString, QString> out;
    dom::object object;
    if (root[key].get_object().get(object)) return out;
    out.reserve(qsizetype(object.size()));
    // Category names repeat across thousands of streams: keep one copy of each.
    std::unordered_map<std::string_view, QString> names;
    for (const dom::key_value_pair member : object) {
        std::string_view text;
        if (member.value.get_string().get(text)) continue;
        auto name = names.find(text);
        if (name == names.end()) name = names.emplace(text, toQString(text)).first;
        out.insert(toQString(member.key), name->second);
    }
    return out;
}

// A JSON number as a real, or as a whole number cut towards zero.
std::optional<double> realOf(const dom::element& value)
{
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
    if (value.type() == dom::element_type::INT64) return int64_t(value);
    const std::optional<double> real = realOf(value);
    if (!real) return std::nullopt;
    const double cut = std::trunc(*real);
    // Outside the 64-bit range there is no whole number to keep.
    if (!(cut >= -9.2233720368547758e18 && cut < 9.2233720368547758e18)) return std::nullopt;
    return qint64(cut);
}

template <typename T, typename Read>
QHash<QString, T> numberMap(const dom::object& root, const char* key, Read read)
{
    QHash<QString, T> out;
    dom::object object;
    if (root[key].get_object().get(object)) return out;
    out.reserve(qsizetype(object.size()));
    for (const dom::key_value_pair member : object) {
        if (const std::optional<T> value = read(member.value)) out.insert(toQString(member.key), *value);
    }
    return out;
}

template <typename T>
std::optional<T> valueAt(const QHash<QString, T>& map, const std::optional<QString>& key)
{
    if (!key) return std::nullopt;
    const auto it = map.constFind(*key);
    if (it == map.cend()) return std::nullopt;
    return *it;
}

template <typename T> std::optional<T> byTitle(const QHash<QString, T>& map, QStringView title)
{
    if (map.isEmpty()) return std::nullopt;
    for (const QString& key : seriesInfoKeys(title.toString())) {
        const auto it = map.constFind(key);
        if (it != map.cend()) return *it;
    }
    return std::nullopt;
}

} // namespace

XtreamCategories::XtreamCategories(QStringList liveOrder, QStringList movieOrder, QStringList seriesOrder,
                                   QHash<QString, QString> liveByStream,
                                   QHash<QString, QString> movieByStream, QHash<QString, QString> seriesByKey,
                                   QHash<QString, double> movieRatings, QHash<QString, double> seriesRatings,
                                   QHash<QString, qint64> movieAdded, QHash<QString, qint64> seriesAdded)
    : m_liveOrder(std::move(liveOrder)), m_movieOrder(std::move(movieOrder)),
      m_seriesOrder(std::move(seriesOrder)), m_liveByStream(std::move(liveByStream)),
      m_movieByStream(std::move(movieByStream)), m_seriesByKey(std::move(seriesByKey)),
      m_movieRatings(std::move(movieRatings)), m_seriesRatings(std::move(seriesRatings)),
      m_movieAdded(std::move(movieAdded)), m_seriesAdded(std::move(seriesAdded))
{
}

QStringList XtreamCategories::order() const
{
    return m_liveOrder + m_movieOrder + m_seriesOrder;
}

bool XtreamCategories::isEmpty() const
{
    return m_liveByStream.isEmpty() && m_movieByStream.isEmpty() && m_seriesByKey.isEmpty();
}

QByteArray XtreamCategories::toJson() const
{
    QByteArray out;
    appendJson(out);
    return out;
}

void XtreamCategories::appendJson(QByteArray& out) const
{
    const qsizetype entries = m_liveByStream.size() + m_movieByStream.size() + m_seriesByKey.size() +
                              m_movieRatings.size() + m_seriesRatings.size() + m_movieAdded.size() +
                              m_seriesAdded.size();
    out.reserve(out.size() + 64 + entries * 32);
    out.append('{');
    appendList(out, "lo", m_liveOrder);
    out.append(',');
    appendList(out, "vo", m_movieOrder);
    out.append(',');
    appendList(out, "so", m_seriesOrder);
    appendMap(out, "l", m_liveByStream);
    appendMap(out, "v", m_movieByStream);
    appendMap(out, "s", m_seriesByKey);
    appendMap(out, "vr", m_movieRatings);
    appendMap(out, "sr", m_seriesRatings);
    appendMap(out, "va", m_movieAdded);
    appendMap(out, "sa", m_seriesAdded);
    out.append('}');
}

XtreamCategories XtreamCategories::fromJson(const dom::element& value)
{
    dom::object root;
    if (value.get_object().get(root)) return {};
    return XtreamCategories(textList(root, "lo"), textList(root, "vo"), textList(root, "so"),
                            textMap(root, "l"), textMap(root, "v"), textMap(root, "s"),
                            numberMap<double>(root, "vr", realOf), numberMap<double>(root, "sr", realOf),
                            numberMap<qint64>(root, "va", wholeOf), numberMap<qint64>(root, "sa", wholeOf));
}

std::optional<XtreamCategories> XtreamCategories::fromJsonText(QByteArrayView text)
{
    dom::parser parser;
    dom::element root;
    if (parser.parse(text.data(), size_t(text.size())).get(root)) return std::nullopt;
    return fromJson(root);
}

std::optional<double> XtreamCategories::ratingOf(const Channel& entry) const
{
    if (m_movieRatings.isEmpty() || contentKindOfUrl(entry.url) != ContentKind::movie) return std::nullopt;
    return valueAt(m_movieRatings, idOf(entry.url));
}

std::optional<qint64> XtreamCategories::addedOf(const Channel& entry) const
{
    if (m_movieAdded.isEmpty() || contentKindOfUrl(entry.url) != ContentKind::movie) return std::nullopt;
    return valueAt(m_movieAdded, idOf(entry.url));
}

std::optional<double> XtreamCategories::ratingOfSeries(QStringView title) const
{
    return byTitle(m_seriesRatings, title);
}

std::optional<qint64> XtreamCategories::addedOfSeries(QStringView title) const
{
    return byTitle(m_seriesAdded, title);
}

std::optional<QString> XtreamCategories::idOf(QStringView url)
{
    const std::optional<StreamPath> match = findStreamPath(trimText(url), true);
    if (!match) return std::nullopt;
    return match->streamId.toString();
}

std::optional<QString> XtreamCategories::categoryFor(QStringView name, ContentKind kind,
                                                     const std::optional<QString>& id,
                                                     CategoryMemo& memo) const
{
    switch (kind) {
    case ContentKind::live:
        return valueAt(m_liveByStream, id);
    case ContentKind::movie:
        return valueAt(m_movieByStream, id);
    case ContentKind::series:
        break;
    }
    if (m_seriesByKey.isEmpty()) return std::nullopt;
    const std::optional<EpisodeTitle> parsed = parseEpisodeTitle(name);
    const QString title = parsed ? parsed->title : trimText(name).toString();
    const auto known = memo.constFind(title);
    if (known != memo.cend()) return *known;
    const std::optional<QString> category = byTitle(m_seriesByKey, title);
    memo.insert(title, category);
    return category;
}

std::optional<QString> XtreamCategories::regroupedCategory(const std::optional<QString>& group,
                                                           QStringView name, QStringView url,
                                                           CategoryMemo& memo) const
{
    const ContentKind kind = contentKindOfUrl(url);
    const QHash<QString, QString>& byStream = kind == ContentKind::live ? m_liveByStream : m_movieByStream;
    const std::optional<QString> id =
        kind == ContentKind::series || byStream.isEmpty() ? std::nullopt : idOf(url);
    std::optional<QString> category = categoryFor(name, kind, id, memo);
    if (!category || category == group) return std::nullopt;
    return category;
}
