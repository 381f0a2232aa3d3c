#pragma once

#include <QList>
#include <QString>

// A category as the home screens show it: the text on screen and its items (entries or series).
template <typename T> struct LibraryCategory {
    QString label;
    QList<T> items;
};
