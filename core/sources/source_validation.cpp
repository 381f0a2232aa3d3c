/*
 * Checks link text typed by a user and derives two further addresses from a panel's export link.
 * Text passes through normalizeUrl before urlError judges it, so a caller that accepts the text
 * must normalize it too before use. The derivations take a parsed address, test its path, read its
 * query as form fields and build a new address, leaving the argument unchanged. Nothing is kept
 * between calls.
 */
#include "source_validation.h"

#include "core/models/text_rules.h"
#include "core/sources/form_query.h"

namespace {

QString encodedPath(const QUrl& uri)
{
    return uri.path(QUrl::FullyEncoded);
}

// The slash is part of the test: "/tv/GET.PHP" passes, "/forget.php" does not.
bool isPanelExport(const QUrl& uri)
{
    return encodedPath(uri).endsWith(QLatin1String("/get.php"), Qt::CaseInsensitive);
}

} // namespace

QString SourceValidation::normalizeUrl(const QString& text)
{
    const QString trimmed = trimText(text);
    if (!trimmed.isEmpty() && !trimmed.contains(QLatin1String("://")))
        return QStringLiteral("http://") + trimmed;
    return trimmed;
}

std::optional<SourceError> SourceValidation::urlError(const QString& text)
{
    const QString normalized = normalizeUrl(text);
    if (normalized.isEmpty()) return SourceError::empty;
    const QUrl uri(normalized);
    if (!uri.isValid()) return SourceError::invalidUrl;
    const QString scheme = asciiLowerCased(uri.scheme());
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return SourceError::unsupportedScheme;
    if (uri.host().isEmpty()) return SourceError::invalidUrl;
    return std::nullopt;
}

std::optional<SourceError> SourceValidation::requiredError(const QString& text)
{
    if (trimText(text).isEmpty()) return SourceError::empty;
    return std::nullopt;
}

std::optional<QUrl> SourceValidation::extendedM3uUri(const QUrl& uri)
{
    if (!isPanelExport(uri)) return std::nullopt;
    FormFields fields = parseFormQuery(uri.query(QUrl::FullyEncoded));
    if (!formValue(fields, QStringLiteral("username")) || !formValue(fields, QStringLiteral("password")))
        return std::nullopt;
    const std::optional<QString> type = formValue(fields, QStringLiteral("type"));
    // A missing type passes, but "m3u_plus" does not, so a link that already asks for the complete
    // list yields nothing.
    if (type && type->compare(QLatin1String("m3u"), Qt::CaseInsensitive) != 0) return std::nullopt;

    bool hasOutput = false;
    bool typeSet = false;
    // Fields are changed in place to keep their order and unknown parameters; an "output" that is
    // present keeps its value.
    for (FormField& f : fields) {
        if (f.name == QLatin1String("type")) {
            f.value = QStringLiteral("m3u_plus");
            typeSet = true;
        } else if (f.name == QLatin1String("output")) {
            hasOutput = true;
        }
    }
    if (!typeSet) fields.append({QStringLiteral("type"), QStringLiteral("m3u_plus")});
    if (!hasOutput) fields.append({QStringLiteral("output"), QStringLiteral("ts")});
    return withQuery(uri, fields);
}

std::optional<QUrl> SourceValidation::panelGuideUri(const QUrl& uri)
{
    if (!isPanelExport(uri)) return std::nullopt;
    const FormFields fields = parseFormQuery(uri.query(QUrl::FullyEncoded));
    const std::optional<QString> username = formValue(fields, QStringLiteral("username"));
    const std::optional<QString> password = formValue(fields, QStringLiteral("password"));
    // Stricter than extendedM3uUri, which accepts empty values as long as both fields are present.
    if (!username || username->isEmpty() || !password || password->isEmpty()) return std::nullopt;
    const QString path = encodedPath(uri);
    // Seven is the length of "get.php", so the slash stays: "/a/get.php" becomes "/a/xmltv.php".
    return withPathAndQuery(
        uri, path.left(path.size() - 7) + QStringLiteral("xmltv.php"),
        {{QStringLiteral("username"), *username}, {QStringLiteral("password"), *password}});
}
