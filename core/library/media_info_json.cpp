/*
 * Reads the compact JSON form of a MediaInfo back from an on-demand simdjson object in one forward
 * pass. Each member name is looked up in a fixed key table, and its position there picks the
 * conversion. Small helpers look at the JSON type first and leave the output unset when it is not
 * the one wanted. A wrong type or an out-of-range value therefore costs one field, while a JSON
 * error ends the reading at once and is returned to the caller.
 */
#include "core/library/media_info_json.h"

#include "core/util/utf8_decoder.h"

#include <algorithm>
#include <cmath>

namespace {

QString mediaJsonText(std::string_view text)
{
    return decodeUtf8(text);
}

// A string member's text; anything else is walked and left absent.
simdjson::error_code mediaJsonString(simdjson::ondemand::value value, int depth, std::optional<QString>& out)
{
    simdjson::ondemand::json_type type;
    if (const auto error = value.type().get(type)) return error;
    if (type != simdjson::ondemand::json_type::string) return skipStrictJson(value, depth);
    std::string_view text;
    if (const auto error = strictJsonString(value, text)) return error;
    out = mediaJsonText(text);
    return simdjson::SUCCESS;
}

// A number member; `integer` takes only integers that fit a signed 64-bit one.
simdjson::error_code mediaJsonNumber(simdjson::ondemand::value value, int depth, bool integer,
                                     std::optional<simdjson::ondemand::number>& out)
{
    simdjson::ondemand::json_type type;
    if (const auto error = value.type().get(type)) return error;
    if (type != simdjson::ondemand::json_type::number) return skipStrictJson(value, depth);
    simdjson::ondemand::number number;
    if (const auto error = value.get_number().get(number)) return error;
    // simdjson types an integer as signed when it fits 64 bits, so with `integer` set both 1994.0
    // and 9223372036854775808 are dropped. The callers rely on this when they call get_int64
    // without looking at the type again.
    if (!integer || number.get_number_type() == simdjson::ondemand::number_type::signed_integer) out = number;
    return simdjson::SUCCESS;
}

// Elements that are not strings are dropped one by one: ["Drama", 5, "Crime"] gives two genres.
// Elements lie one level deeper than the array, hence depth + 1.
simdjson::error_code mediaJsonGenres(simdjson::ondemand::value value, int depth, QStringList& genres)
{
    simdjson::ondemand::json_type type;
    if (const auto error = value.type().get(type)) return error;
    if (type != simdjson::ondemand::json_type::array) return skipStrictJson(value, depth);
    simdjson::ondemand::array array;
    if (const auto error = value.get_array().get(array)) return error;
    for (auto element : array) {
        simdjson::ondemand::value item;
        if (const auto error = element.get(item)) return error;
        std::optional<QString> genre;
        if (const auto error = mediaJsonString(item, depth + 1, genre)) return error;
        if (genre) genres << *genre;
    }
    return simdjson::SUCCESS;
}

} // namespace

simdjson::error_code mediaInfoFromJson(simdjson::ondemand::object object, int depth, MediaInfo& info)
{
    // Starts from a blank record, so nothing of an earlier use survives. After an error the record
    // may be part filled and means nothing.
    info = MediaInfo();
    // The first member of a name counts, as with a full parser's lookup.
    unsigned seen = 0;
    for (auto member : object) {
        simdjson::ondemand::field field;
        if (const auto error = std::move(member).get(field)) return error;
        std::string_view key;
        if (const auto error = strictJsonKey(field, key)) return error;
        // The position here is both the case number in the switch and the bit in `seen`. A new key
        // goes at the end with a case of its own, because the default case serves "sid".
        static constexpr std::string_view keys[] = {"p", "g", "r", "y", "c", "d", "t", "n", "i", "sid"};
        int known = -1;
        for (int i = 0; i < int(std::size(keys)); ++i)
            if (keys[i] == key) known = i;
        simdjson::ondemand::value value = field.value();
        // The sign test must come first, as a shift by -1 is undefined. "y" is at position 3, so
        // its bit is 8, and a second "y" is walked and ignored.
        if (known < 0 || seen & (1u << known)) {
            if (const auto error = skipStrictJson(value, depth + 1)) return error;
            continue;
        }
        // Marked before the value is read: a first member of the wrong type still shuts out a
        // later one of the same name.
        seen |= 1u << known;
        simdjson::error_code error = simdjson::SUCCESS;
        std::optional<QString> text;
        std::optional<simdjson::ondemand::number> number;
        switch (known) {
        case 0:
            error = mediaJsonString(value, depth + 1, text);
            info.plot = text.value_or(QString());
            break;
        case 1:
            error = mediaJsonGenres(value, depth + 1, info.genres);
            break;
        case 2:
            // A 12 is stored as 10, but 0 and negative numbers leave the rating absent instead of
            // being clamped.
            error = mediaJsonNumber(value, depth + 1, false, number);
            // The panel reader's range: positive, at most 10.
            if (number && std::isfinite(number->as_double()) && number->as_double() > 0)
                info.rating = std::min(number->as_double(), 10.0);
            break;
        case 3:
            error = mediaJsonNumber(value, depth + 1, true, number);
            // The range is tested on the 64-bit value, so the narrowing to int cannot lose
            // anything.
            if (number && number->get_int64() >= 1900 && number->get_int64() <= 2099)
                info.year = int(number->get_int64());
            break;
        case 4:
            error = mediaJsonString(value, depth + 1, info.cast);
            break;
        case 5:
            error = mediaJsonString(value, depth + 1, text);
            info.director = text.value_or(QString());
            break;
        case 6:
            error = mediaJsonNumber(value, depth + 1, true, number);
            if (number && number->get_int64() >= 0) info.runtime = std::chrono::seconds(number->get_int64());
            break;
        case 7:
            error = mediaJsonString(value, depth + 1, info.country);
            break;
        case 8:
            error = mediaJsonString(value, depth + 1, info.image);
            if (info.image && !info.image->startsWith(QLatin1String("http://"), Qt::CaseInsensitive) &&
                !info.image->startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
                info.image.reset();
            break;
        default:
            error = mediaJsonString(value, depth + 1, info.seriesId);
        }
        if (error) return error;
    }
    return simdjson::SUCCESS;
}
