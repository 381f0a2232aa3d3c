#include "core/library/panel_media_readers.h"

#include "core/sources/xtream_api.h"

#include <QRegularExpression>

#include <simdjson.h>

#include <charconv>
#include <cmath>
#include <initializer_list>
#include <string_view>

namespace {

QString panelUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

std::optional<QString> panelMemberText(const simdjson::dom::object& object, std::string_view key)
{
    simdjson::dom::element value;
    if (object[key].get(value)) return std::nullopt;
    return panelText(value);
}

// The first alias whose text is present; later aliases are not consulted.
std::optional<QString> panelFirstText(const simdjson::dom::object& object,
                                      std::initializer_list<std::string_view> aliases)
{
    for (const std::string_view key : aliases)
        if (std::optional<QString> text = panelMemberText(object, key)) return text;
    return std::nullopt;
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
    if (!value || *value <= 0) return std::nullopt;
    return std::clamp(*value * scale, 0.0, 10.0);
}

std::optional<int> panelYear(const std::optional<QString>& text)
{
    static const QRegularExpression yearPattern(QStringLiteral("(?:19|20)[0-9]{2}"));
    if (!text) return std::nullopt;
    const QRegularExpressionMatch match = yearPattern.match(*text);
    if (!match.hasMatch()) return std::nullopt;
    return match.captured(0).toInt();
}

std::optional<std::chrono::seconds> panelRuntime(const simdjson::dom::object& object)
{
    if (const std::optional<qint64> seconds = panelInteger(panelMemberText(object, "duration_secs"));
        seconds && *seconds > 0)
        return std::chrono::seconds(*seconds);
    static const QRegularExpression clockPattern(QStringLiteral("^([0-9]+):([0-9]{2}):([0-9]{2})$"));
    if (const std::optional<QString> duration = panelMemberText(object, "duration")) {
        const QRegularExpressionMatch match = clockPattern.match(*duration);
        bool ok = false;
        const qint64 hours = match.hasMatch() ? match.captured(1).toLongLong(&ok) : 0;
        if (ok && hours < (qint64(1) << 40)) {
            const qint64 total =
                hours * 3600 + match.captured(2).toLongLong() * 60 + match.captured(3).toLongLong();
            if (total > 0) return std::chrono::seconds(total);
        }
    }
    if (const std::optional<qint64> minutes = panelInteger(panelMemberText(object, "episode_run_time"));
        minutes && *minutes > 0 && *minutes < (qint64(1) << 40))
        return std::chrono::minutes(*minutes);
    return std::nullopt;
}

QStringList panelGenres(const std::optional<QString>& text)
{
    static const QRegularExpression separator(QStringLiteral("\\s*[,/|]\\s*"));
    if (!text) return {};
    QStringList genres = text->split(separator, Qt::SkipEmptyParts);
    genres.removeIf([](const QString& genre) { return genre.trimmed().isEmpty(); });
    return genres;
}

// The text form of a series id: a string as it stands, anything else as its JSON text.
QString panelIdText(const simdjson::dom::element& value)
{
    std::string_view text;
    if (!value.get_string().get(text)) return panelUtf8(text);
    if (const std::optional<QString> number = panelText(value)) return *number;
    return QString::fromStdString(simdjson::minify(value));
}

void panelReadEpisode(const simdjson::dom::object& episode, const QString& seasonKey, SeriesDetail& detail)
{
    const std::optional<QString> id = panelMemberText(episode, "id");
    simdjson::dom::object details;
    const bool hasDetails = !episode["info"].get_object().get(details);

    EpisodeInfo info;
    info.title = panelMemberText(episode, "title");
    if (hasDetails) {
        if (!detail.cast) detail.cast = panelFirstText(details, {"cast", "actors"});
        info.image = panelFirstText(details, {"movie_image", "cover_big"});
        if (info.image && !panelIsWebAddress(*info.image)) info.image.reset();
        info.rating = panelRating(panelMemberText(details, "rating"));
        info.plot = panelMemberText(details, "plot");
    }
    if (id) detail.episodes.insert(*id, info);
    if (const std::optional<qint64> number = panelInteger(panelMemberText(episode, "episode_num"))) {
        const QString key =
            QLatin1Char('s') + seasonKey.trimmed() + QLatin1Char(':') + QString::number(*number);
        if (!detail.episodes.contains(key)) detail.episodes.insert(key, info);
    }
}

void panelReadSeason(const simdjson::dom::element& season, const QString& seasonKey, SeriesDetail& detail)
{
    simdjson::dom::array episodes;
    if (season.get_array().get(episodes)) return;
    for (const simdjson::dom::element element : episodes) {
        simdjson::dom::object episode;
        if (!element.get_object().get(episode)) panelReadEpisode(episode, seasonKey, detail);
    }
}

} // namespace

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
    case simdjson::dom::element_type::UINT64:
        return QString::number(value.get_uint64().value_unsafe());
    case simdjson::dom::element_type::DOUBLE: {
        char buffer[32];
        const auto written = std::to_chars(buffer, buffer + sizeof buffer, value.get_double().value_unsafe());
        QString text = QString::fromLatin1(buffer, written.ptr - buffer);
        if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e'))) text += QLatin1String(".0");
        return text;
    }
    default:
        return std::nullopt;
    }
}

MediaInfo mediaInfoFromFields(const simdjson::dom::object& object)
{
    MediaInfo info;
    info.genres = panelGenres(panelMemberText(object, "genre"));
    for (const std::string_view key : {"cover_big", "movie_image", "cover"}) {
        const std::optional<QString> image = panelMemberText(object, key);
        if (image && panelIsWebAddress(*image)) {
            info.image = image;
            break;
        }
    }
    info.plot = panelFirstText(object, {"plot", "description"}).value_or(QString());
    info.rating = panelRating(panelMemberText(object, "rating"));
    if (!info.rating) info.rating = panelRating(panelMemberText(object, "rating_5based"), 2);
    info.year = panelYear(panelFirstText(object, {"releasedate", "releaseDate", "release_date", "year"}));
    info.cast = panelFirstText(object, {"cast", "actors"});
    info.director = panelMemberText(object, "director").value_or(QString());
    info.runtime = panelRuntime(object);
    info.country = panelMemberText(object, "country");
    return info;
}

std::optional<MediaInfo> parseVodInfo(const simdjson::dom::element& reply)
{
    simdjson::dom::object details;
    if (reply["info"].get_object().get(details)) return std::nullopt;
    MediaInfo info = mediaInfoFromFields(details);
    if (info.isEmpty()) return std::nullopt;
    return info;
}

SeriesInfoMap parseSeriesList(const simdjson::dom::element& reply)
{
    SeriesInfoMap map;
    simdjson::dom::array list;
    if (reply.get_array().get(list)) return map;
    for (const simdjson::dom::element element : list) {
        simdjson::dom::object series;
        std::string_view name;
        if (element.get_object().get(series) || series["name"].get_string().get(name)) continue;
        const QString title = panelUtf8(name);
        if (title.trimmed().isEmpty()) continue;
        MediaInfo info = mediaInfoFromFields(series);
        if (info.isEmpty()) continue;
        simdjson::dom::element id;
        if (!series["series_id"].get(id) && !id.is_null()) info.seriesId = panelIdText(id);
        const MediaInfoPtr shared = std::make_shared<const MediaInfo>(std::move(info));
        for (const QString& key : seriesInfoKeys(title))
            map.file(key, shared);
    }
    return map;
}

SeriesDetail parseSeriesDetail(const simdjson::dom::element& reply)
{
    SeriesDetail detail;
    simdjson::dom::object root;
    if (reply.get_object().get(root)) return detail;
    simdjson::dom::object info;
    if (!root["info"].get_object().get(info)) detail.cast = panelFirstText(info, {"cast", "actors"});

    simdjson::dom::element seasons;
    if (root["episodes"].get(seasons)) return detail;
    simdjson::dom::object byName;
    simdjson::dom::array byPosition;
    if (!seasons.get_object().get(byName)) {
        for (const simdjson::dom::key_value_pair season : byName)
            panelReadSeason(season.value, panelUtf8(season.key), detail);
    } else if (!seasons.get_array().get(byPosition)) {
        qint64 position = 0;
        for (const simdjson::dom::element season : byPosition)
            panelReadSeason(season, QString::number(++position), detail);
    }
    return detail;
}
