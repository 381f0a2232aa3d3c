#pragma once

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// VideoLayout.of for the video views: VideoLayouts.of("wide", width, height) gives
// {width, height, scaling} of the box to centre in the area and how the picture fits it.
class VideoLayouts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static VideoLayouts* create(QQmlEngine* qmlEngine, QJSEngine* jsEngine);

    // An area that is not a finite size keeps whatever space it gets, with "contain".
    Q_INVOKABLE QVariantMap of(const QString& fit, qreal width, qreal height) const;

private:
    using QObject::QObject;
};
