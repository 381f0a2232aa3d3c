#pragma once

#include <QImage>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

#include <memory>

class MpvPlaybackEngine;
class MpvVideoOutput;

// An engine's picture through libmpv's software renderer, for scene graphs without OpenGL
// (the software backend, the offscreen platform). Same properties as MpvVideoItem.
class MpvSoftwareVideoItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* engine READ engine WRITE setEngine NOTIFY engineChanged)
    Q_PROPERTY(QString scaling READ scaling WRITE setScaling NOTIFY scalingChanged)

public:
    explicit MpvSoftwareVideoItem(QQuickItem* parent = nullptr);
    ~MpvSoftwareVideoItem() override;

    QObject* engine() const;
    void setEngine(QObject* engine);
    QString scaling() const { return scaling_; }
    void setScaling(const QString& scaling);

    void paint(QPainter* painter) override;

signals:
    void engineChanged();
    void scalingChanged();

private:
    void attach();

    QPointer<MpvPlaybackEngine> engine_;
    std::shared_ptr<MpvVideoOutput> output_;
    QString scaling_ = QStringLiteral("contain");
    QImage frame_;
};
