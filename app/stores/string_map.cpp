#include "string_map.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>

#include "core/util/io_error.h"
#include "core/util/json_string.h"

std::optional<QString> StringMap::value(const QString& key) const
{
    const auto it = values_.constFind(key);
    if (it == values_.cend()) return std::nullopt;
    return *it;
}

void StringMap::insert(const QString& key, const QString& value)
{
    auto it = values_.find(key);
    if (it != values_.end()) {
        *it = value;
        return;
    }
    values_.insert(key, value);
    keys_.append(key);
}

bool StringMap::remove(const QString& key)
{
    if (!values_.remove(key)) return false;
    keys_.removeOne(key);
    return true;
}

QByteArray StringMap::toJson() const
{
    QString out;
    qsizetype estimate = 2;
    for (const QString& key : keys_)
        estimate += key.size() + values_.value(key).size() + 6;
    out.reserve(estimate);
    out += QLatin1Char('{');
    for (qsizetype i = 0; i < keys_.size(); ++i) {
        if (i > 0) out += QLatin1Char(',');
        appendJsonString(out, keys_[i]);
        out += QLatin1Char(':');
        appendJsonString(out, values_.value(keys_[i]));
    }
    out += QLatin1Char('}');
    return out.toUtf8();
}

std::optional<StringMap> StringMap::fromJson(const QByteArray& bytes)
{
    // Decoded only to check the text; the JSON reader takes the bytes themselves.
    QStringDecoder decoder(QStringDecoder::Utf8);
    [[maybe_unused]] const QString decoded = decoder(bytes);
    if (decoder.hasError()) throw IoError(QStringLiteral("El texto no es UTF-8 válido"));
    const QByteArray bom = QByteArrayLiteral("\xEF\xBB\xBF");
    QByteArray utf8 = bytes.startsWith(bom) ? bytes.mid(bom.size()) : bytes;
    // Any other byte order mark lies inside a string (outside one the JSON is broken either
    // way): escaped, the reader keeps it.
    if (utf8.contains(bom)) utf8.replace(bom, QByteArrayLiteral("\\ufeff"));
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(utf8, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        // The reader only takes objects and arrays at the top; a lone value is valid JSON too,
        // just not an object.
        QJsonParseError wrappedError;
        const QJsonDocument wrapped = QJsonDocument::fromJson('[' + utf8 + ']', &wrappedError);
        if (wrappedError.error == QJsonParseError::NoError && wrapped.array().size() == 1)
            return std::nullopt;
        throw IoError(QStringLiteral("JSON no válido: %1").arg(parseError.errorString()));
    }
    if (!document.isObject()) return std::nullopt;
    StringMap map;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it->isString()) map.insert(it.key(), it->toString());
    }
    return map;
}
