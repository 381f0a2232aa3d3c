#pragma once

#include <QString>

// A byte count for people: "1023 B", "1.5 KB", "100 KB", "5120 TB". One decimal below 100 in
// every unit above bytes, "." as the separator in every language, nothing above terabytes.
QString formatBytes(qint64 bytes);
