#pragma once

#include "core/lists/xtream_categories.h"
#include "core/m3u/category_refiner.h"

// Regroups entries by a panel's categories while a playlist is parsed; its series lookups are
// remembered for the one parse it serves.
class XtreamCategoryRefiner : public CategoryRefiner {
public:
    explicit XtreamCategoryRefiner(XtreamCategories categories) : m_categories(std::move(categories)) {}

    std::optional<QString> refine(const std::optional<QString>& group, const QString& name,
                                  const QString& url) override
    {
        return m_categories.regroupedCategory(group, name, url, m_memo);
    }

    QStringList order() const override { return m_categories.order(); }

    // The categories are immutable and shared; series lookups are remembered per refiner.
    std::unique_ptr<CategoryRefiner> another() const override
    {
        return std::make_unique<XtreamCategoryRefiner>(m_categories);
    }

private:
    XtreamCategories m_categories;
    XtreamCategories::CategoryMemo m_memo;
};
