#pragma once

#include <QString>

// Source ids, file names and cache keys: every character outside A-Z, a-z, 0-9, "_", "." and
// "-" becomes "_".
QString safeName(const QString& text);
