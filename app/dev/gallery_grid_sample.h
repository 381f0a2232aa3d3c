#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "app/screens/home/gallery_grid_proxy.h"

// A category grid's search and sort over made-up items for the developer gallery page: 1200
// numbered live channels ("live") or 1100 movies with ratings and added dates ("movies"), no
// pictures, so that a search of one letter hits the cap.
class GalleryGridSample : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString kind READ kind WRITE setKind NOTIFY kindChanged)
    Q_PROPERTY(GalleryGridProxy* proxy READ proxy CONSTANT)

public:
    explicit GalleryGridSample(QObject* parent = nullptr);

    QString kind() const { return kind_; }
    void setKind(const QString& kind);
    GalleryGridProxy* proxy() const { return proxy_; }

signals:
    void kindChanged();

private:
    QString kind_;
    GalleryGridProxy* proxy_ = nullptr;
};
