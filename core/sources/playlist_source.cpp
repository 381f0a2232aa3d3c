/*
 * Turns playlist sources into JSON and back. toJson() writes the common members, then those the
 * subclass gives through extraMembers(), while fromJson() picks the subclass by the "type" member
 * and checks each value it reads. A record with an unknown type, a missing required member or a
 * value of the wrong kind raises SourceFormatException, so no half-read source is returned.
 */
#include "playlist_source.h"

#include "core/sources/m3u_url_source.h"
#include "core/sources/xtream_source.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

QByteArray encodeValue(const QJsonValue& value)
{
    // QJsonDocument only writes arrays and objects: write a one-element array and unwrap it.
    const QByteArray text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // Drops the brackets: ["a"] becomes "a", quotes and escapes included.
    return text.mid(1, text.size() - 2);
}

QString textForm(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return QStringLiteral("null");
    default:
        return QString::fromUtf8(encodeValue(value));
    }
}

QString requiredText(const QJsonObject& record, const QString& key)
{
    // A missing key gives an undefined value, which is not a string and so raises as well. An
    // empty string is accepted.
    const QJsonValue value = record.value(key);
    if (!value.isString())
        throw SourceFormatException(QStringLiteral("Valor no válido en la fuente: ") + key);
    return value.toString();
}

// null counts as absent.
template <typename T, typename Read>
std::optional<T> optionalValue(const QJsonObject& record, const QString& key, bool (QJsonValue::*is)() const,
                               Read read)
{
    const QJsonValue value = record.value(key);
    if (value.isUndefined() || value.isNull()) return std::nullopt;
    // The kind is checked before reading because toBool() and toString() quietly give a default
    // for another kind: the text "true" for a flag would otherwise be read as false.
    if (!(value.*is)()) throw SourceFormatException(QStringLiteral("Valor no válido en la fuente: ") + key);
    return read(value);
}

} // namespace

// The message is kept as UTF-8, so what() has to be read back as UTF-8 for the accents to survive.
SourceFormatException::SourceFormatException(const QString& message)
    : std::runtime_error(message.toStdString())
{
}

QByteArray PlaylistSource::toJson() const
{
    Members members{
        {QStringLiteral("type"), type()}, {QStringLiteral("id"), m_id}, {QStringLiteral("name"), m_name}};
    members += extraMembers();
    // Written by hand to keep the members in this order, since QJsonObject sorts its keys. The
    // order is therefore lost in toJsonObject().
    QByteArray out = "{";
    for (const auto& [key, value] : members) {
        if (out.size() > 1) out += ',';
        out += encodeValue(key);
        out += ':';
        out += encodeValue(value);
    }
    out += '}';
    return out;
}

QJsonObject PlaylistSource::toJsonObject() const
{
    return QJsonDocument::fromJson(toJson()).object();
}

PlaylistSourcePtr PlaylistSource::fromJson(const QJsonObject& record)
{
    const QJsonValue type = record.value(QLatin1String("type"));
    const bool isM3u = type.isString() && type.toString() == QLatin1String("m3u");
    const bool isXtream = type.isString() && type.toString() == QLatin1String("xtream");
    // Checked first, so a record of an unknown type is reported as such whatever else is wrong
    // with it. The comparison is case-sensitive.
    if (!isM3u && !isXtream)
        throw SourceFormatException(QStringLiteral("Tipo de fuente desconocido: ") + textForm(type));

    QString id = requiredText(record, QStringLiteral("id"));
    QString name = requiredText(record, QStringLiteral("name"));
    if (isXtream) {
        return std::make_shared<const XtreamSource>(std::move(id), std::move(name),
                                                    requiredText(record, QStringLiteral("serverUrl")),
                                                    requiredText(record, QStringLiteral("username")),
                                                    requiredText(record, QStringLiteral("password")));
    }
    QString url = requiredText(record, QStringLiteral("url"));
    auto readText = [](const QJsonValue& v) { return v.toString(); };
    auto readFlag = [](const QJsonValue& v) { return v.toBool(); };
    std::optional<QString> epgUrl =
        optionalValue<QString>(record, QStringLiteral("epgUrl"), &QJsonValue::isString, readText);
    const bool keepBasicList =
        optionalValue<bool>(record, QStringLiteral("keepBasicList"), &QJsonValue::isBool, readFlag)
            .value_or(false);
    // Stays optional, unlike keepBasicList: an absent answer keeps the panel offer open, while
    // false closes it.
    const std::optional<bool> panelGuide =
        optionalValue<bool>(record, QStringLiteral("panelGuide"), &QJsonValue::isBool, readFlag);
    return std::make_shared<const M3uUrlSource>(std::move(id), std::move(name), std::move(url),
                                                std::move(epgUrl), keepBasicList, panelGuide);
}

QByteArray encodeSourceList(const QList<PlaylistSourcePtr>& sources)
{
    QByteArray out = "[";
    for (const PlaylistSourcePtr& source : sources) {
        // Each source writes at least its braces, so a size above 1 means an element is already
        // there. An empty list gives "[]". The pointers must not be null.
        if (out.size() > 1) out += ',';
        out += source->toJson();
    }
    out += ']';
    return out;
}
