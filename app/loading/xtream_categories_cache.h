#pragma once

#include "core/lists/xtream_categories.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>

#include <chrono>
#include <optional>

// Panel categories kept per panel (by XtreamApi::hostKey) for a limited time. Neither operation
// ever fails: a cache that cannot be read is no cache, one that cannot be written is skipped.
class XtreamCategoriesCache {
public:
    virtual ~XtreamCategoriesCache() = default;

    // The categories saved for the key less than `maxAge` before `now`; a save time after `now`
    // (the clock was set back) counts as too old.
    virtual QCoro::Task<std::optional<XtreamCategories>> read(QString key, std::chrono::seconds maxAge,
                                                              QDateTime now) const = 0;
    virtual QCoro::Task<void> write(QString key, XtreamCategories categories, QDateTime now) const = 0;
};

// One gzip-compressed JSON file per panel: "categories_<safe key>.json.gz" holding
// {"v":2,"t":"<save time, ISO-8601 UTC>","c":<categories>}.
class FileXtreamCategoriesCache final : public XtreamCategoriesCache {
public:
    static constexpr int formatVersion = 2;

    explicit FileXtreamCategoriesCache(QString folder);

    QString pathFor(const QString& key) const;

    QCoro::Task<std::optional<XtreamCategories>> read(QString key, std::chrono::seconds maxAge,
                                                      QDateTime now) const override;
    QCoro::Task<void> write(QString key, XtreamCategories categories, QDateTime now) const override;

    // Writes a cache file through a temporary file and a rename, creating its folder; false on
    // any failure, which leaves an existing file as it was. Synchronous: for worker threads.
    static bool writeFileSync(const QString& file, const QDateTime& time, const XtreamCategories& categories);

    struct Saved {
        XtreamCategories categories;
        QDateTime time;
    };
    // The content of a cache file, or nothing when it is damaged, of another version or holds
    // no categories.
    static std::optional<Saved> decode(const QByteArray& fileBytes);
    static QByteArray encode(const QDateTime& time, const XtreamCategories& categories);

private:
    QString m_folder;
};

// Keeps nothing: used when the cache folder cannot be prepared.
class NoXtreamCategoriesCache final : public XtreamCategoriesCache {
public:
    QCoro::Task<std::optional<XtreamCategories>> read(QString key, std::chrono::seconds maxAge,
                                                      QDateTime now) const override;
    QCoro::Task<void> write(QString key, XtreamCategories categories, QDateTime now) const override;
};
