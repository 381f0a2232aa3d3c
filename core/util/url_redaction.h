#pragma once

#include <QString>

// Every URL in a text becomes "[enlace: host]" ("[enlace]" when it has no host): user names,
// passwords, ports, paths and queries never reach a log line or the screen.
QString redactUrls(const QString& text);

// Every URL in a text becomes one space (used before a failure text is classified).
QString stripUrls(const QString& text);
