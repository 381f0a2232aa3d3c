/*
 * Converts between lists of name and value fields and encoded query text, and puts such queries
 * into URIs. Building encodes each name and value separately, so a "&" or "=" inside them cannot
 * be taken for a separator. Parsing therefore splits first and decodes each part afterwards.
 */
#include "form_query.h"

#include "core/util/utf8_decoder.h"

#include <QHash>

QString formEncode(const QString& text)
{
    static const char hex[] = "0123456789ABCDEF";
    const QByteArray utf8 = text.toUtf8();
    QString out;
    out.reserve(utf8.size());
    for (const char ch : utf8) {
        // Made unsigned because a plain char can be negative, which would break the index into the
        // hex table. "é" is the bytes C3 A9 and becomes "%C3%A9".
        const auto b = static_cast<unsigned char>(ch);
        const bool unreserved = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') ||
                                b == '-' || b == '.' || b == '_' || b == '~';
        if (unreserved) {
            out += QLatin1Char(char(b));
        } else if (b == ' ') {
            out += QLatin1Char('+');
        } else {
            out += QLatin1Char('%');
            out += QLatin1Char(hex[b >> 4]);
            out += QLatin1Char(hex[b & 0xF]);
        }
    }
    return out;
}

QString buildFormQuery(const FormFields& fields)
{
    QString out;
    for (const FormField& f : fields) {
        // Every field writes at least its "=", so `out` is empty only before the first one.
        if (!out.isEmpty()) out += QLatin1Char('&');
        out += formEncode(f.name);
        out += QLatin1Char('=');
        out += formEncode(f.value);
    }
    return out;
}

static QString formDecode(QStringView encoded)
{
    QByteArray bytes = encoded.toUtf8();
    // Must come before the percent-decoding: "a%2Bb+c" gives "a+b c", while the other order would
    // turn the encoded plus into a blank too.
    bytes.replace('+', ' ');
    // Malformed escapes stay as written; malformed UTF-8 is replaced as everywhere else, and a
    // leading U+FEFF is part of the value.
    return decodeUtf8(QByteArray::fromPercentEncoding(bytes));
}

FormFields parseFormQuery(const QString& encodedQuery)
{
    FormFields fields;
    QHash<QString, qsizetype> index;
    for (QStringView piece : QStringView(encodedQuery).split(QLatin1Char('&'))) {
        if (piece.isEmpty()) continue;
        const qsizetype eq = piece.indexOf(QLatin1Char('='));
        if (eq == 0) continue;
        const QString name = formDecode(eq < 0 ? piece : piece.left(eq));
        const QString value = eq < 0 ? QString() : formDecode(piece.mid(eq + 1));
        // Names are compared decoded, so "a+b" and "a%20b" are one field. "a=1&b=2&a=3" gives a=3,
        // then b=2.
        const auto it = index.constFind(name);
        if (it != index.cend()) {
            fields[*it].value = value;
        } else {
            index.insert(name, fields.size());
            fields.append({name, value});
        }
    }
    return fields;
}

std::optional<QString> formValue(const FormFields& fields, const QString& name)
{
    for (const FormField& f : fields)
        if (f.name == name) return f.value;
    return std::nullopt;
}

QUrl withPathAndQuery(QUrl uri, const QString& encodedPath, const FormFields& query)
{
    // The path is already encoded. The default mode of setPath() would take its "%" literally and
    // encode it again as "%25".
    uri.setPath(encodedPath, QUrl::TolerantMode);
    return withQuery(std::move(uri), query);
}

QUrl withQuery(QUrl uri, const FormFields& query)
{
    // With no fields the built string is null, which removes the query along with its "?".
    uri.setQuery(buildFormQuery(query), QUrl::TolerantMode);
    return uri;
}
