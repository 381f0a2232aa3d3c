#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

#include "app/media_info/shared_answer.h"

class QNetworkAccessManager;

struct PersonPhotoSettings {
    // "https://" and the encyclopedia's summary service host; empty: no photos are looked up.
    QUrl service;
    // The maker's web site named in the user agent; empty: none.
    QUrl site;
    std::chrono::milliseconds timeout{10000};
    qint64 maxBody = qint64(256) << 10;

    // The build's settings.
    static PersonPhotoSettings ofBuild();
};

// Photos of cast members for the detail pages from an online encyclopedia's page summaries:
// one request per lower-cased name, its answer (a photo's https address, or nothing) shared by
// every caller and kept for the object's life, misses included. Only the name travels. Virtual
// so tests can stand in for it.
class PersonPhotos : public QObject {
    Q_OBJECT
public:
    explicit PersonPhotos(PersonPhotoSettings settings = {}, QObject* parent = nullptr);
    ~PersonPhotos() override;

    virtual QCoro::Task<std::optional<QString>> photoOf(QString name);

    const PersonPhotoSettings& settings() const { return settings_; }
    // The summary page asked for a name: trimmed, blanks as "_", percent-encoded.
    static QByteArray summaryPath(const QString& name);
    // The photo a summary reply gives: a person's page with an https thumbnail. Blocks: for
    // worker threads.
    static std::optional<QString> photoOfSummary(QByteArray body);

private:
    using Answer = SharedAnswer<QString>;
    QCoro::Task<void> fetch(QString name, std::shared_ptr<Answer> answer);

    PersonPhotoSettings settings_;
    std::unique_ptr<QNetworkAccessManager> network_;
    QHash<QString, std::shared_ptr<Answer>> answers_;
};
