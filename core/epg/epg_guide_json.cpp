/*
 * Converts a guide to and from compact JSON: "c" holds channel rows [id, [names], icon], and "p"
 * maps an id to programme rows [start, stop, title, description, category, icon, 1], their
 * elements told apart by position. Reading streams values into one EpgGuideBuilder through
 * readEpgGuideJson, which fromJson wraps for a text in memory. Inside the guide, values of an
 * unexpected kind are skipped, while broken JSON and impossible times end the read with an
 * exception. Writing sends the pieces to a ByteSink as it walks the channels, lists and records.
 */
#include "epg_guide_json.h"

#include "core/epg/epg_guide_builder.h"
#include "core/epg/json_text_writer.h"

namespace {

[[noreturn]] void failNotJson()
{
    throw EpgFormatError(QStringLiteral("La guía guardada no es JSON válido."));
}

[[noreturn]] void failTimeRange()
{
    throw EpgFormatError(QStringLiteral("La guía guardada tiene una hora fuera del intervalo posible."));
}

// An absent text becomes null and an empty one "", so the two stay distinct: on null the reader
// leaves the reference absent.
void writeOptional(JsonTextWriter& out, const EpgTextBlocks& texts, EpgTextRef ref)
{
    if (ref.isAbsent())
        out.null();
    else
        out.string(epgText(texts, ref));
}

// An integer element: nothing for a value of another kind (a fraction or an exponent is not an
// integer); an integer too large for 64 bits is out of range.
JsonStreamReader::Number readGuideInteger(JsonStreamReader& in)
{
    if (in.peek() != JsonStreamReader::Type::number) {
        in.skip();
        return {};
    }
    return in.readNumber();
}

// A string's text, or nothing for a value of another kind (skipped). Valid until the next read.
std::optional<std::string_view> readGuideString(JsonStreamReader& in)
{
    if (in.peek() != JsonStreamReader::Type::string) {
        in.skip();
        return std::nullopt;
    }
    return in.readString();
}

// Copies the text out of the reader, so a channel's id outlives the reads of its names and icon.
std::optional<QString> readGuideQString(JsonStreamReader& in)
{
    const std::optional<std::string_view> text = readGuideString(in);
    if (!text) return std::nullopt;
    return QString::fromUtf8(text->data(), qsizetype(text->size()));
}

void readChannels(JsonStreamReader& in, EpgGuideBuilder& builder)
{
    if (in.peek() != JsonStreamReader::Type::array) return in.skip();
    in.beginArray();
    while (in.nextElement()) {
        if (in.peek() != JsonStreamReader::Type::array) {
            in.skip();
            continue;
        }
        in.beginArray();
        int index = 0;
        std::optional<QString> id;
        QStringList names;
        std::optional<QString> icon;
        // The index advances past values of the wrong kind too, so a bad name list does not shift
        // the icon.
        while (in.nextElement()) {
            if (index == 0) {
                id = readGuideQString(in);
            } else if (index == 1 && in.peek() == JsonStreamReader::Type::array) {
                in.beginArray();
                while (in.nextElement())
                    if (std::optional<QString> name = readGuideQString(in)) names.append(std::move(*name));
            } else if (index == 2) {
                icon = readGuideQString(in);
            } else {
                in.skip();
            }
            ++index;
        }
        // A row needs a string id and at least two elements; ["x",null] still gives channel x,
        // without names or icon.
        if (index >= 2 && id) builder.setChannel(EpgChannel{*id, names, icon});
    }
}

void readProgrammeRow(JsonStreamReader& in, quint32 list, EpgGuideBuilder& builder)
{
    if (in.peek() != JsonStreamReader::Type::array) return in.skip();
    in.beginArray();
    int index = 0;
    JsonStreamReader::Number start, stop;
    bool hasTitle = false;
    bool fromChannelName = false;
    EpgTextRef titleRef = EpgTextRef::absent();
    EpgTextRef refs[3] = {EpgTextRef::absent(), EpgTextRef::absent(), EpgTextRef::absent()};
    EpgTextWriter& texts = builder.texts();
    while (in.nextElement()) {
        switch (index) {
        case 0:
            start = readGuideInteger(in);
            break;
        case 1:
            stop = readGuideInteger(in);
            break;
        case 2:
            // The view lasts only until the next read, so the bytes are stored at once, before the
            // row is known to be complete.
            if (const auto text = readGuideString(in)) {
                hasTitle = true;
                titleRef = texts.add(*text);
            }
            break;
        case 3:
            if (const auto text = readGuideString(in)) refs[0] = texts.add(*text);
            break;
        case 4:
        case 5:
            // Category and icon are interned, so equal texts share one stored copy; titles and
            // descriptions are stored each time. Index 4 lands in refs[1], index 5 in refs[2].
            if (const auto text = readGuideString(in)) refs[index - 3] = texts.intern(*text);
            break;
        case 6: {
            const JsonStreamReader::Number flag = readGuideInteger(in);
            fromChannelName = flag.isInteger && !flag.outOfRange && flag.value == 1;
            break;
        }
        default:
            in.skip();
            break;
        }
        ++index;
    }
    // A row without integer times or a string title is dropped alone. This comes before the range
    // tests, so a row with a huge start but no title does not fail the whole guide.
    if (index < 3 || !start.isInteger || !stop.isInteger || !hasTitle) return;
    if (start.outOfRange || stop.outOfRange) failTimeRange();
    const std::optional<EpgTime> startTime = EpgTime::fromMillis(start.value);
    const std::optional<EpgTime> stopTime = EpgTime::fromMillis(stop.value);
    // A value can fit 64 bits and still fail here: 8640000000000000 is the last one accepted,
    // 8640000000000001 throws. Past this line both optionals hold a value.
    if (!startTime || !stopTime) failTimeRange();
    builder.addProgramme(list, *startTime, *stopTime, titleRef, refs[0], refs[1], refs[2], fromChannelName);
}

void readProgrammes(JsonStreamReader& in, EpgGuideBuilder& builder)
{
    if (in.peek() != JsonStreamReader::Type::object) return in.skip();
    in.beginObject();
    // Only the length is used: list 0 grows it to 1, and a later key giving 0 again falls below
    // that and is cleared.
    std::vector<bool> seen;
    std::string_view id;
    while (in.nextKey(id)) {
        const quint32 list = builder.listFor(id);
        if (list < seen.size()) {
            builder.clearList(list); // a repeated key: the later value counts
        } else {
            seen.resize(list + 1);
        }
        // Tested after the clearing, so a repeated key whose later value is not an array leaves
        // its list empty.
        if (in.peek() != JsonStreamReader::Type::array) {
            in.skip();
            continue;
        }
        in.beginArray();
        while (in.nextElement())
            readProgrammeRow(in, list, builder);
    }
}

} // namespace

EpgGuide readEpgGuideJson(JsonStreamReader& in)
{
    EpgGuideBuilder builder;
    in.beginObject();
    std::string_view key;
    while (in.nextKey(key)) {
        if (key == "c")
            readChannels(in, builder);
        else if (key == "p")
            readProgrammes(in, builder);
        else
            in.skip();
    }
    return builder.build(false);
}

EpgGuide EpgGuide::fromJson(const QByteArray& json)
{
    JsonMemorySource source(std::string_view(json.constData(), size_t(json.size())));
    // Only syntax errors are translated; an EpgFormatError, such as one for a time, passes through
    // unchanged.
    try {
        JsonStreamReader in(source);
        if (in.peek() != JsonStreamReader::Type::object)
            throw EpgFormatError(QStringLiteral("La guía guardada no es un objeto."));
        EpgGuide guide = readEpgGuideJson(in);
        in.finish();
        return guide;
    } catch (const JsonSyntaxError&) {
        failNotJson();
    }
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
        // Lists without programmes are left out, so the comma depends on whether a list was
        // written, not on the loop position.
        if (list.begin == list.end) continue;
        if (!firstList) out.raw(',');
        firstList = false;
        out.string(QStringView(list.id));
        out.raw(":[");
        for (quint32 i = list.begin; i < list.end; ++i) {
            const Record& r = m_records[i];
            if (i != list.begin) out.raw(',');
            out.raw('[');
            // Microseconds are rounded down to milliseconds: 1999 is written as 1 and reads back
            // as 1000.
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
            // Written only when the title reference carries its flag; the reader takes a missing
            // element as false.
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
