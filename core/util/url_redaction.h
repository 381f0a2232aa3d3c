#pragma once

#include <QString>
#include <QStringList>

// Every URL in a text becomes "[enlace: host]" ("[enlace]" when it has no host): user names,
// passwords, ports, paths and queries never reach a log line or the screen. Besides links with
// a scheme it knows IPv6 hosts, passwords with blanks or brackets in Qt's error texts, "//host"
// links and links without a scheme ("panel.tv:8080/get.php?...", "panel.tv:8080?...",
// "user:pass@host", a bare "?username=…&password=…"). A link with a query runs to the end of its
// line (or to the next link), so a password's tail after a blank or a bracket goes with it.
// Linear in the text's length.
QString redactUrls(const QString& text);

// Every URL in a text becomes one space (used before a failure text is classified). Links end
// with their word here, so what follows one stays to be classified.
QString stripUrls(const QString& text);

// Every occurrence of each secret (a user name, a password) becomes "[oculto]", whatever the
// form it takes in a link: as typed, percent-encoded in any mixture, or with "+" for a blank.
// Only whole occurrences count (not inside a longer word), so "pass" leaves "password" alone.
// Lone surrogates (in the text or a secret) come back as U+FFFD.
QString redactSecrets(const QString& text, const QStringList& secrets);
