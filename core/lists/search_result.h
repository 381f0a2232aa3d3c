#pragma once

#include <QList>

// At most this many results come back from one search; typing narrows the rest down.
inline constexpr qsizetype searchResultCap = 960;

template <typename T> struct SearchResult {
    QList<T> items;      // at most searchResultCap
    bool capped = false; // more items matched than were returned
};
