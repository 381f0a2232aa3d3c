#pragma once

#include "core/lists/xtream_categories.h"
#include "core/sources/xtream_api.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>

#include <stdexcept>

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

// What the application asks of a panel's categories: the HTTP loader, or in tests a stand-in.
class XtreamCategoriesLoader {
public:
    virtual ~XtreamCategoriesLoader() = default;
    // Fails with XtreamCategoriesException when the panel answered none of the requests or
    // gave no stream a category.
    virtual QCoro::Task<XtreamCategories> load(XtreamApi api) = 0;
    // The same fetch, then the cache file and the snapshot rewrite; their failures are only
    // reported in the outcome.
    virtual QCoro::Task<XtreamLoadOutcome> loadAndApply(XtreamApi api, XtreamFollowUp followUp) = 0;
};

// Reaches no panel: every load fails, so a controller built without a loader stays offline.
class NoXtreamCategoriesLoader final : public XtreamCategoriesLoader {
public:
    QCoro::Task<XtreamCategories> load(XtreamApi api) override;
    QCoro::Task<XtreamLoadOutcome> loadAndApply(XtreamApi api, XtreamFollowUp followUp) override;
};
