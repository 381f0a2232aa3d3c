#pragma once

#include "core/lists/search_result.h"
#include "core/lists/title_matcher.h"
#include "core/models/text_rules.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <algorithm>
#include <utility>

// The search of a category grid: the items whose lower-cased title contains the query, in
// their order, stopping at searchResultCap results. When the query ends in digits, the first
// result whose title ends in exactly those digits is moved to the front, so typing a channel
// number finds that channel first. The query must already be trimmed and lower-cased.

namespace search_detail {

// The digits at the end of the query, empty when it does not end in one.
QStringView trailingDigits(QStringView query);

// Whether the title is `digits` alone or ends with them after a character that is no digit.
bool endsWithNumber(QStringView lowerTitle, QStringView digits);

// The result from the positions of the matching items (at most searchResultCap, in order);
// `hitTitle(j)` is the lower-cased title of items[hits[j]].
template <typename T, typename HitTitle>
SearchResult<T> resultOf(const QList<T>& items, const QList<qsizetype>& hits, bool capped, QStringView query,
                         HitTitle&& hitTitle)
{
    qsizetype front = -1;
    const QStringView digits = trailingDigits(query);
    if (hits.size() >= 2 && !digits.isEmpty()) {
        for (qsizetype j = 0; j < hits.size() && front < 0; ++j) {
            if (endsWithNumber(QStringView(hitTitle(j)), digits)) front = j;
        }
    }
    SearchResult<T> result;
    result.capped = capped;
    result.items.reserve(hits.size());
    if (front >= 0) result.items.append(items[hits[front]]);
    for (qsizetype j = 0; j < hits.size(); ++j) {
        if (j != front) result.items.append(items[hits[j]]);
    }
    return result;
}

// Moves the first hit whose title ends in the query's digits to the front (see above);
// `hitTitle(j)` is the lower-cased title of hits[j].
template <typename HitTitle>
void promoteNumber(QList<qsizetype>& hits, QStringView query, HitTitle&& hitTitle)
{
    const QStringView digits = trailingDigits(query);
    if (hits.size() < 2 || digits.isEmpty()) return;
    for (qsizetype j = 0; j < hits.size(); ++j) {
        if (!endsWithNumber(QStringView(hitTitle(j)), digits)) continue;
        std::rotate(hits.begin(), hits.begin() + j, hits.begin() + j + 1);
        return;
    }
}

} // namespace search_detail

// The search answering positions in `items` rather than the items themselves.
template <typename T, typename TitleOf>
SearchResult<qsizetype> searchCappedPositions(const QList<T>& items, QStringView query, TitleOf&& titleOf)
{
    SearchResult<qsizetype> result;
    TitleMatcher matcher(query);
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (!matcher.matches(QStringView(titleOf(items[i])))) continue;
        if (result.items.size() == searchResultCap) {
            result.capped = true;
            break;
        }
        result.items.append(i);
    }
    search_detail::promoteNumber(result.items, query, [&](qsizetype j) {
        return lowerCased(QStringView(titleOf(items[result.items[j]])));
    });
    return result;
}

// The search with `titleOf(item)` giving an item's title as it is shown (a QString or a view
// that lives as long as the item). Titles are lowered into one reused buffer as they are
// compared; long lists searched again and again are better served by titles lower-cased once
// (SearchTitles, ChannelIndex::search).
template <typename T, typename TitleOf>
SearchResult<T> searchCapped(const QList<T>& items, QStringView query, TitleOf&& titleOf)
{
    QList<qsizetype> hits;
    bool capped = false;
    TitleMatcher matcher(query);
    for (qsizetype i = 0; i < items.size(); ++i) {
        const auto& title = titleOf(items[i]);
        if (!matcher.matches(QStringView(title))) continue;
        if (hits.size() == searchResultCap) {
            capped = true;
            break;
        }
        hits.append(i);
    }
    return search_detail::resultOf(items, hits, capped, query, [&](qsizetype j) {
        return lowerCased(QStringView(titleOf(items[hits[j]])));
    });
}
