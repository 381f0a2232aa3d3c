#include "core/library/media_info.h"

#include "core/util/json_string.h"

#include <simdjson.h>

#include <charconv>
#include <cmath>

namespace {

QString mediaInfoJsonText(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

std::optional<QString> mediaInfoStringMember(const simdjson::dom::object& object, std::string_view key)
{
    std::string_view text;
    if (object[key].get_string().get(text)) return std::nullopt;
    return mediaInfoJsonText(text);
}

std::optional<qint64> mediaInfoIntegerMember(const simdjson::dom::object& object, std::string_view key)
{
    simdjson::dom::element value;
    if (object[key].get(value)) return std::nullopt;
    if (value.is_int64()) return value.get_int64().value_unsafe();
    return std::nullopt;
}

void mediaInfoAppendKey(QString& out, bool& first, QLatin1String key)
{
    out += first ? QLatin1String("{\"") : QLatin1String(",\"");
    first = false;
    out += key;
    out += QLatin1String("\":");
}

} // namespace

bool MediaInfo::isEmpty() const
{
    return plot.isEmpty() && !rating && !year && !cast && director.isEmpty() && !runtime && !country &&
           !image && !seriesId && genres.isEmpty();
}

void MediaInfo::appendJson(QString& out) const
{
    bool first = true;
    if (!plot.isEmpty()) {
        mediaInfoAppendKey(out, first, QLatin1String("p"));
        appendJsonString(out, plot);
    }
    if (!genres.isEmpty()) {
        mediaInfoAppendKey(out, first, QLatin1String("g"));
        out += QLatin1Char('[');
        for (qsizetype i = 0; i < genres.size(); ++i) {
            if (i > 0) out += QLatin1Char(',');
            appendJsonString(out, genres[i]);
        }
        out += QLatin1Char(']');
    }
    if (rating && std::isfinite(*rating)) {
        mediaInfoAppendKey(out, first, QLatin1String("r"));
        char buffer[32];
        const auto written = std::to_chars(buffer, buffer + sizeof buffer, *rating);
        QString number = QString::fromLatin1(buffer, written.ptr - buffer);
        if (!number.contains(QLatin1Char('.')) && !number.contains(QLatin1Char('e')))
            number += QLatin1String(".0");
        out += number;
    }
    if (year) {
        mediaInfoAppendKey(out, first, QLatin1String("y"));
        out += QString::number(*year);
    }
    if (cast) {
        mediaInfoAppendKey(out, first, QLatin1String("c"));
        appendJsonString(out, *cast);
    }
    if (!director.isEmpty()) {
        mediaInfoAppendKey(out, first, QLatin1String("d"));
        appendJsonString(out, director);
    }
    if (runtime) {
        mediaInfoAppendKey(out, first, QLatin1String("t"));
        out += QString::number(qint64(runtime->count()));
    }
    if (country) {
        mediaInfoAppendKey(out, first, QLatin1String("n"));
        appendJsonString(out, *country);
    }
    if (image) {
        mediaInfoAppendKey(out, first, QLatin1String("i"));
        appendJsonString(out, *image);
    }
    if (seriesId) {
        mediaInfoAppendKey(out, first, QLatin1String("sid"));
        appendJsonString(out, *seriesId);
    }
    out += first ? QLatin1String("{}") : QLatin1String("}");
}

QString MediaInfo::toJson() const
{
    QString out;
    appendJson(out);
    return out;
}

MediaInfo MediaInfo::fromJson(const simdjson::dom::element& element)
{
    MediaInfo info;
    simdjson::dom::object object;
    if (element.get_object().get(object)) return info;
    info.plot = mediaInfoStringMember(object, "p").value_or(QString());
    simdjson::dom::array genres;
    if (!object["g"].get_array().get(genres)) {
        for (const simdjson::dom::element genre : genres) {
            std::string_view text;
            if (!genre.get_string().get(text)) info.genres << mediaInfoJsonText(text);
        }
    }
    double rating = 0;
    if (!object["r"].get_double().get(rating) && std::isfinite(rating)) info.rating = rating;
    if (const std::optional<qint64> year = mediaInfoIntegerMember(object, "y");
        year && *year >= 1900 && *year <= 2099)
        info.year = int(*year);
    info.cast = mediaInfoStringMember(object, "c");
    info.director = mediaInfoStringMember(object, "d").value_or(QString());
    if (const std::optional<qint64> seconds = mediaInfoIntegerMember(object, "t"); seconds && *seconds >= 0)
        info.runtime = std::chrono::seconds(*seconds);
    info.country = mediaInfoStringMember(object, "n");
    info.image = mediaInfoStringMember(object, "i");
    if (info.image && !info.image->startsWith(QLatin1String("http://"), Qt::CaseInsensitive) &&
        !info.image->startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        info.image.reset();
    info.seriesId = mediaInfoStringMember(object, "sid");
    return info;
}

void SeriesInfoMap::file(const QString& key, MediaInfoPtr info)
{
    if (index_.contains(key)) return;
    index_.insert(key, qsizetype(entries_.size()));
    entries_.emplace_back(key, std::move(info));
}

const MediaInfo* SeriesInfoMap::find(const QString& key) const
{
    const auto found = index_.constFind(key);
    return found == index_.cend() ? nullptr : entries_[size_t(*found)].second.get();
}

const MediaInfo* SeriesInfoMap::findFirst(const QStringList& keys) const
{
    for (const QString& key : keys)
        if (const MediaInfo* info = find(key)) return info;
    return nullptr;
}

bool SeriesInfoMap::hasSeriesIds() const
{
    for (const Entry& entry : entries_)
        if (entry.second && entry.second->seriesId) return true;
    return false;
}
