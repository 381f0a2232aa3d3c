#pragma once

#include <QString>
#include <QStringView>

// Appends the text as a JSON string literal: quotes, backslashes and control characters
// escaped, and U+FEFF too (Qt's JSON reader drops it raw at the start of a string).
void appendJsonString(QString& out, QStringView text);
