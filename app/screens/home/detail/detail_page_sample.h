#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

#include "app/screens/home/detail/detail_page_model.h"

class MediaInfoController;
class PersonPhotos;
class SeriesDetailLoader;

// A detail page over made-up titles for the developer gallery page: "movie" (details, cast, a
// movie in progress, similar titles), "series" (three seasons, episode details, one episode in
// progress) or "plain" (a series with no details at all). Nothing plays.
class DetailPageSample : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString kind READ kind WRITE setKind NOTIFY changed)
    Q_PROPERTY(DetailPageModel* model READ model CONSTANT)

public:
    explicit DetailPageSample(QObject* parent = nullptr);
    ~DetailPageSample() override;

    const QString& kind() const { return kind_; }
    void setKind(const QString& kind);
    DetailPageModel* model() const { return model_; }

signals:
    void changed();

private:
    QString kind_;
    std::unique_ptr<MediaInfoController> media_;
    std::unique_ptr<SeriesDetailLoader> series_;
    std::unique_ptr<PersonPhotos> photos_;
    DetailPageModel* model_ = nullptr;
};
