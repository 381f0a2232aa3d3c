#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QRectF>

// The two animated miniatures of the home views, as geometry of an area W wide and H high at the
// loop value t (0 to 1 over 8 seconds). The painters draw exactly this; tests read it.

// The miniatures' palette, in order.
QColor homePreviewPalette(int index);

struct ClassicPreviewFrame {
    QRectF topBar;
    QRectF brand;
    QRectF title;
    QList<QRectF> tabs;         // the first is the selected tab
    QList<QRectF> categoryBars; // eight text bars of the sidebar
    int category = 0;           // the highlighted category
    QRectF categoryBox;
    QRectF list;
    QList<QRectF> rows; // eight channel rows
    int row = 0;        // the highlighted row
    QList<QRectF> logos;
    QList<QRectF> names;
    QList<QRectF> details;
    QRectF preview;
    QColor previewStart; // the gradient's first colour, top left
    QPointF play[3];
    QRectF progressTrack;
    QRectF progressFill;
    double progress = 0; // fraction of the bar filled
    QList<QRectF> infoLabels;
    QList<QRectF> infoValues;
};

struct EnhancedPreviewFrame {
    QRectF rail;
    QList<QRectF> railIcons; // the first is the selected destination
    QRectF banner;
    QColor bannerStart; // the gradient's first colour, top right
    QRectF bannerTitle;
    QRectF bannerSubtitle;
    QRectF bannerButton;
    QRectF shelfClip;          // the strip the shelves are drawn in
    QList<QRectF> shelfTitles; // upper, lower
    QList<QRectF> upperCards;
    QList<QRectF> lowerCards;
    double pitch = 0;      // the distance from one card to the next
    double lowerShift = 0; // how far left the lower shelf stands
    int focused = 0;       // the upper shelf's card with the ring
    QRectF focusRing;
};

ClassicPreviewFrame classicPreviewFrame(double width, double height, double t);
EnhancedPreviewFrame enhancedPreviewFrame(double width, double height, double t);
