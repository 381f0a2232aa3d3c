#pragma once

#include <QString>

// One console line: "[Vexilo] " followed by the text. Texts that may hold links must go
// through redactUrls first.
void consoleLine(const QString& text);
