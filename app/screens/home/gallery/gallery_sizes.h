#pragma once

#include <QFont>
#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// The gallery's size rules for QML: each call answers the C++ rule of the same name.
class GallerySizes : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE bool isPhone(qreal width, qreal height, bool mobile = false) const;
    Q_INVOKABLE bool phoneGrid(qreal width, qreal height, bool tv) const;
    // {cardWidth, imageHeight, textHeight}
    Q_INVOKABLE QVariantMap cardMetrics(bool large, bool mobile, bool poster, qreal width, qreal height,
                                        qreal textScale) const;
    Q_INVOKABLE qreal textHeight(bool phone, qreal textScale) const;
    Q_INVOKABLE qreal gridMaxExtent(bool poster, qreal width, qreal height) const;
    Q_INVOKABLE qreal heroHeight(qreal width, qreal height, qreal availableWidth) const;
    Q_INVOKABLE QString initial(const QString& title) const;
    // {columns, cellWidth, cellHeight, rowStride, columnStride}
    Q_INVOKABLE QVariantMap gridLayout(bool poster, qreal maxExtent, qreal textHeight, qreal extent) const;
    // The television grid over a width: {columns, cellWidth, cellHeight, cardWidth, cardHeight}
    Q_INVOKABLE QVariantMap tvGridLayout(qreal width) const;
    // The edges of a shelf or of the chip row; offsets count from the list's start.
    // {back, forward}
    Q_INVOKABLE QVariantMap shelfArrows(bool laidOut, qreal offset, qreal maxExtent) const;
    Q_INVOKABLE qreal shelfPageTarget(qreal offset, int direction, qreal viewport, qreal maxExtent) const;
    // {start, end}: which edges fade out.
    Q_INVOKABLE QVariantMap chipFades(bool laidOut, qreal offset, qreal maxExtent) const;
    Q_INVOKABLE bool showsGroupsChip(int entries) const;
    // Entries are {label, view}; the query is trimmed and matched without case.
    Q_INVOKABLE QVariantList groupMatches(const QVariantList& entries, const QString& query) const;
    Q_INVOKABLE qreal navigationLabelFontSize(const QStringList& labels, const QFont& base, qreal textScale,
                                              qreal width) const;
};
