/*
 * Turns download records into JSON text and back, and derives the names and paths that go with a
 * record. Writing goes through appendStoredText, which builds the text by hand;
 * downloadRecordsText joins many records into one array, and toJson parses that same text, so both
 * forms come from one writer. Reading goes through fromJson, which takes a record whole or gives
 * none, using small readers that throw on a wrong type. Both directions share the enum name
 * tables, so a name changed there no longer matches lists already stored. Times are kept as local
 * clock fields labelled UTC throughout.
 */
#include "download_record.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

#include "core/util/json_string.h"

namespace {

// Names sit in the order of the enumerators, because a value is used directly as the index:
// mp4Compatible is 1 and reads names[1]. A new enumerator needs its name at the same position and
// a larger N, or `of` reads the wrong entry or goes past the array.
template <typename Enum, size_t N> struct EnumNames {
    std::array<const char*, N> names;

    QString of(Enum value) const { return QString::fromLatin1(names[size_t(value)]); }
    std::optional<Enum> named(const QString& name) const
    {
        // Matching is exact, including case. The empty text that a missing JSON value turns into
        // matches no name, which fromJson relies on for its defaults.
        for (size_t i = 0; i < N; ++i)
            if (name == QLatin1String(names[i])) return Enum(i);
        return std::nullopt;
    }
};

constexpr EnumNames<DownloadStatus, 6> statusNames{
    {"queued", "downloading", "interrupted", "failed", "converting", "done"}};
constexpr EnumNames<DownloadFailure, 6> failureNames{
    {"http", "notVideo", "noSpace", "fileSystem", "network", "unconfirmedEnd"}};
constexpr EnumNames<DownloadFormat, 2> formatNames{{"original", "mp4Compatible"}};
constexpr EnumNames<ConversionState, 10> conversionNames{{"notRequested", "unneeded", "copied",
                                                          "audioConverted", "converted", "failed", "noEncoder",
                                                          "engineMissing", "cancelled", "stopped"}};

// Thrown inside fromJson for a value of the wrong type; never leaves it.
struct UnreadableRecord {};

// For members a record cannot do without: a missing one is Undefined, not a string, so it throws
// just like a wrong type.
QString recordText(const QJsonObject& object, const char* key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isString()) throw UnreadableRecord{};
    return value.toString();
}

std::optional<QString> recordOptionalText(const QJsonObject& object, const char* key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    // Missing and null both mean "no value"; only a present value of another type makes the record
    // unreadable.
    if (value.isUndefined() || value.isNull()) return std::nullopt;
    if (!value.isString()) throw UnreadableRecord{};
    return value.toString();
}

// A number cut toward zero; one that no 64-bit integer holds is unreadable.
std::optional<qint64> recordOptionalInteger(const QJsonObject& object, const char* key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull()) return std::nullopt;
    if (!value.isDouble()) throw UnreadableRecord{};
    const double whole = std::trunc(value.toDouble());
    // The bounds lie just inside the 64-bit limits of about 9.22e18, so the cast below stays
    // defined. Cutting comes first: -3.7 gives -3.
    if (!std::isfinite(whole) || whole < -9.2e18 || whole > 9.2e18) throw UnreadableRecord{};
    return qint64(whole);
}

QString headerTextOf(const QJsonValue& value);

// The text form of a JSON value, as a header value that is not text becomes.
QString headerTextOf(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        const double number = value.toDouble();
        // Below 9.0e15 a double holds every whole number exactly, so 3.0 becomes "3" with no
        // exponent or fraction. Other numbers get 17 digits, enough to read back the same double.
        if (std::trunc(number) == number && std::abs(number) < 9.0e15) return QString::number(qint64(number));
        return QString::number(number, 'g', 17);
    }
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return QStringLiteral("null");
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    }
    return {};
}

const QString storedTimeFormat = QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz");

// An ISO-8601 date and time as local wall-clock fields. Without a zone (as stored) it is read
// field by field; with one it is turned into local time first.
std::optional<QDateTime> wallClockOf(const QString& text)
{
    // The quick path for the stored form, which involves no time zone. 19 characters is the length
    // of "yyyy-MM-ddTHH:mm:ss", the shortest text it takes.
    if (text.size() >= 19 && text[10] == u'T') {
        const QDate date = QDate::fromString(text.left(10), Qt::ISODate);
        const QString clock = text.mid(11);
        // Only the part after the T is searched for a zone, since the date's own hyphens would
        // look like a negative offset.
        if (date.isValid() && !clock.contains(u'Z') && !clock.contains(u'+') && !clock.contains(u'-')) {
            // Twelve characters are "HH:mm:ss.zzz", so finer fractions are dropped:
            // "10:20:30.123456" is read as 10:20:30.123.
            const QTime time = QTime::fromString(clock.left(12), Qt::ISODateWithMs);
            if (time.isValid()) return QDateTime(date, time, Qt::UTC);
        }
    }
    const QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid()) return std::nullopt;
    const QDateTime local = parsed.toLocalTime();
    // Relabels the local fields as UTC without shifting them. On a machine two hours ahead of UTC,
    // "2024-05-01T10:00:00Z" becomes 12:00 local and is held as 12:00.
    return QDateTime(local.date(), local.time(), Qt::UTC);
}

} // namespace

QString nameOf(DownloadStatus status)
{
    return statusNames.of(status);
}
QString nameOf(DownloadFailure failure)
{
    return failureNames.of(failure);
}
QString nameOf(DownloadFormat format)
{
    return formatNames.of(format);
}
QString nameOf(ConversionState state)
{
    return conversionNames.of(state);
}
std::optional<DownloadStatus> downloadStatusNamed(const QString& name)
{
    return statusNames.named(name);
}
std::optional<DownloadFailure> downloadFailureNamed(const QString& name)
{
    return failureNames.named(name);
}
std::optional<DownloadFormat> downloadFormatNamed(const QString& name)
{
    return formatNames.named(name);
}
std::optional<ConversionState> conversionStateNamed(const QString& name)
{
    return conversionNames.named(name);
}

bool isPlainFileName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(u'/') && !name.contains(QChar(0));
}

QDateTime DownloadRecord::wallClockNow()
{
    const QDateTime now = QDateTime::currentDateTime();
    // The UTC label converts nothing: the fields are the local ones, so 15:00 on the wall stays
    // 15:00 here.
    return QDateTime(now.date(), now.time(), Qt::UTC);
}

QString DownloadRecord::idOf(const QString& sourceId, const QString& key)
{
    return sourceId + u'|' + key;
}

void DownloadRecord::appendStoredText(QString& out) const
{
    const auto member = [&out](const char* name) {
        // A comma is due unless the brace was just opened. This needs `out` to be non-empty, which
        // the opening brace added before the first member ensures, and it still works after the
        // nested headers object, which ends in a closing brace.
        if (out.back() != u'{') out += u',';
        out += u'"';
        out += QLatin1String(name);
        out += QLatin1String("\":");
    };
    const auto text = [&](const char* name, QStringView value) {
        member(name);
        appendJsonString(out, value);
    };
    const auto number = [&](const char* name, qint64 value) {
        member(name);
        out += QString::number(value);
    };
    out += u'{';
    text("id", id);
    text("sourceId", sourceId);
    text("key", key);
    // name and url are written even without an item, because fromJson refuses a record that lacks
    // either.
    text("name", item ? item->nameView() : QStringView());
    text("url", item ? item->url() : QString());
    if (item) {
        if (const auto logo = item->logo()) text("logo", *logo);
        if (const auto& group = item->group()) text("group", *group);
        if (!item->headers().isEmpty()) {
            member("headers");
            out += u'{';
            for (auto it = item->headers().cbegin(); it != item->headers().cend(); ++it) {
                if (it != item->headers().cbegin()) out += u',';
                appendJsonString(out, it.key());
                out += u':';
                appendJsonString(out, it.value());
            }
            out += u'}';
        }
    }
    text("directory", directory);
    text("fileName", fileName);
    text("status", nameOf(status));
    number("bytesDone", bytesDone);
    // From here on, absent values and defaults are left out; fromJson turns a missing format into
    // original and a missing conversion into notRequested, so the round trip holds.
    if (bytesTotal) number("bytesTotal", *bytesTotal);
    if (failure) text("failure", nameOf(*failure));
    if (httpStatus) number("httpStatus", *httpStatus);
    if (format != DownloadFormat::original) text("format", nameOf(format));
    if (conversion != ConversionState::notRequested) text("conversion", nameOf(conversion));
    if (conversionDetail) text("conversionDetail", *conversionDetail);
    // A time already labelled UTC is taken as wall-clock fields and written unchanged; any other
    // kind is first turned into local time and then relabelled.
    const QDateTime wallClock =
        addedAt.timeSpec() == Qt::UTC
            ? addedAt
            : QDateTime(addedAt.toLocalTime().date(), addedAt.toLocalTime().time(), Qt::UTC);
    text("addedAt", wallClock.toString(storedTimeFormat));
    out += u'}';
}

QJsonObject DownloadRecord::toJson() const
{
    QString text;
    appendStoredText(text);
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

std::optional<DownloadRecord> DownloadRecord::fromJson(const QJsonValue& value)
{
    if (!value.isObject()) return std::nullopt;
    const QJsonObject json = value.toObject();
    try {
        DownloadRecord record;
        record.id = recordText(json, "id");
        record.sourceId = recordText(json, "sourceId");
        record.key = recordText(json, "key");
        ChannelFields fields;
        fields.name = recordText(json, "name");
        fields.url = recordText(json, "url");
        record.directory = recordText(json, "directory");
        record.fileName = recordText(json, "fileName");
        const QString status = recordText(json, "status");
        fields.logo = recordOptionalText(json, "logo");
        fields.group = recordOptionalText(json, "group");
        record.conversionDetail = recordOptionalText(json, "conversionDetail");
        const std::optional<QString> addedAt = recordOptionalText(json, "addedAt");
        const std::optional<qint64> bytesDone = recordOptionalInteger(json, "bytesDone");
        record.bytesTotal = recordOptionalInteger(json, "bytesTotal");
        if (const auto httpStatus = recordOptionalInteger(json, "httpStatus")) {
            // Checked before the cast, as a 64-bit value outside int would be changed by
            // narrowing.
            if (*httpStatus < INT_MIN || *httpStatus > INT_MAX) return std::nullopt;
            record.httpStatus = int(*httpStatus);
        }
        const QJsonValue headers = json.value(QLatin1String("headers"));
        // Headers of any other type are ignored rather than making the record unreadable.
        if (headers.isObject()) {
            const QJsonObject object = headers.toObject();
            for (auto it = object.constBegin(); it != object.constEnd(); ++it)
                fields.headers.insert(it.key(), headerTextOf(it.value()));
        }

        const auto statusValue = downloadStatusNamed(status);
        // An unknown status or failure name rejects the record, while an unknown format or
        // conversion further down falls back to its default.
        if (!statusValue) return std::nullopt;
        record.status = *statusValue;
        const QJsonValue failure = json.value(QLatin1String("failure"));
        if (!failure.isUndefined() && !failure.isNull()) {
            const auto failureValue = downloadFailureNamed(failure.toString());
            if (!failure.isString() || !failureValue) return std::nullopt;
            record.failure = *failureValue;
        }
        record.format = downloadFormatNamed(json.value(QLatin1String("format")).toString())
                            .value_or(DownloadFormat::original);
        record.conversion = conversionStateNamed(json.value(QLatin1String("conversion")).toString())
                                .value_or(ConversionState::notRequested);
        record.bytesDone = bytesDone.value_or(0);

        // Paths for the file and its working files are built from these two members, so a record
        // that could lead outside its folder is refused here, before anyone holds it.
        if (!isPlainFileName(record.fileName) || !QDir::isAbsolutePath(record.directory)) return std::nullopt;

        // A missing or unparsable time does not cost the record: it gets the current time instead.
        // Only an addedAt that is neither text nor null is refused, by the reader above.
        const std::optional<QDateTime> parsed = addedAt ? wallClockOf(*addedAt) : std::nullopt;
        record.addedAt = parsed ? *parsed : wallClockNow();
        record.item = Channel::create(fields);
        return record;
    } catch (...) {
        // Catches UnreadableRecord from the readers and any other exception, which keeps the
        // promise that fromJson never throws.
        return std::nullopt;
    }
}

std::optional<double> DownloadRecord::progress() const
{
    // Also keeps a zero total out of the division below.
    if (!bytesTotal || *bytesTotal <= 0) return std::nullopt;
    // 50 of 200 bytes gives 0.25; a count beyond the announced total, such as 300 of 200, gives
    // 1.0.
    return std::clamp(double(bytesDone) / double(*bytesTotal), 0.0, 1.0);
}

bool DownloadRecord::isBusy() const
{
    return status == DownloadStatus::queued || status == DownloadStatus::downloading ||
           status == DownloadStatus::converting;
}

QString DownloadRecord::filePath() const
{
    return directory + u'/' + fileName;
}

QString DownloadRecord::partPath() const
{
    // The suffix follows the full name, so "film.mp4" has "film.mp4.part" beside it in the same
    // folder. Changing directory or fileName therefore changes this path and conversionPath too,
    // and files already on disk must be moved to match.
    return filePath() + QLatin1String(".part");
}

QString DownloadRecord::conversionPath() const
{
    return filePath() + QLatin1String(".convirtiendo");
}

QString downloadRecordsText(const QList<const DownloadRecord*>& records)
{
    QString text;
    // A rough guess of 512 characters per record to save reallocations; longer records simply make
    // the text grow.
    text.reserve(records.size() * 512);
    text += u'[';
    for (const DownloadRecord* record : records) {
        // Size 1 means only the opening bracket is there, so the first record gets no comma. An
        // empty list gives "[]".
        if (text.size() > 1) text += u',';
        // The pointers are used unchecked, so the list must not contain null.
        record->appendStoredText(text);
    }
    text += u']';
    return text;
}
