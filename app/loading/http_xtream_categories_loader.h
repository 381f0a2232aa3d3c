#pragma once

#include "app/loading/xtream_action_fetcher.h"
#include "core/lists/xtream_categories.h"
#include "core/sources/xtream_api.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <stdexcept>

class QThread;

// A panel whose categories could not be fetched; the message is shown as it is.
class XtreamCategoriesException : public std::runtime_error {
public:
    explicit XtreamCategoriesException(const QString& message);
    QString message() const { return QString::fromUtf8(what()); }
};

struct XtreamLoadOutcome {
    XtreamCategories categories;
    bool snapshotRewritten = false;
    bool cacheWritten = false;
};

// What loadAndApply does with the categories on the worker, so the big data crosses to the UI
// thread only once: the playlist snapshot to regroup (and what its header keeps), and the
// categories cache file to write.
struct XtreamFollowUp {
    QString snapshotPath;
    qint64 expectedCount = 0;
    QStringList epgUrls;
    QMap<QString, QString> attributes;
    QStringList categoryOrder;
    qint64 omitted = 0;
    // Empty: no cache file is written.
    QString cachePath;
    QDateTime savedAt;
};

// Fetches a panel's category lists and stream lists through its API, one request after the
// other on a worker thread of its own, scanning each list object by object.
class HttpXtreamCategoriesLoader {
public:
    explicit HttpXtreamCategoriesLoader(XtreamFetchLimits limits = {});
    // Stops the fetches still running and waits for their workers.
    virtual ~HttpXtreamCategoriesLoader();
    HttpXtreamCategoriesLoader(const HttpXtreamCategoriesLoader&) = delete;
    HttpXtreamCategoriesLoader& operator=(const HttpXtreamCategoriesLoader&) = delete;

    // Fails with XtreamCategoriesException when the panel answered none of the six requests or
    // gave no stream a category.
    virtual QCoro::Task<XtreamCategories> load(XtreamApi api);
    // The same fetch, then the cache file and the snapshot rewrite; their failures are only
    // reported in the outcome.
    virtual QCoro::Task<XtreamLoadOutcome> loadAndApply(XtreamApi api, XtreamFollowUp followUp);

private:
    QCoro::Task<XtreamLoadOutcome> runOnWorker(XtreamApi api, std::optional<XtreamFollowUp> followUp);

    XtreamFetchLimits m_limits;
    QList<QPointer<QThread>> m_workers;
};
