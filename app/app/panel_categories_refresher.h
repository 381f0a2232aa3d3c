#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include "core/lists/xtream_categories.h"
#include "core/models/playlist.h"
#include "core/sources/xtream_api.h"

class XtreamCategoriesCache;
class XtreamCategoriesLoader;

// A panel's categories for the loaded playlist: the cached ones, and a fetch that regroups the
// playlist (and its snapshot) on workers. A fetched result is handed over only while the load it
// was asked for is still the current one.
class PanelCategoriesRefresher : public QObject {
    Q_OBJECT

public:
    static constexpr qint64 categoriesMaxAgeSeconds = 86'400;

    // Whether the playlist load with this generation is still the one shown.
    using IsCurrent = std::function<bool(quint64 generation)>;
    // Takes the regrouped playlist and the categories that regrouped it.
    using Apply = std::function<void(PlaylistPtr playlist, XtreamCategories categories)>;

    PanelCategoriesRefresher(std::shared_ptr<XtreamCategoriesLoader> loader,
                             std::shared_ptr<XtreamCategoriesCache> cache, std::function<QDateTime()> clock,
                             IsCurrent isCurrent, Apply apply, QObject* parent = nullptr);
    ~PanelCategoriesRefresher() override;

    // The panel's categories saved less than a day ago; none when unreadable.
    QCoro::Task<std::optional<XtreamCategories>> cached(XtreamApi api);
    // Fetches the categories, regroups the playlist by them and hands both over.
    void start(quint64 generation, XtreamApi api, PlaylistPtr playlist, std::optional<QString> snapshotPath);
    QCoro::Task<void> refresh(quint64 generation, XtreamApi api, PlaylistPtr playlist,
                              std::optional<QString> snapshotPath);

    // Regroups a playlist by panel categories on a worker; with a snapshot path the snapshot is
    // rewritten and read back, so the large playlist never crosses threads twice.
    static QCoro::Task<PlaylistPtr> recategorizeInBackground(PlaylistPtr playlist, XtreamCategories categories,
                                                             std::optional<QString> snapshotPath);

private:
    QDateTime now() const { return m_clock ? m_clock() : QDateTime::currentDateTime(); }

    std::shared_ptr<XtreamCategoriesLoader> m_loader;
    std::shared_ptr<XtreamCategoriesCache> m_cache;
    std::function<QDateTime()> m_clock;
    IsCurrent m_isCurrent;
    Apply m_apply;
};
