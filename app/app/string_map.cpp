/*
 * Keeps string pairs in insertion order: values_ answers lookups, keys_ holds the order, and
 * insert() and remove() change both together so that a key is listed once. toJson() writes the
 * text by hand because QJsonObject would sort the keys. fromJson() does read through QJsonObject,
 * so a map read back starts in that sorted order.
 */
#include "string_map.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>

#include "core/util/io_error.h"

namespace {
void appendJsonString(QString& out, const QString& text)
{
    static const char hex[] = "0123456789abcdef";
    out += QLatin1Char('"');
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        switch (u) {
        case u'"':
            out += QLatin1String("\\\"");
            break;
        case u'\\':
            out += QLatin1String("\\\\");
            break;
        case u'\n':
            out += QLatin1String("\\n");
            break;
        case u'\r':
            out += QLatin1String("\\r");
            break;
        case u'\t':
            out += QLatin1String("\\t");
            break;
        case u'\b':
            out += QLatin1String("\\b");
            break;
        case u'\f':
            out += QLatin1String("\\f");
            break;
        default:
            if (u < 0x20) {
                out += QLatin1String("\\u00");
                out += QLatin1Char(hex[u >> 4]);
                out += QLatin1Char(hex[u & 0xF]);
            } else {
                out += c;
            }
        }
    }
    out += QLatin1Char('"');
}
} // namespace

std::optional<QString> StringMap::value(const QString& key) const
{
    const auto it = values_.constFind(key);
    if (it == values_.cend()) return std::nullopt;
    return *it;
}

void StringMap::insert(const QString& key, const QString& value)
{
    auto it = values_.find(key);
    // A known key keeps its place in the order; only its value changes.
    if (it != values_.end()) {
        *it = value;
        return;
    }
    values_.insert(key, value);
    keys_.append(key);
}

bool StringMap::remove(const QString& key)
{
    // An unknown key leaves both containers untouched. Removing one occurrence from keys_ is
    // enough, since insert() never lists a key twice.
    if (!values_.remove(key)) return false;
    keys_.removeOne(key);
    return true;
}

QByteArray StringMap::toJson() const
{
    QString out;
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
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(bytes);
    // Valid only after decode(), which replaces bad bytes and records the error instead of
    // stopping.
    if (decoder.hasError()) throw IoError(QStringLiteral("El texto no es UTF-8 válido"));
    const QByteArray utf8 = text.toUtf8();
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(utf8, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        // The reader only takes objects and arrays at the top; a lone value is valid JSON too,
        // just not an object.
        QJsonParseError wrappedError;
        // The text 5 becomes [5], one element, so it is valid JSON but no object. The text 1,2
        // becomes [1,2] and empty text becomes []; their sizes are not 1, so both are reported as
        // invalid.
        const QJsonDocument wrapped = QJsonDocument::fromJson('[' + utf8 + ']', &wrappedError);
        if (wrappedError.error == QJsonParseError::NoError && wrapped.array().size() == 1)
            return std::nullopt;
        throw IoError(QStringLiteral("JSON no válido: %1").arg(parseError.errorString()));
    }
    if (!document.isObject()) return std::nullopt;
    StringMap map;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        // Members that are not strings are skipped without an error: {"a":"x","b":1} yields only
        // a.
        if (it->isString()) map.insert(it.key(), it->toString());
    }
    return map;
}
