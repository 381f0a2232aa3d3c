#pragma once

#include <QString>
#include <QStringList>

// Every URL in a text becomes "[enlace: host]" ("[enlace]" when it has no host): user names,
// passwords, ports, paths and queries never reach a log line or the screen. Besides links with
// a scheme it knows IPv6 hosts, passwords with blanks or brackets in Qt's error texts, "//host"
// links and links without a scheme ("panel.tv:8080/get.php?...", "user:pass@host").
QString redactUrls(const QString& text);

// Every URL in a text becomes one space (used before a failure text is classified).
QString stripUrls(const QString& text);

// Every occurrence of each secret (a user name, a password) becomes "[oculto]", whatever the
// form it takes in a link: as typed, percent-encoded in any mixture, or with "+" for a blank.
// Only whole occurrences count (not inside a longer word), so "pass" leaves "password" alone.
QString redactSecrets(const QString& text, const QStringList& secrets);
