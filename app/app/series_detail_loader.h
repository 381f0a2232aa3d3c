#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

#include "core/library/media_info.h"
#include "core/sources/xtream_api.h"

// Series details (cast, episodes) for the detail pages, one request per panel host and series
// id shared by every caller. Until the panel's series requests exist it answers nothing.
class SeriesDetailLoader : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QCoro::Task<std::optional<SeriesDetail>> load(XtreamApi panel, QString seriesId)
    {
        Q_UNUSED(panel);
        Q_UNUSED(seriesId);
        co_return std::nullopt;
    }
};
