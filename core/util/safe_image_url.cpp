/*
 * Both overloads end in one check: the text is trimmed, parsed and tested, and a missing address
 * gives nothing.
 */
#include "core/util/safe_image_url.h"

#include "core/util/ascii_case.h"

#include <QUrl>

std::optional<QString> safeImageUrl(QStringView address)
{
    const QString trimmed = address.trimmed().toString();
    if (trimmed.isEmpty()) return std::nullopt;
    const QUrl url(trimmed);
    if (!url.isValid() || url.isRelative() || url.host().isEmpty()) return std::nullopt;
    const QString scheme = asciiLowerCased(url.scheme());
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return std::nullopt;
    // The caller gets the trimmed text as it was written, not QUrl's own rendering of it.
    return trimmed;
}

std::optional<QString> safeImageUrl(const std::optional<QString>& address)
{
    if (!address) return std::nullopt;
    return safeImageUrl(QStringView(*address));
}
