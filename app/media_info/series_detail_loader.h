#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

#include "app/media_info/shared_answer.h"
#include "core/library/media_info.h"
#include "core/sources/xtream_api.h"

class QNetworkAccessManager;

struct SeriesDetailLimits {
    std::chrono::milliseconds timeout{30000};
    qint64 maxBody = qint64(64) << 20;
};

// Series details (cast, episodes) for the detail pages: one "get_series_info" request per panel
// host and series id, its answer shared by every caller and kept for the loader's life. A failed
// request answers nothing and is forgotten, so the next call asks the panel again. Virtual so
// tests can stand in for it.
class SeriesDetailLoader : public QObject {
    Q_OBJECT
public:
    explicit SeriesDetailLoader(QObject* parent = nullptr, SeriesDetailLimits limits = {});
    ~SeriesDetailLoader() override;

    virtual QCoro::Task<std::optional<SeriesDetail>> load(XtreamApi panel, QString seriesId);

private:
    using Answer = SharedAnswer<SeriesDetail>;
    QCoro::Task<void> fetch(XtreamApi panel, QString seriesId, QString key, std::shared_ptr<Answer> answer);

    SeriesDetailLimits limits_;
    std::unique_ptr<QNetworkAccessManager> network_;
    QHash<QString, std::shared_ptr<Answer>> answers_;
};
