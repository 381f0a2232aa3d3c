/*
 * Reads and writes the small JSON pieces that the library's records share. Writing goes straight
 * to the JsonTextWriter; reading takes simdjson elements and answers nothing for a missing or
 * unusable member, leaving the caller to decide.
 */
#include "core/library/library_json.h"

#include "core/util/utf8_decoder.h"

#include <simdjson.h>

void writeLibraryTime(JsonTextWriter& out, LibraryTime time)
{
    // The text is ASCII digits and punctuation: nothing to escape.
    char text[libraryTimeMaxChars + 2];
    text[0] = '"';
    const int length = libraryTimeChars(time, text + 1);
    // A time with no text form is written as none; readers drop the record, as they would have.
    if (length == 0) {
        out.raw("null");
        return;
    }
    text[length + 1] = '"';
    out.raw(std::string_view(text, size_t(length + 2)));
}

void forEachLibrarySource(const QString& text,
                          const std::function<void(const QString& source, const simdjson::dom::element& value)>& member)
{
    // The parser owns the parsed document, so the values given to `member` are valid only during
    // the call and must not be kept.
    const QByteArray utf8 = text.toUtf8();
    simdjson::dom::parser parser;
    simdjson::dom::object object;
    if (parser.parse(utf8.constData(), size_t(utf8.size())).get_object().get(object)) return;
    for (const simdjson::dom::key_value_pair pair : object)
        member(decodeUtf8(pair.key), pair.value);
}

std::optional<QString> libraryKeyOf(const simdjson::dom::element& item)
{
    std::string_view key;
    if (item["k"].get_string().get(key) || key.empty()) return std::nullopt;
    return decodeUtf8(key);
}

std::optional<LibraryTime> libraryTimeOfItem(const simdjson::dom::element& item)
{
    simdjson::dom::element time;
    if (item["t"].get(time)) return std::nullopt;
    std::string_view text;
    // simdjson's get returns an error code, so the negation means success. Otherwise the raw form
    // is parsed: the number 20260301 becomes the text "20260301", a compact date.
    if (!time.get_string().get(text))
        return parseLibraryTime(decodeUtf8(text));
    const std::string form = simdjson::minify(time);
    return parseLibraryTime(decodeUtf8(std::string_view(form)));
}
