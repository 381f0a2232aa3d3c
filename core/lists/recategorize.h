#pragma once

#include "core/lists/xtream_categories.h"
#include "core/models/playlist.h"

#include <QList>

#include <cstddef>
#include <iterator>

// The entry under its panel category: a new entry when the panel knows a category that differs
// from its group, otherwise the very same entry. `memo` belongs to one run.
ChannelPtr recategorizedEntry(const ChannelPtr& entry, const XtreamCategories& categories,
                              XtreamCategories::CategoryMemo& memo);

// The playlist with every entry under its panel category and the panel's category order. Empty
// categories give the playlist itself; when no entry changes, the new playlist keeps the old
// entry list.
PlaylistPtr recategorized(const PlaylistPtr& playlist, const XtreamCategories& categories);

// The entries regrouped one at a time as they are reached, so a large list can be rewritten
// entry by entry. Single pass: walk it once, in order.
class RecategorizedChannels {
public:
    RecategorizedChannels(QList<ChannelPtr> entries, XtreamCategories categories);

    class iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = ChannelPtr;
        using difference_type = std::ptrdiff_t;
        using pointer = const ChannelPtr*;
        using reference = const ChannelPtr&;

        iterator() = default;
        reference operator*() const { return m_owner->at(m_index); }
        pointer operator->() const { return &m_owner->at(m_index); }
        iterator& operator++()
        {
            ++m_index;
            return *this;
        }
        void operator++(int) { ++m_index; }
        bool operator==(const iterator& other) const { return m_index == other.m_index; }

    private:
        friend class RecategorizedChannels;
        iterator(RecategorizedChannels* owner, qsizetype index) : m_owner(owner), m_index(index) {}
        RecategorizedChannels* m_owner = nullptr;
        qsizetype m_index = 0;
    };

    iterator begin() { return iterator(this, 0); }
    iterator end() { return iterator(this, m_entries.size()); }
    qsizetype size() const { return m_entries.size(); }

private:
    const ChannelPtr& at(qsizetype index);

    QList<ChannelPtr> m_entries;
    XtreamCategories m_categories;
    XtreamCategories::CategoryMemo m_memo;
    qsizetype m_currentIndex = -1;
    ChannelPtr m_current;
};

RecategorizedChannels recategorizedChannels(QList<ChannelPtr> entries, XtreamCategories categories);
