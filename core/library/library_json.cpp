#include "core/library/library_json.h"

#include <simdjson.h>

void writeLibraryTime(JsonTextWriter& out, LibraryTime time)
{
    // The text is ASCII digits and punctuation: nothing to escape.
    char text[libraryTimeMaxChars + 2];
    text[0] = '"';
    const int length = libraryTimeChars(time, text + 1);
    text[length + 1] = '"';
    out.raw(std::string_view(text, size_t(length + 2)));
}

void forEachLibrarySource(const QString& text,
                          const std::function<void(const QString& source, const simdjson::dom::element& value)>& member)
{
    const QByteArray utf8 = text.toUtf8();
    simdjson::dom::parser parser;
    simdjson::dom::object object;
    if (parser.parse(utf8.constData(), size_t(utf8.size())).get_object().get(object)) return;
    for (const simdjson::dom::key_value_pair pair : object)
        member(QString::fromUtf8(pair.key.data(), qsizetype(pair.key.size())), pair.value);
}

std::optional<QString> libraryKeyOf(const simdjson::dom::element& item)
{
    std::string_view key;
    if (item["k"].get_string().get(key) || key.empty()) return std::nullopt;
    return QString::fromUtf8(key.data(), qsizetype(key.size()));
}

std::optional<LibraryTime> libraryTimeOfItem(const simdjson::dom::element& item)
{
    simdjson::dom::element time;
    if (item["t"].get(time)) return std::nullopt;
    std::string_view text;
    if (!time.get_string().get(text))
        return parseLibraryTime(QString::fromUtf8(text.data(), qsizetype(text.size())));
    const std::string form = simdjson::minify(time);
    return parseLibraryTime(QString::fromUtf8(form.data(), qsizetype(form.size())));
}
