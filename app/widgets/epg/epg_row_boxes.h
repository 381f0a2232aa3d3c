#pragma once

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QQuickItem>
#include <QRectF>
#include <QtQml/qqmlregistration.h>

#include "app/widgets/epg/epg_row_blocks.h"

// How one programme box is drawn on its row's track.
struct EpgBoxLook {
    QRectF rect;
    QColor fill;
    QColor frame;
    qreal frameWidth = 1;
    bool operator==(const EpgBoxLook&) const = default;
};

// The boxes of a guide row's programme blocks, all in one scene-graph node: rounded, with a
// 2-px gap between neighbours, highlighted when live, tinted under the pointer, framed when they
// have the keyboard focus. The texts of the blocks are items of their own, drawn over it.
class EpgRowBoxes : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(EpgRowBlocks* blocks READ blocks WRITE setBlocks NOTIFY blocksChanged)
    // The slot of the block under the pointer, or -1.
    Q_PROPERTY(int hoveredIndex READ hoveredIndex WRITE setHoveredIndex NOTIFY looksChanged)
    // Whether the keyboard focus is on one of this row's blocks, and on the one starting when.
    Q_PROPERTY(bool focusShown READ focusShown WRITE setFocusShown NOTIFY looksChanged)
    Q_PROPERTY(QDateTime focusedStart READ focusedStart WRITE setFocusedStart NOTIFY looksChanged)
    Q_PROPERTY(QColor highlight READ highlight WRITE setHighlight NOTIFY looksChanged)
    // The colour of texts, which tints the plain boxes and frames the focused one.
    Q_PROPERTY(QColor ink READ ink WRITE setInk NOTIFY looksChanged)
    Q_PROPERTY(QColor outline READ outline WRITE setOutline NOTIFY looksChanged)

public:
    static constexpr qreal radius = 6;
    // Boxes stand this far inside the row's top and bottom, and half the gap inside their place.
    static constexpr qreal inset = 5;
    static constexpr qreal halfGap = 1;

    explicit EpgRowBoxes(QQuickItem* parent = nullptr);

    EpgRowBlocks* blocks() const { return blocks_; }
    void setBlocks(EpgRowBlocks* blocks);
    int hoveredIndex() const { return hoveredIndex_; }
    void setHoveredIndex(int index);
    bool focusShown() const { return focusShown_; }
    void setFocusShown(bool shown);
    QDateTime focusedStart() const { return focusedStart_; }
    void setFocusedStart(const QDateTime& start);
    QColor highlight() const { return highlight_; }
    void setHighlight(const QColor& colour);
    QColor ink() const { return ink_; }
    void setInk(const QColor& colour);
    QColor outline() const { return outline_; }
    void setOutline(const QColor& colour);

    // The boxes as they are drawn, in the blocks' order; blocks with no place have none.
    QList<EpgBoxLook> looks() const;

signals:
    void blocksChanged();
    void looksChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;

private:
    void changed();

    QPointer<EpgRowBlocks> blocks_;
    int hoveredIndex_ = -1;
    bool focusShown_ = false;
    QDateTime focusedStart_;
    QColor highlight_;
    QColor ink_;
    QColor outline_;
};
