#include "download_record.h"

#include <QDir>
#include <QJsonArray>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

namespace {

template <typename Enum, size_t N> struct EnumNames {
    std::array<const char*, N> names;

    QString of(Enum value) const { return QString::fromLatin1(names[size_t(value)]); }
    std::optional<Enum> named(const QString& name) const
    {
        for (size_t i = 0; i < N; ++i)
            if (name == QLatin1String(names[i])) return Enum(i);
        return std::nullopt;
    }
};

constexpr EnumNames<DownloadStatus, 6> statusNames{
    {"queued", "downloading", "interrupted", "failed", "converting", "done"}};
constexpr EnumNames<DownloadFailure, 5> failureNames{
    {"http", "notVideo", "noSpace", "fileSystem", "network"}};
constexpr EnumNames<DownloadFormat, 2> formatNames{{"original", "mp4Compatible"}};
constexpr EnumNames<ConversionState, 9> conversionNames{{"notRequested", "unneeded", "copied",
                                                         "audioConverted", "converted", "failed", "noEncoder",
                                                         "engineMissing", "cancelled"}};

// Thrown inside fromJson for a value of the wrong type; never leaves it.
struct UnreadableRecord {};

QString requiredText(const QJsonObject& object, const char* key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isString()) throw UnreadableRecord{};
    return value.toString();
}

std::optional<QString> optionalText(const QJsonObject& object, const char* key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull()) return std::nullopt;
    if (!value.isString()) throw UnreadableRecord{};
    return value.toString();
}

// A number cut toward zero; one that no 64-bit integer holds is unreadable.
std::optional<qint64> optionalInteger(const QJsonObject& object, const char* key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull()) return std::nullopt;
    if (!value.isDouble()) throw UnreadableRecord{};
    const double whole = std::trunc(value.toDouble());
    if (!std::isfinite(whole) || whole < -9.2e18 || whole > 9.2e18) throw UnreadableRecord{};
    return qint64(whole);
}

QString textOf(const QJsonValue& value);

void appendJsonString(QString& out, const QString& text)
{
    out += u'"';
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '"':
            out += QLatin1String("\\\"");
            break;
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        case '\b':
            out += QLatin1String("\\b");
            break;
        case '\f':
            out += QLatin1String("\\f");
            break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += u'"';
}

void appendJson(QString& out, const QJsonValue& value);

void appendJsonObject(QString& out, const QJsonObject& object, const QList<QLatin1String>* order)
{
    out += u'{';
    bool first = true;
    const auto member = [&](const QString& key, const QJsonValue& value) {
        if (!first) out += u',';
        first = false;
        appendJsonString(out, key);
        out += u':';
        appendJson(out, value);
    };
    if (order) {
        for (const QLatin1String& key : *order) {
            const auto it = object.constFind(key);
            if (it != object.constEnd()) member(key, it.value());
        }
    } else {
        for (auto it = object.constBegin(); it != object.constEnd(); ++it)
            member(it.key(), it.value());
    }
    out += u'}';
}

void appendJson(QString& out, const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::String:
        appendJsonString(out, value.toString());
        break;
    case QJsonValue::Object:
        appendJsonObject(out, value.toObject(), nullptr);
        break;
    case QJsonValue::Array: {
        out += u'[';
        const QJsonArray array = value.toArray();
        for (qsizetype i = 0; i < array.size(); ++i) {
            if (i > 0) out += u',';
            appendJson(out, array.at(i));
        }
        out += u']';
        break;
    }
    default:
        out += textOf(value);
    }
}

// The text form of a JSON value, as a header value that is not text becomes.
QString textOf(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        const double number = value.toDouble();
        if (std::trunc(number) == number && std::abs(number) < 9.0e15) return QString::number(qint64(number));
        return QString::number(number, 'g', 17);
    }
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return QStringLiteral("null");
    default:
        break;
    }
    QString text;
    appendJson(text, value);
    return text;
}

const QList<QLatin1String>& storedKeyOrder()
{
    static const QList<QLatin1String> order{
        QLatin1String("id"),         QLatin1String("sourceId"),   QLatin1String("key"),
        QLatin1String("name"),       QLatin1String("url"),        QLatin1String("logo"),
        QLatin1String("group"),      QLatin1String("headers"),    QLatin1String("directory"),
        QLatin1String("fileName"),   QLatin1String("status"),     QLatin1String("bytesDone"),
        QLatin1String("bytesTotal"), QLatin1String("failure"),    QLatin1String("httpStatus"),
        QLatin1String("format"),     QLatin1String("conversion"), QLatin1String("conversionDetail"),
        QLatin1String("addedAt")};
    return order;
}

const QString storedTimeFormat = QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz");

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

QString DownloadRecord::idOf(const QString& sourceId, const QString& key)
{
    return sourceId + u'|' + key;
}

QJsonObject DownloadRecord::toJson() const
{
    QJsonObject json;
    json.insert(QLatin1String("id"), id);
    json.insert(QLatin1String("sourceId"), sourceId);
    json.insert(QLatin1String("key"), key);
    json.insert(QLatin1String("name"), item ? item->name() : QString());
    json.insert(QLatin1String("url"), item ? item->url() : QString());
    if (item) {
        if (const auto logo = item->logo()) json.insert(QLatin1String("logo"), *logo);
        if (const auto& group = item->group()) json.insert(QLatin1String("group"), *group);
        if (!item->headers().isEmpty()) {
            QJsonObject headers;
            for (auto it = item->headers().cbegin(); it != item->headers().cend(); ++it)
                headers.insert(it.key(), it.value());
            json.insert(QLatin1String("headers"), headers);
        }
    }
    json.insert(QLatin1String("directory"), directory);
    json.insert(QLatin1String("fileName"), fileName);
    json.insert(QLatin1String("status"), nameOf(status));
    json.insert(QLatin1String("bytesDone"), double(bytesDone));
    if (bytesTotal) json.insert(QLatin1String("bytesTotal"), double(*bytesTotal));
    if (failure) json.insert(QLatin1String("failure"), nameOf(*failure));
    if (httpStatus) json.insert(QLatin1String("httpStatus"), *httpStatus);
    if (format != DownloadFormat::original) json.insert(QLatin1String("format"), nameOf(format));
    if (conversion != ConversionState::notRequested)
        json.insert(QLatin1String("conversion"), nameOf(conversion));
    if (conversionDetail) json.insert(QLatin1String("conversionDetail"), *conversionDetail);
    json.insert(QLatin1String("addedAt"), addedAt.toLocalTime().toString(storedTimeFormat));
    return json;
}

std::optional<DownloadRecord> DownloadRecord::fromJson(const QJsonValue& value)
{
    if (!value.isObject()) return std::nullopt;
    const QJsonObject json = value.toObject();
    try {
        DownloadRecord record;
        record.id = requiredText(json, "id");
        record.sourceId = requiredText(json, "sourceId");
        record.key = requiredText(json, "key");
        ChannelFields fields;
        fields.name = requiredText(json, "name");
        fields.url = requiredText(json, "url");
        record.directory = requiredText(json, "directory");
        record.fileName = requiredText(json, "fileName");
        const QString status = requiredText(json, "status");
        fields.logo = optionalText(json, "logo");
        fields.group = optionalText(json, "group");
        record.conversionDetail = optionalText(json, "conversionDetail");
        const std::optional<QString> addedAt = optionalText(json, "addedAt");
        const std::optional<qint64> bytesDone = optionalInteger(json, "bytesDone");
        record.bytesTotal = optionalInteger(json, "bytesTotal");
        if (const auto httpStatus = optionalInteger(json, "httpStatus")) {
            if (*httpStatus < INT_MIN || *httpStatus > INT_MAX) return std::nullopt;
            record.httpStatus = int(*httpStatus);
        }
        const QJsonValue headers = json.value(QLatin1String("headers"));
        if (headers.isObject()) {
            const QJsonObject object = headers.toObject();
            for (auto it = object.constBegin(); it != object.constEnd(); ++it)
                fields.headers.insert(it.key(), textOf(it.value()));
        }

        const auto statusValue = downloadStatusNamed(status);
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

        if (!isPlainFileName(record.fileName) || !QDir::isAbsolutePath(record.directory)) return std::nullopt;

        if (addedAt) {
            QDateTime parsed = QDateTime::fromString(*addedAt, Qt::ISODateWithMs);
            if (parsed.isValid()) record.addedAt = parsed.toLocalTime();
        }
        record.item = Channel::create(fields);
        return record;
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<double> DownloadRecord::progress() const
{
    if (!bytesTotal || *bytesTotal <= 0) return std::nullopt;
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
    return filePath() + QLatin1String(".part");
}

QString DownloadRecord::conversionPath() const
{
    return filePath() + QLatin1String(".convirtiendo");
}

QString downloadRecordsText(const QList<QJsonObject>& records)
{
    QString text;
    text.reserve(records.size() * 400);
    text += u'[';
    for (qsizetype i = 0; i < records.size(); ++i) {
        if (i > 0) text += u',';
        appendJsonObject(text, records[i], &storedKeyOrder());
    }
    text += u']';
    return text;
}
