/*
 * Puts entries under the categories their panel gives them, either for a whole playlist at once or
 * one by one while a caller iterates. Both paths go through recategorizedEntry with one memo per
 * run, and unchanged entries keep their pointer.
 */
#include "core/lists/recategorize.h"

ChannelPtr recategorizedEntry(const ChannelPtr& entry, const XtreamCategories& categories,
                              XtreamCategories::CategoryMemo& memo)
{
    std::optional<QString> category =
        categories.regroupedCategory(entry->group(), entry->name(), entry->url(), memo);
    if (!category) return entry;
    return entry->withNameAndGroup(entry->name(), std::move(category));
}

PlaylistPtr recategorized(const PlaylistPtr& playlist, const XtreamCategories& categories)
{
    if (categories.isEmpty()) return playlist;
    XtreamCategories::CategoryMemo memo;
    const QList<ChannelPtr>& entries = playlist->channels();
    QList<ChannelPtr> regrouped;
    bool changed = false;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        ChannelPtr entry = recategorizedEntry(entries[i], categories, memo);
        // Pointer identity marks a change, so recategorizedEntry must hand back the same object
        // when nothing differs.
        if (!changed && entry != entries[i]) {
            // Only now is a second list needed: the entries so far stay as they are.
            changed = true;
            regrouped.reserve(entries.size());
            // If entry 3 is the first to change, entries 0 to 2 are copied here and 3 is appended
            // below.
            regrouped.append(entries.sliced(0, i));
        }
        if (changed) regrouped.append(std::move(entry));
    }
    return std::make_shared<const Playlist>(changed ? regrouped : entries, playlist->omitted(),
                                            playlist->epgUrls(), playlist->attributes(), categories.order());
}

RecategorizedChannels::RecategorizedChannels(QList<ChannelPtr> entries, XtreamCategories categories)
    : m_entries(std::move(entries)), m_categories(std::move(categories))
{
}

const ChannelPtr& RecategorizedChannels::at(qsizetype index)
{
    // Dereferencing an iterator twice computes the entry once. Moving to another index overwrites
    // m_current, so a reference returned earlier then shows the new entry.
    if (index != m_currentIndex) {
        m_currentIndex = index;
        m_current = m_categories.isEmpty() ? m_entries[index]
                                           : recategorizedEntry(m_entries[index], m_categories, m_memo);
    }
    return m_current;
}

RecategorizedChannels recategorizedChannels(QList<ChannelPtr> entries, XtreamCategories categories)
{
    return RecategorizedChannels(std::move(entries), std::move(categories));
}
