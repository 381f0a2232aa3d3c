#pragma once

#include <QList>
#include <QPointer>
#include <QQuickItem>
#include <QString>

// Where a control stood when OK opened something from it: the control, and the rows of the
// lists around it by their keys, so that the same control can be found again once a page that
// replaced its own (a title page over the home) has gone and its list was made anew.
struct TvReturnPoint {
    struct Row {
        QString view;
        int index = -1;
    };
    QPointer<QQuickItem> item;
    QList<Row> rows; // outermost first
    QString name;

    static TvReturnPoint of(QQuickItem* item);
    // Whether the control itself is still on screen.
    bool shown() const;
    // The control made anew under `root`, its lists scrolled to it; null when it is not there.
    QQuickItem* find(QQuickItem* root) const;
};
