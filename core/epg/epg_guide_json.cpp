#include "epg_guide_json.h"

#include "core/epg/epg_guide_builder.h"
#include "core/epg/json_text_writer.h"

namespace od = simdjson::ondemand;

namespace {

[[noreturn]] void failNotJson()
{
    throw EpgFormatError(QStringLiteral("La guía guardada no es JSON válido."));
}

[[noreturn]] void failTimeRange()
{
    throw EpgFormatError(QStringLiteral("La guía guardada tiene una hora fuera del intervalo posible."));
}

void writeOptional(JsonTextWriter& out, const EpgTextBlocks& texts, EpgTextRef ref)
{
    if (ref.isAbsent())
        out.null();
    else
        out.string(epgText(texts, ref));
}

// An integer element: nothing for a value of another kind (a fraction or an exponent is not an
// integer); an integer too large for 64 bits is out of range.
struct IntegerElement {
    bool isInteger = false;
    bool outOfRange = false;
    qint64 value = 0;
};

IntegerElement readInteger(od::value& value)
{
    IntegerElement result;
    od::json_type type;
    if (value.type().get(type)) failNotJson();
    if (type != od::json_type::number) return result;
    od::number_type kind;
    if (value.get_number_type().get(kind)) {
        // Digits beyond 64 bits: an integer, but no instant.
        result.isInteger = true;
        result.outOfRange = true;
        return result;
    }
    if (kind == od::number_type::floating_point_number) return result;
    result.isInteger = true;
    if (kind == od::number_type::unsigned_integer) {
        result.outOfRange = true;
        return result;
    }
    int64_t v = 0;
    if (value.get_int64().get(v)) failNotJson();
    result.value = v;
    return result;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Four hexadecimal digits after "\u".
char32_t readHex4(const char*& p)
{
    char32_t code = 0;
    for (int i = 0; i < 4; ++i) {
        const int digit = hexDigit(p[i]);
        if (digit < 0) failNotJson();
        code = code * 16 + char32_t(digit);
    }
    p += 4;
    return code;
}

void appendCodePointUtf8(char32_t c, std::string& out)
{
    if (c < 0x80) {
        out.push_back(char(c));
    } else if (c < 0x800) {
        out.push_back(char(0xC0 | (c >> 6)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(char(0xE0 | (c >> 12)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (c >> 18)));
        out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    }
}

// The text of a string from its first escape on, decoded into `out`; p stands after the quote
// that ends it.
void unescapeRest(const char* begin, const char* escape, std::string& out)
{
    out.assign(begin, size_t(escape - begin));
    const char* p = escape;
    for (;;) {
        const char c = *p++;
        if (c == '"') return;
        if (c != '\\') {
            out.push_back(c);
            continue;
        }
        const char e = *p++;
        switch (e) {
        case '"':
        case '\\':
        case '/':
            out.push_back(e);
            break;
        case 'b':
            out.push_back('\b');
            break;
        case 'f':
            out.push_back('\f');
            break;
        case 'n':
            out.push_back('\n');
            break;
        case 'r':
            out.push_back('\r');
            break;
        case 't':
            out.push_back('\t');
            break;
        case 'u': {
            char32_t code = readHex4(p);
            if (code >= 0xDC00 && code <= 0xDFFF) failNotJson();
            if (code >= 0xD800 && code <= 0xDBFF) {
                if (p[0] != '\\' || p[1] != 'u') failNotJson();
                p += 2;
                const char32_t low = readHex4(p);
                if (low < 0xDC00 || low > 0xDFFF) failNotJson();
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
            }
            appendCodePointUtf8(code, out);
            break;
        }
        default:
            failNotJson();
        }
    }
}

// A string's text. Texts without an escape, nearly all of them, are viewed in the input itself:
// the parser's own unescaping would copy every text once more into fresh memory. Valid until
// the next call on this thread.
std::optional<std::string_view> readString(od::value& value)
{
    od::json_type type;
    if (value.type().get(type)) failNotJson();
    if (type != od::json_type::string) return std::nullopt;
    od::raw_json_string raw;
    if (value.get_raw_json_string().get(raw)) failNotJson();
    // The first pass checked the document's structure and UTF-8, so the closing quote is there
    // and the padded input goes on past it.
    const char* begin = reinterpret_cast<const char*>(raw.raw());
    const char* p = begin;
    while (*p != '"' && *p != '\\')
        ++p;
    if (*p == '"') return std::string_view(begin, size_t(p - begin));
    thread_local std::string scratch;
    unescapeRest(begin, p, scratch);
    return std::string_view(scratch);
}

void readChannels(od::value& value, EpgGuideBuilder& builder)
{
    od::json_type type;
    if (value.type().get(type)) failNotJson();
    if (type != od::json_type::array) return;
    od::array rows;
    if (value.get_array().get(rows)) failNotJson();
    for (auto rowResult : rows) {
        od::value row;
        if (rowResult.get(row)) failNotJson();
        if (row.type().get(type)) failNotJson();
        if (type != od::json_type::array) continue;
        od::array elements;
        if (row.get_array().get(elements)) failNotJson();
        int index = 0;
        std::optional<QString> id;
        QStringList names;
        std::optional<QString> icon;
        for (auto elementResult : elements) {
            od::value element;
            if (elementResult.get(element)) failNotJson();
            if (index == 0) {
                if (const auto text = readString(element))
                    id = QString::fromUtf8(text->data(), qsizetype(text->size()));
            } else if (index == 1) {
                if (element.type().get(type)) failNotJson();
                if (type == od::json_type::array) {
                    od::array list;
                    if (element.get_array().get(list)) failNotJson();
                    for (auto nameResult : list) {
                        od::value name;
                        if (nameResult.get(name)) failNotJson();
                        if (const auto text = readString(name))
                            names.append(QString::fromUtf8(text->data(), qsizetype(text->size())));
                    }
                }
            } else if (index == 2) {
                if (const auto text = readString(element))
                    icon = QString::fromUtf8(text->data(), qsizetype(text->size()));
            }
            ++index;
        }
        if (index >= 2 && id) builder.setChannel(EpgChannel{*id, names, icon});
    }
}

void readProgrammeRow(od::value& row, quint32 list, EpgGuideBuilder& builder)
{
    od::json_type type;
    if (row.type().get(type)) failNotJson();
    if (type != od::json_type::array) return;
    od::array elements;
    if (row.get_array().get(elements)) failNotJson();
    int index = 0;
    IntegerElement start, stop;
    std::optional<std::string_view> title;
    bool fromChannelName = false;
    EpgTextRef titleRef = EpgTextRef::absent();
    EpgTextRef refs[3] = {EpgTextRef::absent(), EpgTextRef::absent(), EpgTextRef::absent()};
    EpgTextWriter& texts = builder.texts();
    for (auto elementResult : elements) {
        od::value element;
        if (elementResult.get(element)) failNotJson();
        switch (index) {
        case 0:
            start = readInteger(element);
            break;
        case 1:
            stop = readInteger(element);
            break;
        case 2:
            title = readString(element);
            if (title) titleRef = texts.add(*title);
            break;
        case 3:
            if (const auto text = readString(element)) refs[0] = texts.add(*text);
            break;
        case 4:
        case 5:
            if (const auto text = readString(element)) refs[index - 3] = texts.intern(*text);
            break;
        case 6: {
            const IntegerElement flag = readInteger(element);
            fromChannelName = flag.isInteger && !flag.outOfRange && flag.value == 1;
            break;
        }
        default:
            break;
        }
        ++index;
    }
    if (index < 3 || !start.isInteger || !stop.isInteger || !title) return;
    if (start.outOfRange || stop.outOfRange) failTimeRange();
    const std::optional<EpgTime> startTime = EpgTime::fromMillis(start.value);
    const std::optional<EpgTime> stopTime = EpgTime::fromMillis(stop.value);
    if (!startTime || !stopTime) failTimeRange();
    builder.addProgramme(list, *startTime, *stopTime, titleRef, refs[0], refs[1], refs[2], fromChannelName);
}

void readProgrammes(od::value& value, EpgGuideBuilder& builder)
{
    od::json_type type;
    if (value.type().get(type)) failNotJson();
    if (type != od::json_type::object) return;
    od::object lists;
    if (value.get_object().get(lists)) failNotJson();
    std::vector<bool> seen;
    for (auto fieldResult : lists) {
        od::field field;
        if (std::move(fieldResult).get(field)) failNotJson();
        std::string_view id;
        if (field.unescaped_key().get(id)) failNotJson();
        od::value rows = field.value();
        if (rows.type().get(type)) failNotJson();
        const quint32 list = builder.listFor(id);
        if (list < seen.size()) {
            builder.clearList(list); // a repeated key: the later value counts
        } else {
            seen.resize(list + 1);
        }
        if (type != od::json_type::array) continue;
        od::array array;
        if (rows.get_array().get(array)) failNotJson();
        for (auto rowResult : array) {
            od::value row;
            if (rowResult.get(row)) failNotJson();
            readProgrammeRow(row, list, builder);
        }
    }
}

} // namespace

EpgGuide readEpgGuideJson(od::object& object)
{
    EpgGuideBuilder builder;
    for (auto fieldResult : object) {
        od::field field;
        if (std::move(fieldResult).get(field)) failNotJson();
        std::string_view key;
        if (field.unescaped_key().get(key)) failNotJson();
        od::value value = field.value();
        if (key == "c")
            readChannels(value, builder);
        else if (key == "p")
            readProgrammes(value, builder);
    }
    return builder.build(false);
}

simdjson::padded_string_view paddedJson(const QByteArray& json, simdjson::padded_string& copy)
{
    if (size_t(json.capacity() - json.size()) >= simdjson::SIMDJSON_PADDING)
        return simdjson::padded_string_view(json.constData(), size_t(json.size()), size_t(json.capacity()));
    copy = simdjson::padded_string(json.constData(), size_t(json.size()));
    return copy;
}

EpgGuide EpgGuide::fromJson(const QByteArray& json)
{
    simdjson::padded_string copy;
    const simdjson::padded_string_view text = paddedJson(json, copy);
    od::parser parser;
    od::document document;
    if (parser.iterate(text).get(document)) failNotJson();
    od::json_type type;
    if (document.type().get(type)) failNotJson();
    if (type != od::json_type::object)
        throw EpgFormatError(QStringLiteral("La guía guardada no es un objeto."));
    od::object object;
    if (document.get_object().get(object)) failNotJson();
    EpgGuide guide = readEpgGuideJson(object);
    return guide;
}

void EpgGuide::toJson(ByteSink& sink) const
{
    JsonTextWriter out(sink);
    out.raw("{\"c\":[");
    for (qsizetype i = 0; i < m_channels.size(); ++i) {
        const EpgChannel& channel = m_channels[i];
        if (i) out.raw(',');
        out.raw('[');
        out.string(QStringView(channel.id));
        out.raw(",[");
        for (qsizetype n = 0; n < channel.displayNames.size(); ++n) {
            if (n) out.raw(',');
            out.string(QStringView(channel.displayNames[n]));
        }
        out.raw("],");
        if (channel.icon)
            out.string(QStringView(*channel.icon));
        else
            out.null();
        out.raw(']');
    }
    out.raw("],\"p\":{");
    bool firstList = true;
    for (const List& list : m_lists) {
        if (list.begin == list.end) continue;
        if (!firstList) out.raw(',');
        firstList = false;
        out.string(QStringView(list.id));
        out.raw(":[");
        for (quint32 i = list.begin; i < list.end; ++i) {
            const Record& r = m_records[i];
            if (i != list.begin) out.raw(',');
            out.raw('[');
            out.integer(EpgTime::fromMicros(r.start).millis());
            out.raw(',');
            out.integer(EpgTime::fromMicros(r.stop).millis());
            out.raw(',');
            out.string(epgText(m_texts, r.title));
            out.raw(',');
            writeOptional(out, m_texts, r.description);
            out.raw(',');
            writeOptional(out, m_texts, r.category);
            out.raw(',');
            writeOptional(out, m_texts, r.icon);
            if (r.title.flag()) out.raw(",1");
            out.raw(']');
        }
        out.raw(']');
    }
    out.raw("}}");
}

QByteArray EpgGuide::toJson() const
{
    ByteArraySink sink;
    toJson(sink);
    return std::move(sink.bytes());
}
