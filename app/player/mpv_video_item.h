#pragma once

#include <QPointer>
#include <QQuickFramebufferObject>
#include <QtQml/qqmlregistration.h>

#include <memory>

class MpvPlaybackEngine;
class MpvVideoOutput;

// An engine's picture through libmpv's OpenGL render API, drawn into a framebuffer object of
// the item's size. `scaling` ("contain", "cover" or "fill") is how the picture fits the item;
// everything around it is black.
class MpvVideoItem : public QQuickFramebufferObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* engine READ engine WRITE setEngine NOTIFY engineChanged)
    Q_PROPERTY(QString scaling READ scaling WRITE setScaling NOTIFY scalingChanged)

public:
    explicit MpvVideoItem(QQuickItem* parent = nullptr);
    ~MpvVideoItem() override;

    QObject* engine() const;
    void setEngine(QObject* engine);
    QString scaling() const { return scaling_; }
    void setScaling(const QString& scaling);

    Renderer* createRenderer() const override;
    // Read by the renderer while the UI thread waits for the scene graph's sync.
    std::shared_ptr<MpvVideoOutput> output() const { return output_; }

signals:
    void engineChanged();
    void scalingChanged();

private:
    void attach();

    QPointer<MpvPlaybackEngine> engine_;
    std::shared_ptr<MpvVideoOutput> output_;
    QString scaling_ = QStringLiteral("contain");
};
