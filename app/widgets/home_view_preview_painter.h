#pragma once

#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// The miniatures of the two home views, painted for the loop value `t` (0 to 1 over the
// preview's 8-second loop). Each is its own texture, so a tick repaints nothing around it.
class HomeViewPreviewPainter : public QQuickPaintedItem {
    Q_OBJECT
    Q_PROPERTY(qreal t READ t WRITE setT NOTIFY tChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)

public:
    explicit HomeViewPreviewPainter(QQuickItem* parent = nullptr);

    qreal t() const { return t_; }
    void setT(qreal t);
    // Rounds the miniature's corners.
    qreal radius() const { return radius_; }
    void setRadius(qreal radius);

    void paint(QPainter* painter) final;

signals:
    void tChanged();
    void radiusChanged();

protected:
    // One frame over the whole area, opaque.
    virtual void paintFrame(QPainter& painter, double width, double height) = 0;

private:
    qreal t_ = 0.3;
    qreal radius_ = 0;
};

// Category list, channel list and preview side by side.
class ClassicPreviewPainter : public HomeViewPreviewPainter {
    Q_OBJECT
    QML_ELEMENT

public:
    using HomeViewPreviewPainter::HomeViewPreviewPainter;

protected:
    void paintFrame(QPainter& painter, double width, double height) override;
};

// Navigation rail, featured banner and two shelves of posters.
class EnhancedPreviewPainter : public HomeViewPreviewPainter {
    Q_OBJECT
    QML_ELEMENT

public:
    using HomeViewPreviewPainter::HomeViewPreviewPainter;

protected:
    void paintFrame(QPainter& painter, double width, double height) override;
};
