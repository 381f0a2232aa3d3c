/*
 * Paints the boxes of one guide row inside a single scene-graph item. The setters store an input,
 * signal it and request a repaint; the next frame's updatePaintNode turns the row's current blocks
 * into looks and hands them to one of two node builders. Normally that is one geometry node
 * holding a quad per box, with a material that gets each box's size, radius and colours per
 * vertex; on the software renderer it is a set of plain rectangles. The looks are worked out
 * afresh for each paint.
 */
#include "app/widgets/epg/epg_row_boxes.h"

#include <QQuickWindow>
#include <QSGGeometryNode>
#include <QSGRectangleNode>
#include <QSGRendererInterface>

#include <algorithm>
#include <cmath>

#include "app/theme/app_theme.h"
#include "app/widgets/epg/epg_box_material.h"

namespace {

// Each colour channel is scaled by alpha before rounding, as scene-graph blending expects: a
// half-transparent pure red becomes about 128, 0, 0, 128.
void epgBoxPremultiplied(unsigned char* out, const QColor& colour)
{
    const float alpha = colour.alphaF();
    out[0] = static_cast<unsigned char>(std::lround(colour.redF() * alpha * 255));
    out[1] = static_cast<unsigned char>(std::lround(colour.greenF() * alpha * 255));
    out[2] = static_cast<unsigned char>(std::lround(colour.blueF() * alpha * 255));
    out[3] = static_cast<unsigned char>(std::lround(alpha * 255));
}

// Two triangles per box that share the edge between corners 1 and 2; the second box gets 4, 5, 6
// and 6, 5, 7. The numbering must match the corner order in which epgBoxNode writes the vertices.
template <typename Index>
void epgBoxIndices(Index* indices, int boxes)
{
    for (int i = 0; i < boxes; ++i) {
        const Index corner = Index(i * 4);
        Index* out = indices + i * 6;
        out[0] = corner;
        out[1] = corner + 1;
        out[2] = corner + 2;
        out[3] = corner + 2;
        out[4] = corner + 1;
        out[5] = corner + 3;
    }
}

// Each box a quad a pixel wider than the box, so that its smoothed edge fits in.
QSGGeometryNode* epgBoxNode(QSGNode* old, const QList<EpgBoxLook>& looks)
{
    auto* node = static_cast<QSGGeometryNode*>(old);
    // There is no old node on the first paint. The ownership flags make the node delete its
    // material and geometry, also a geometry that a later setGeometry replaces.
    if (!node) {
        node = new QSGGeometryNode;
        node->setMaterial(new EpgBoxMaterial);
        node->setFlags(QSGNode::OwnsGeometry | QSGNode::OwnsMaterial);
    }
    const int boxes = int(looks.size());
    // A row holds at most a few hundred boxes (3 px each at the least, over two viewports);
    // 32-bit indices only past what 16 bits can reach.
    const bool wide = boxes * 4 > 0xffff;
    QSGGeometry* geometry = node->geometry();
    // The index type is fixed when a geometry is made, so crossing the 16-bit limit in either
    // direction needs a new one. It starts with no vertices, so the count check below then
    // allocates for whatever boxes there are.
    if (!geometry || (geometry->indexType() == QSGGeometry::UnsignedIntType) != wide) {
        geometry = new QSGGeometry(EpgBoxMaterial::attributes(), 0, 0,
                                   wide ? QSGGeometry::UnsignedIntType : QSGGeometry::UnsignedShortType);
        geometry->setDrawingMode(QSGGeometry::DrawTriangles);
        node->setGeometry(geometry);
    }
    // The indices depend only on the number of boxes, so moved or recoloured boxes rewrite
    // vertices alone.
    if (geometry->vertexCount() != boxes * 4) {
        geometry->allocate(boxes * 4, boxes * 6);
        if (wide)
            epgBoxIndices(geometry->indexDataAsUInt(), boxes);
        else
            epgBoxIndices(geometry->indexDataAsUShort(), boxes);
    }
    auto* vertices = static_cast<EpgBoxMaterial::Vertex*>(geometry->vertexData());
    for (int i = 0; i < boxes; ++i) {
        const EpgBoxLook& look = looks[i];
        const QRectF& r = look.rect;
        const float halfWidth = float(r.width() / 2);
        const float halfHeight = float(r.height() / 2);
        const float centreX = float(r.center().x());
        const float centreY = float(r.center().y());
        // A small box gets a smaller radius, so that its corners don't overlap: a box 8 px wide is
        // rounded by 4 px, not 6.
        const float radius = std::min({float(EpgRowBoxes::radius), halfWidth, halfHeight});
        EpgBoxMaterial::Vertex corner{};
        corner.halfWidth = halfWidth;
        corner.halfHeight = halfHeight;
        corner.radius = radius;
        corner.frameWidth = float(look.frameWidth);
        epgBoxPremultiplied(corner.fill, look.fill);
        epgBoxPremultiplied(corner.frame, look.frame);
        // Bit 0 of c picks right over left, bit 1 bottom over top. Local positions are measured
        // from the centre: a box 100 px wide spans -51 to 51, while its halfWidth stays 50.
        for (int c = 0; c < 4; ++c) {
            EpgBoxMaterial::Vertex& v = vertices[i * 4 + c];
            v = corner;
            v.localX = (c & 1 ? 1 : -1) * (halfWidth + 1);
            v.localY = (c & 2 ? 1 : -1) * (halfHeight + 1);
            v.x = centreX + v.localX;
            v.y = centreY + v.localY;
        }
    }
    // The vertices were written in place, which the renderer doesn't notice without this mark.
    node->markDirty(QSGNode::DirtyGeometry);
    return node;
}

// The software scene graph takes no materials of its own: plain rectangles, fill and frame.
QSGNode* epgPlainBoxNodes(QSGNode* old, const QList<EpgBoxLook>& looks, QQuickWindow* window)
{
    QSGNode* node = old ? old : new QSGNode;
    // The parts are made anew on each paint. removeChildNode only detaches a child, so it is
    // deleted here.
    while (QSGNode* child = node->firstChild()) {
        node->removeChildNode(child);
        delete child;
    }
    const auto add = [&](const QRectF& rect, const QColor& colour) {
        if (rect.isEmpty()) return;
        QSGRectangleNode* part = window->createRectangleNode();
        part->setRect(rect);
        part->setColor(colour);
        node->appendChildNode(part);
    };
    for (const EpgBoxLook& look : looks) {
        const QRectF& r = look.rect;
        // At most half the box, so the fill can shrink to nothing but not turn inside out. The
        // side strips below run between the top and bottom ones, because a translucent frame
        // colour would show stronger where strips overlapped.
        const qreal f = std::min({look.frameWidth, r.width() / 2, r.height() / 2});
        add(r.adjusted(f, f, -f, -f), look.fill);
        add({r.left(), r.top(), r.width(), f}, look.frame);
        add({r.left(), r.bottom() - f, r.width(), f}, look.frame);
        add({r.left(), r.top() + f, f, r.height() - 2 * f}, look.frame);
        add({r.right() - f, r.top() + f, f, r.height() - 2 * f}, look.frame);
    }
    return node;
}

} // namespace

EpgRowBoxes::EpgRowBoxes(QQuickItem* parent) : QQuickItem(parent)
{
    // Without this flag the scene graph doesn't call updatePaintNode.
    setFlag(ItemHasContents, true);
}

void EpgRowBoxes::setBlocks(EpgRowBlocks* blocks)
{
    if (blocks_ == blocks) return;
    // The QPointer reads as null once the model is destroyed, so there is nothing to disconnect
    // then.
    if (blocks_) disconnect(blocks_, nullptr, this, nullptr);
    blocks_ = blocks;
    if (blocks_) {
        // update only schedules a paint, so a burst of model signals within one frame costs a
        // single repaint.
        connect(blocks_, &QAbstractItemModel::dataChanged, this, &QQuickItem::update);
        connect(blocks_, &QAbstractItemModel::rowsInserted, this, &QQuickItem::update);
        connect(blocks_, &QAbstractItemModel::rowsRemoved, this, &QQuickItem::update);
        connect(blocks_, &QAbstractItemModel::rowsMoved, this, &QQuickItem::update);
        connect(blocks_, &QAbstractItemModel::modelReset, this, &QQuickItem::update);
        connect(blocks_, &QAbstractItemModel::layoutChanged, this, &QQuickItem::update);
    }
    emit blocksChanged();
    update();
}

void EpgRowBoxes::setHoveredIndex(int index)
{
    if (hoveredIndex_ == index) return;
    hoveredIndex_ = index;
    changed();
}

void EpgRowBoxes::setFocusShown(bool shown)
{
    if (focusShown_ == shown) return;
    focusShown_ = shown;
    changed();
}

void EpgRowBoxes::setFocusedStart(const QDateTime& start)
{
    if (focusedStart_ == start) return;
    focusedStart_ = start;
    // Every row hears where the focus went; only the row that shows it draws anew.
    emit looksChanged();
    if (focusShown_) update();
}

void EpgRowBoxes::setHighlight(const QColor& colour)
{
    if (highlight_ == colour) return;
    highlight_ = colour;
    changed();
}

void EpgRowBoxes::setInk(const QColor& colour)
{
    if (ink_ == colour) return;
    ink_ = colour;
    changed();
}

void EpgRowBoxes::setOutline(const QColor& colour)
{
    if (outline_ == colour) return;
    outline_ = colour;
    changed();
}

void EpgRowBoxes::changed()
{
    emit looksChanged();
    update();
}

QList<EpgBoxLook> EpgRowBoxes::looks() const
{
    QList<EpgBoxLook> looks;
    if (!blocks_) return looks;
    const QList<EpgRowBlocks::Block>& blocks = blocks_->blocks();
    const QList<int>& slotOf = blocks_->slotsOfBlocks();
    looks.reserve(blocks.size());
    // -1 means no focus to show. The focused block is found by its start time, not by its slot, so
    // the frame stays with the programme when slots are handed out anew.
    const qint64 focused = focusShown_ && focusedStart_.isValid() ? focusedStart_.toMSecsSinceEpoch() : -1;
    const qreal top = inset;
    const qreal height = std::max<qreal>(0, this->height() - 2 * inset);
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        const EpgRowBlocks::Block& block = blocks[i];
        if (block.placeWidth <= 0) continue;
        const bool isFocused = focused >= 0 && block.programme.start.millis() == focused;
        EpgBoxLook look;
        // A block placed at 100 with width 50 is drawn from 101 to 149 and its neighbour at 150
        // starts at 151, which leaves the 2-px gap. A place narrower than the gap gives width 0.
        look.rect = QRectF(block.placeX + halfGap, top, std::max<qreal>(0, block.placeWidth - 2 * halfGap), height);
        // Live is tested first, so a live block looks the same under the pointer. The hovered
        // index is a slot while i counts in time order, hence the look-up in slotOf.
        look.fill = block.live                  ? withOpacity(highlight_, 0.22)
                    : slotOf[i] == hoveredIndex_ ? withOpacity(ink_, 0.10)
                                                 : withOpacity(ink_, 0.05);
        look.frame = isFocused ? ink_ : block.live ? highlight_ : withOpacity(outline_, 0.8);
        look.frameWidth = isFocused ? 2 : 1;
        looks.append(look);
    }
    return looks;
}

QSGNode* EpgRowBoxes::updatePaintNode(QSGNode* old, UpdatePaintNodeData*)
{
    const QList<EpgBoxLook> boxes = looks();
    const QSGRendererInterface* renderer = window()->rendererInterface();
    // `old` is what the same branch returned last time. epgBoxNode casts it unchecked, so the
    // choice must stay the same between paints of one item.
    if (renderer && renderer->graphicsApi() == QSGRendererInterface::Software)
        return epgPlainBoxNodes(old, boxes, window());
    return epgBoxNode(old, boxes);
}
