/*
 * Turns panel replies about movies and series into MediaInfo, SeriesInfoMap and SeriesDetail
 * values. One template, panelMediaInfo, holds the rules for choosing among aliases and converting
 * texts; it asks for members through a callable, so the same rules serve a DOM object and fields
 * gathered from an on-demand pass. Single replies arrive as parsed DOM elements, while the series
 * list is streamed from its bytes, each series being gathered, converted and packed into the map
 * before the next. Detail members become trimmed text before any conversion, so a panel may send 7
 * or "7".
 */
#include "core/library/panel_media_readers.h"

#include "core/util/utf8_decoder.h"

#include "core/sources/xtream_api.h"
#include "core/util/strict_json.h"

#include <QRegularExpression>

#include <simdjson.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <initializer_list>
#include <iterator>
#include <string_view>

namespace {

QString panelUtf8(std::string_view text)
{
    return decodeUtf8(text);
}

// A missing member and one without usable text look the same to the callers, which lets the alias
// lists fall through both.
std::optional<QString> panelMemberText(const simdjson::dom::object& object, std::string_view key)
{
    simdjson::dom::element value;
    if (object[key].get(value)) return std::nullopt;
    return panelText(value);
}

// The first alias whose text is present; later aliases are not consulted.
template <typename TextOf>
std::optional<QString> panelFirstText(const TextOf& textOf, std::initializer_list<std::string_view> aliases)
{
    for (const std::string_view key : aliases)
        if (std::optional<QString> text = textOf(key)) return text;
    return std::nullopt;
}

// For a DOM object overload resolution prefers this non-template function; the lambda it passes on
// matches only the template above, so the call does not recurse.
std::optional<QString> panelFirstText(const simdjson::dom::object& object,
                                      std::initializer_list<std::string_view> aliases)
{
    return panelFirstText([&object](std::string_view key) { return panelMemberText(object, key); }, aliases);
}

// Keeps a real number recognisable as one: to_chars writes the shortest form, so 7.0 comes out as
// "7" and gets ".0" back, while 1e+30 already shows its exponent and stays. The shortest form of a
// double fits well within the 32 characters.
QString panelRealText(double value)
{
    char buffer[32];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
    QString text = QString::fromLatin1(buffer, written.ptr - buffer);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e'))) text += QLatin1String(".0");
    return text;
}

bool panelIsWebAddress(const QString& text)
{
    return text.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
           text.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

std::optional<double> panelDecimal(const std::optional<QString>& text)
{
    if (!text) return std::nullopt;
    bool ok = false;
    const double value = text->toDouble(&ok);
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

// Only whole-number text passes. A JSON real such as 90.0 arrives as "90.0" and gives nothing, as
// does a number too large for 64 bits.
std::optional<qint64> panelInteger(const std::optional<QString>& text)
{
    if (!text) return std::nullopt;
    bool ok = false;
    const qint64 value = text->toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// A positive rating clamped to 0 … 10.
std::optional<double> panelRating(const std::optional<QString>& text, double scale = 1)
{
    const std::optional<double> value = panelDecimal(text);
    // Zero counts as "not rated" and gives no value, which lets panelMediaInfo go on to its second
    // rating member.
    if (!value || *value <= 0) return std::nullopt;
    // The scale is applied before the clamp: 4.5 with scale 2 gives 9, and 7 with scale 2 gives
    // 14, cut to 10.
    return std::clamp(*value * scale, 0.0, 10.0);
}

// Takes the first match anywhere in the text, so "2019-05-01" gives 2019 and "12/05/1998" gives
// 1998. The pattern itself keeps the result within 1900 … 2099.
std::optional<int> panelYear(const std::optional<QString>& text)
{
    static const QRegularExpression yearPattern(QStringLiteral("(?:19|20)[0-9]{2}"));
    if (!text) return std::nullopt;
    const QRegularExpressionMatch match = yearPattern.match(*text);
    if (!match.hasMatch()) return std::nullopt;
    return match.captured(0).toInt();
}

// Tries three members in turn: whole seconds, then a clock text, then whole minutes. A source that
// is missing, malformed or not positive passes the turn to the next, so "00:00:00" still lets
// episode_run_time decide.
template <typename TextOf> std::optional<std::chrono::seconds> panelRuntime(const TextOf& textOf)
{
    if (const std::optional<qint64> seconds = panelInteger(textOf("duration_secs")); seconds && *seconds > 0)
        return std::chrono::seconds(*seconds);
    static const QRegularExpression clockPattern(QStringLiteral("^([0-9]+):([0-9]{2}):([0-9]{2})$"));
    if (const std::optional<QString> duration = textOf("duration")) {
        const QRegularExpressionMatch match = clockPattern.match(*duration);
        bool ok = false;
        // `ok` stays false without a match, so the placeholder 0 is not taken for a real hour
        // count. It is also false when the hour digits overflow 64 bits.
        const qint64 hours = match.hasMatch() ? match.captured(1).toLongLong(&ok) : 0;
        // The bound keeps the multiplication by 3600 far inside 64 bits. "01:45:30" gives 3600 +
        // 2700 + 30 = 6330 seconds.
        if (ok && hours < (qint64(1) << 40)) {
            const qint64 total =
                hours * 3600 + match.captured(2).toLongLong() * 60 + match.captured(3).toLongLong();
            if (total > 0) return std::chrono::seconds(total);
        }
    }
    // The bound leaves room for the conversion to seconds on return, where 45 minutes become 2700.
    if (const std::optional<qint64> minutes = panelInteger(textOf("episode_run_time"));
        minutes && *minutes > 0 && *minutes < (qint64(1) << 40))
        return std::chrono::minutes(*minutes);
    return std::nullopt;
}

QStringList panelGenres(const std::optional<QString>& text)
{
    static const QRegularExpression separator(QStringLiteral("\\s*[,/|]\\s*"));
    if (!text) return {};
    // The separator takes the blanks around it along, so "Drama / Crime,,Action" gives "Drama",
    // "Crime" and "Action", the empty piece being skipped.
    QStringList genres = text->split(separator, Qt::SkipEmptyParts);
    // Catches pieces made only of blanks that the pattern's \s does not match, such as a no-break
    // space, but that trimmed() removes.
    genres.removeIf([](const QString& genre) { return genre.trimmed().isEmpty(); });
    return genres;
}

// The common reader of a details object, whatever parser holds it: `textOf` gives the text of
// a member.
template <typename TextOf> MediaInfo panelMediaInfo(const TextOf& textOf)
{
    MediaInfo info;
    info.genres = panelGenres(textOf("genre"));
    // Unlike the other aliases, an image that is present but not a web address does not end the
    // search: a relative "cover_big" still lets "movie_image" or "cover" be used.
    for (const std::string_view key : {"cover_big", "movie_image", "cover"}) {
        const std::optional<QString> image = textOf(key);
        if (image && panelIsWebAddress(*image)) {
            info.image = image;
            break;
        }
    }
    info.plot = panelFirstText(textOf, {"plot", "description"}).value_or(QString());
    info.rating = panelRating(textOf("rating"));
    // The five-point rating is doubled to the ten-point scale and is consulted only when the first
    // gave nothing usable.
    if (!info.rating) info.rating = panelRating(textOf("rating_5based"), 2);
    info.year = panelYear(panelFirstText(textOf, {"releasedate", "releaseDate", "release_date", "year"}));
    info.cast = panelFirstText(textOf, {"cast", "actors"});
    info.director = textOf("director").value_or(QString());
    info.runtime = panelRuntime(textOf);
    info.country = textOf("country");
    return info;
}

// Files one episode under up to two keys, its stream id and its season and number. Either may be
// missing; an episode with neither is not stored, though its cast may still be used for the
// series.
void panelReadEpisode(const simdjson::dom::object& episode, const QString& seasonKey, SeriesDetail& detail)
{
    const std::optional<QString> id = panelMemberText(episode, "id");
    simdjson::dom::object details;
    // get() returns an error code, zero on success, hence the negation. Without an "info" object
    // the episode keeps its title alone.
    const bool hasDetails = !episode["info"].get_object().get(details);

    EpisodeInfo info;
    info.title = panelMemberText(episode, "title");
    if (hasDetails) {
        // The series' own cast, read earlier by parseSeriesDetail, takes precedence; otherwise the
        // first episode that names a cast supplies it.
        if (!detail.cast) detail.cast = panelFirstText(details, {"cast", "actors"});
        info.image = panelFirstText(details, {"movie_image", "cover_big"});
        if (info.image && !panelIsWebAddress(*info.image)) info.image.reset();
        info.rating = panelRating(panelMemberText(details, "rating"));
        info.plot = panelMemberText(details, "plot");
    }
    // insert replaces, so of two episodes with one id the later stays.
    if (id) detail.episodes.insert(*id, info);
    if (const std::optional<qint64> number = panelInteger(panelMemberText(episode, "episode_num"))) {
        // Must match the form of SeriesDetail::episodeKey. Passing the number through an integer
        // drops leading zeros: season "1" with episode "03" gives "s1:3".
        const QString key =
            QLatin1Char('s') + seasonKey.trimmed() + QLatin1Char(':') + QString::number(*number);
        // Here the first episode stays, as does a stream id that happens to read the same.
        if (!detail.episodes.contains(key)) detail.episodes.insert(key, info);
    }
}

// A season that is not an array, or an element that is not an object, is passed over without
// failing the reply.
void panelReadSeason(const simdjson::dom::element& season, const QString& seasonKey, SeriesDetail& detail)
{
    simdjson::dom::array episodes;
    if (season.get_array().get(episodes)) return;
    for (const simdjson::dom::element element : episodes) {
        simdjson::dom::object episode;
        if (!element.get_object().get(episode)) panelReadEpisode(episode, seasonKey, detail);
    }
}

// The members a series of the list is read from: its name, its id and those of panelMediaInfo.
constexpr std::string_view panelSeriesKeys[] = {
    "name",        "series_id",   "genre",         "cover_big", "movie_image",
    "cover",       "plot",        "description",   "rating",    "rating_5based",
    "releasedate", "releaseDate", "release_date",  "year",      "cast",
    "actors",      "director",    "duration_secs", "duration",  "episode_run_time",
    "country"};
// These two must stay in step with the table above. Their members go to fields of their own, so
// their slots in `texts` stay empty.
constexpr int panelSeriesNameKey = 0;
constexpr int panelSeriesIdKey = 1;
constexpr int panelSeriesKeyCount = int(std::size(panelSeriesKeys));

// A plain scan of a short table. The result indexes `texts` and `seen` alike.
int panelSeriesKeyIndex(std::string_view key)
{
    for (int i = 0; i < panelSeriesKeyCount; ++i)
        if (panelSeriesKeys[i] == key) return i;
    return -1;
}

// One series of the list, read in a single pass over its members (the first of a name counts).
struct PanelSeriesFields {
    std::optional<QString> texts[panelSeriesKeyCount];
    bool seen[panelSeriesKeyCount] = {};
    std::optional<QString> name; // as it stands
    std::optional<QString> seriesId;

    // Stands in for a DOM lookup when panelMediaInfo reads a list entry. A member newly asked for
    // there must also be added to panelSeriesKeys, or the assertion fires and, in builds without
    // it, the member counts as absent.
    std::optional<QString> textOf(std::string_view key) const
    {
        const int index = panelSeriesKeyIndex(key);
        Q_ASSERT(index >= 0);
        return index < 0 ? std::nullopt : texts[index];
    }
};

// panelText of an on-demand value, which it consumes.
simdjson::error_code panelOnDemandText(simdjson::ondemand::value value, int depth,
                                       std::optional<QString>& out)
{
    simdjson::ondemand::json_type type;
    if (const auto error = value.type().get(type)) return error;
    if (type == simdjson::ondemand::json_type::string) {
        std::string_view text;
        if (const auto error = strictJsonString(value, text)) return error;
        QString trimmed = panelUtf8(text).trimmed();
        // A blank text leaves `out` untouched, which the caller sees as an absent member.
        if (!trimmed.isEmpty()) out = std::move(trimmed);
        return simdjson::SUCCESS;
    }
    if (type == simdjson::ondemand::json_type::number) {
        simdjson::ondemand::number number;
        if (const auto error = value.get_number().get(number)) return error;
        switch (number.get_number_type()) {
        case simdjson::ondemand::number_type::signed_integer:
            out = QString::number(number.get_int64());
            break;
        case simdjson::ondemand::number_type::unsigned_integer:
            out = QString::number(number.get_uint64());
            break;
        default:
            out = panelRealText(number.get_double());
        }
        return simdjson::SUCCESS;
    }
    // Booleans, nulls, arrays and objects have no text here, as in panelText, but must still be
    // walked to be checked.
    return skipStrictJson(value, depth);
}

// The text form of a series id (panelIdText): a string as it stands, a number as its text,
// anything else but null as its JSON text.
simdjson::error_code panelOnDemandId(simdjson::ondemand::value value, int depth, std::optional<QString>& out)
{
    simdjson::ondemand::json_type type;
    if (const auto error = value.type().get(type)) return error;
    switch (type) {
    case simdjson::ondemand::json_type::string: {
        std::string_view text;
        if (const auto error = strictJsonString(value, text)) return error;
        out = panelUtf8(text);
        return simdjson::SUCCESS;
    }
    case simdjson::ondemand::json_type::number:
        // The number branch there writes the same text an ordinary member would get: 123 gives
        // "123".
        return panelOnDemandText(value, depth, out);
    case simdjson::ondemand::json_type::boolean: {
        bool flag = false;
        if (const auto error = value.get_bool().get(flag)) return error;
        out = flag ? QStringLiteral("true") : QStringLiteral("false");
        return simdjson::SUCCESS;
    }
    case simdjson::ondemand::json_type::null:
        return skipStrictJson(value, depth);
    case simdjson::ondemand::json_type::array:
    case simdjson::ondemand::json_type::object: {
        // Rare: checked and minified by the full parser.
        std::string_view raw;
        simdjson::error_code error = simdjson::SUCCESS;
        if (type == simdjson::ondemand::json_type::array) {
            simdjson::ondemand::array array;
            error = value.get_array().get(array);
            if (!error) error = array.raw_json().get(raw);
        } else {
            simdjson::ondemand::object object;
            error = value.get_object().get(object);
            if (!error) error = object.raw_json().get(raw);
        }
        if (error) return error;
        simdjson::dom::parser parser;
        // The nested parser counts its depth from the id value, so it gets only the levels the
        // outer document has left, and at least one.
        const size_t depthLeft = size_t(std::max(1, maxStrictJsonDepth - depth + 1));
        if (const auto error = parser.allocate(raw.size(), depthLeft)) return error;
        simdjson::dom::element element;
        // The last argument makes simdjson copy the text into a padded buffer of its own, since
        // `raw` is only a slice of the whole document.
        if (const auto error = parser.parse(raw.data(), raw.size(), true).get(element)) return error;
        out = QString::fromStdString(simdjson::minify(element));
        return simdjson::SUCCESS;
    }
    }
    // Each JSON type listed has returned by now; this answers for a type value outside those
    // cases.
    return simdjson::INCORRECT_TYPE;
}

// Gathers the known members of one series and walks the rest, so a malformed value anywhere in the
// object is still reported. Conversion waits until the pass is over, because the members may come
// in any order while the aliases have a fixed precedence.
simdjson::error_code panelReadSeriesFields(simdjson::ondemand::object object, int depth,
                                           PanelSeriesFields& fields)
{
    for (auto member : object) {
        simdjson::ondemand::field field;
        if (const auto error = std::move(member).get(field)) return error;
        std::string_view key;
        if (const auto error = strictJsonKey(field, key)) return error;
        const int known = panelSeriesKeyIndex(key);
        simdjson::ondemand::value value = field.value();
        simdjson::error_code error = simdjson::SUCCESS;
        // A repeated name is ignored even when the first was null: {"plot": null, "plot": "x"}
        // leaves the plot absent.
        if (known < 0 || fields.seen[known]) {
            error = skipStrictJson(value, depth + 1);
        } else if (known == panelSeriesNameKey) {
            fields.seen[known] = true;
            simdjson::ondemand::json_type type;
            error = value.type().get(type);
            if (!error && type == simdjson::ondemand::json_type::string) {
                std::string_view text;
                error = strictJsonString(value, text);
                // Kept untrimmed. A name of another type stays absent, and panelReadSeriesList
                // then drops the series.
                if (!error) fields.name = panelUtf8(text);
            } else if (!error) {
                error = skipStrictJson(value, depth + 1);
            }
        } else if (known == panelSeriesIdKey) {
            fields.seen[known] = true;
            error = panelOnDemandId(value, depth + 1, fields.seriesId);
        } else {
            fields.seen[known] = true;
            error = panelOnDemandText(value, depth + 1, fields.texts[known]);
        }
        if (error) return error;
    }
    return simdjson::SUCCESS;
}

// parseSeriesList over the whole document, which it checks as strict JSON on the way.
simdjson::error_code panelReadSeriesList(simdjson::ondemand::document& document, SeriesInfoMap& map)
{
    simdjson::ondemand::json_type type;
    if (const auto error = document.type().get(type)) return error;
    // Any other document gives no series, once it is known to be JSON.
    if (type != simdjson::ondemand::json_type::array) return skipStrictJsonDocument(document);
    simdjson::ondemand::array list;
    if (const auto error = document.get_array().get(list)) return error;
    for (auto element : list) {
        simdjson::ondemand::value item;
        if (const auto error = element.get(item)) return error;
        simdjson::ondemand::json_type itemType;
        if (const auto error = item.type().get(itemType)) return error;
        if (itemType != simdjson::ondemand::json_type::object) {
            // Depth 2, as the list itself is level 1.
            if (const auto error = skipStrictJson(item, 2)) return error;
            continue;
        }
        simdjson::ondemand::object series;
        if (const auto error = item.get_object().get(series)) return error;
        PanelSeriesFields fields;
        if (const auto error = panelReadSeriesFields(series, 2, fields)) return error;
        // The object has been read to its end by now, so leaving it here does not disturb the
        // iteration.
        if (!fields.name || fields.name->trimmed().isEmpty()) continue;
        MediaInfo info = panelMediaInfo([&fields](std::string_view key) { return fields.textOf(key); });
        if (info.isEmpty()) continue;
        // Set after the emptiness test, so an id alone does not make a series worth keeping.
        info.seriesId = std::move(fields.seriesId);
        // A series whose keys are all taken is not kept.
        const QStringList keys = seriesInfoKeys(*fields.name);
        // Also true for an empty key list, so a title that yields no keys is not packed either.
        if (std::all_of(keys.begin(), keys.end(),
                        [&map](const QString& key) { return map.recordOf(key) >= 0; }))
            continue;
        // Packed once and filed under each key. A key that an earlier series holds keeps its
        // record, so this one may end up under only some of its keys.
        const qsizetype record = map.add(info);
        for (const QString& key : keys)
            map.file(key, record);
    }
    // At the end of the document current_location gives an error, which is the good outcome here;
    // a valid position means something follows the closing bracket.
    return document.current_location().error() ? simdjson::SUCCESS : simdjson::TRAILING_CONTENT;
}

} // namespace

// Gives strings trimmed and numbers as text; blank strings, booleans, nulls, arrays and objects
// count as absent. The unchecked getters are allowed because each case has already established the
// type. panelOnDemandText follows the same rules for the series list and must change along with
// it.
std::optional<QString> panelText(const simdjson::dom::element& value)
{
    switch (value.type()) {
    case simdjson::dom::element_type::STRING: {
        QString text = panelUtf8(value.get_string().value_unsafe()).trimmed();
        if (text.isEmpty()) return std::nullopt;
        return text;
    }
    case simdjson::dom::element_type::INT64:
        return QString::number(value.get_int64().value_unsafe());
    // simdjson uses this type only for integers above the signed 64-bit range.
    case simdjson::dom::element_type::UINT64:
        return QString::number(value.get_uint64().value_unsafe());
    case simdjson::dom::element_type::DOUBLE:
        return panelRealText(value.get_double().value_unsafe());
    default:
        return std::nullopt;
    }
}

MediaInfo mediaInfoFromFields(const simdjson::dom::object& object)
{
    return panelMediaInfo([&object](std::string_view key) { return panelMemberText(object, key); });
}

// Nothing comes back when the reply is not an object, has no "info" object, or has one without any
// usable detail.
std::optional<MediaInfo> parseVodInfo(const simdjson::dom::element& reply)
{
    simdjson::dom::object details;
    if (reply["info"].get_object().get(details)) return std::nullopt;
    MediaInfo info = mediaInfoFromFields(details);
    if (info.isEmpty()) return std::nullopt;
    return info;
}

// All or nothing: a JSON error late in the list discards the series read before it. A valid
// document that is not a list gives an empty map instead.
std::optional<SeriesInfoMap> parseSeriesList(QByteArray body)
{
    // The parser reads a little past the end; a body with room there is parsed in place.
    const qsizetype size = body.size();
    if (body.capacity() - size < qsizetype(simdjson::SIMDJSON_PADDING))
        body.reserve(size + qsizetype(simdjson::SIMDJSON_PADDING));
    simdjson::ondemand::parser parser;
    simdjson::ondemand::document document;
    // constData is taken only after the reserve, which may move the bytes. The capacity is passed
    // along so that simdjson can check its padding.
    if (parser.iterate(body.constData(), size_t(size), size_t(body.capacity())).get(document))
        return std::nullopt;
    SeriesInfoMap map;
    if (panelReadSeriesList(document, map)) return std::nullopt;
    return map;
}

// Does not report failure: a reply of an unexpected shape gives whatever was read up to there,
// possibly an empty detail.
SeriesDetail parseSeriesDetail(const simdjson::dom::element& reply)
{
    SeriesDetail detail;
    simdjson::dom::object root;
    if (reply.get_object().get(root)) return detail;
    simdjson::dom::object info;
    // Read before the episodes, because panelReadEpisode fills the cast only while it is absent.
    if (!root["info"].get_object().get(info)) detail.cast = panelFirstText(info, {"cast", "actors"});

    simdjson::dom::element seasons;
    if (root["episodes"].get(seasons)) return detail;
    simdjson::dom::object byName;
    simdjson::dom::array byPosition;
    // Panels send the seasons either as an object keyed by season or as a plain array, and both
    // forms end in panelReadSeason.
    if (!seasons.get_object().get(byName)) {
        for (const simdjson::dom::key_value_pair season : byName)
            panelReadSeason(season.value, panelUtf8(season.key), detail);
    } else if (!seasons.get_array().get(byPosition)) {
        // Array seasons are numbered from 1 by their place, so the first one's episodes get keys
        // such as "s1:3". An element that is not an array still uses up its number.
        qint64 position = 0;
        for (const simdjson::dom::element season : byPosition)
            panelReadSeason(season, QString::number(++position), detail);
    }
    return detail;
}
