#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// The thin line drawings of the caption buttons, in a 10 × 10 area with a one-pixel stroke.
class CaptionGlyph : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    // "minimize", "maximize", "restore" or "close".
    Q_PROPERTY(QString glyph READ glyphName WRITE setGlyphName NOTIFY glyphChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)

public:
    enum class Glyph { minimize, maximize, restore, close };

    explicit CaptionGlyph(QQuickItem* parent = nullptr);

    Glyph glyph() const { return m_glyph; }
    void setGlyph(Glyph glyph);
    QString glyphName() const;
    void setGlyphName(const QString& name);
    QColor color() const { return m_color; }
    void setColor(const QColor& color);

    void paint(QPainter* painter) override;

signals:
    void glyphChanged();
    void colorChanged();

private:
    Glyph m_glyph = Glyph::minimize;
    QColor m_color = Qt::white;
};
