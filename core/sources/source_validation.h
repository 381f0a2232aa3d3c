#pragma once

#include "core/sources/source_error.h"

#include <QString>
#include <QUrl>

#include <optional>

// The rules for links the user types and the URIs derived from a panel's "get.php" export.
// None of them fails: they answer with an error, or with nothing where a rule does not hold.
class SourceValidation {
public:
    SourceValidation() = delete;

    // Trimmed; "http://" put in front when the text is not empty and holds no "://".
    static QString normalizeUrl(const QString& text);
    static std::optional<SourceError> urlError(const QString& text);
    // For names, user names and passwords.
    static std::optional<SourceError> requiredError(const QString& text);
    // The complete list ("m3u_plus") of a basic panel export link.
    static std::optional<QUrl> extendedM3uUri(const QUrl& uri);
    // The panel's own guide ("xmltv.php") of a panel export link.
    static std::optional<QUrl> panelGuideUri(const QUrl& uri);
};
