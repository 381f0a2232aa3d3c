#pragma once

#include "app/loading/xtream_action_fetcher.h"
#include "app/loading/xtream_categories_loader.h"
#include "core/lists/xtream_categories.h"
#include "core/sources/xtream_api.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <stdexcept>

class QThread;

// Fetches a panel's category lists and stream lists through its API, one request after the
// other on a worker thread of its own, scanning each list object by object.
class HttpXtreamCategoriesLoader : public XtreamCategoriesLoader {
public:
    explicit HttpXtreamCategoriesLoader(XtreamFetchLimits limits = {});
    // Stops the fetches still running and waits for their workers.
    ~HttpXtreamCategoriesLoader() override;
    HttpXtreamCategoriesLoader(const HttpXtreamCategoriesLoader&) = delete;
    HttpXtreamCategoriesLoader& operator=(const HttpXtreamCategoriesLoader&) = delete;

    // Fails with XtreamCategoriesException when the panel answered none of the six requests or
    // gave no stream a category.
    QCoro::Task<XtreamCategories> load(XtreamApi api) override;
    // The same fetch, then the cache file and the snapshot rewrite; their failures are only
    // reported in the outcome.
    QCoro::Task<XtreamLoadOutcome> loadAndApply(XtreamApi api, XtreamFollowUp followUp) override;

private:
    QCoro::Task<XtreamLoadOutcome> runOnWorker(XtreamApi api, std::optional<XtreamFollowUp> followUp);

    XtreamFetchLimits m_limits;
    QList<QPointer<QThread>> m_workers;
    // Panels (address and user) that answered 404 this session.
    QSet<QString> m_noPanel;
};
