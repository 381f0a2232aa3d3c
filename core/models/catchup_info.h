#pragma once

#include <QString>

#include <optional>

// How an entry offers catch-up (replay of past programmes).
struct CatchupInfo {
    std::optional<QString> type;   // the catch-up mode
    std::optional<qint64> days;    // how many days back
    std::optional<QString> source; // URL template of the catch-up stream

    bool operator==(const CatchupInfo&) const = default;
};
