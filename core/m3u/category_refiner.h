#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// Regroups entries by a panel's own categories while a playlist is parsed. One refiner serves
// one parse: it may remember lookups (series titles) between calls, so it is not shared.
class CategoryRefiner {
public:
    virtual ~CategoryRefiner() = default;

    // The panel category that replaces `group` for the entry with this name and stream URL,
    // or nothing when the entry keeps its group (no category known, or the same one).
    virtual std::optional<QString> refine(const std::optional<QString>& group, const QString& name,
                                          const QString& url) = 0;

    // The preferred order of category names: the panel's live, movie and series categories.
    virtual QStringList order() const = 0;

    // A refiner of the same categories for a second thread of the same parse, which then reads
    // part of the list: only a refiner whose answer for an entry never depends on the entries
    // before it can give one. Null: the parse stays on one thread.
    virtual std::unique_ptr<CategoryRefiner> another() const { return nullptr; }
};
