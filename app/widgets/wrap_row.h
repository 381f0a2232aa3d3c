#pragma once

#include <QList>
#include <QPointF>
#include <QQuickItem>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

struct WrapPlacement {
    QList<QPointF> positions; // top-left of each item, in the given order
    QSizeF size;              // the space the runs take
};

// Places items in reading order, wrapping to a new run when the next one does not fit; each run
// sits at the end edge (the left one when mirrored for right-to-left reading) and its items are
// centred vertically in it.
WrapPlacement layoutWrapRow(const QList<QSizeF>& sizes, qreal width, qreal spacing, qreal runSpacing,
                            bool mirrored);

// A row of visible children laid out by layoutWrapRow: the action row of dialogs.
class WrapRow : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal spacing READ spacing WRITE setSpacing NOTIFY spacingChanged)
    Q_PROPERTY(qreal runSpacing READ runSpacing WRITE setRunSpacing NOTIFY runSpacingChanged)
    Q_PROPERTY(bool mirrored READ mirrored WRITE setMirrored NOTIFY mirroredChanged)

public:
    explicit WrapRow(QQuickItem* parent = nullptr);

    qreal spacing() const { return m_spacing; }
    void setSpacing(qreal spacing);
    qreal runSpacing() const { return m_runSpacing; }
    void setRunSpacing(qreal runSpacing);
    bool mirrored() const { return m_mirrored; }
    void setMirrored(bool mirrored);

signals:
    void spacingChanged();
    void runSpacingChanged();
    void mirroredChanged();

protected:
    void updatePolish() override;
    void itemChange(ItemChange change, const ItemChangeData& data) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    qreal m_spacing = 0;
    qreal m_runSpacing = 0;
    bool m_mirrored = false;
};
