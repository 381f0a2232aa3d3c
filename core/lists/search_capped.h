#pragma once

#include "core/lists/search_result.h"
#include "core/models/text_rules.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <type_traits>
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

// Which of `count` results goes to the front (-1: none); `titleAt(i)` is result i's
// lower-cased title.
template <typename TitleAt> qsizetype numberFirstIndex(QStringView query, qsizetype count, TitleAt&& titleAt)
{
    if (count < 2) return -1;
    const QStringView digits = trailingDigits(query);
    if (digits.isEmpty()) return -1;
    for (qsizetype i = 0; i < count; ++i) {
        if (endsWithNumber(QStringView(titleAt(i)), digits)) return i;
    }
    return -1;
}

} // namespace search_detail

// The search over titles that are lower-cased already: `lowerTitleAt(i)` gives the lower-cased
// title of items[i], as anything a QStringView can be made of.
template <typename T, typename LowerTitleAt>
SearchResult<T> searchLowerCased(const QList<T>& items, QStringView query, LowerTitleAt&& lowerTitleAt)
{
    using Title = std::decay_t<decltype(lowerTitleAt(qsizetype(0)))>;
    QList<qsizetype> hits;
    QList<Title> hitTitles; // kept for the number-first rule
    bool capped = false;
    for (qsizetype i = 0; i < items.size(); ++i) {
        Title title = lowerTitleAt(i);
        if (!QStringView(title).contains(query)) continue;
        if (hits.size() == searchResultCap) {
            capped = true;
            break;
        }
        hits.append(i);
        hitTitles.append(std::move(title));
    }

    SearchResult<T> result;
    result.capped = capped;
    result.items.reserve(hits.size());
    const qsizetype front = search_detail::numberFirstIndex(
        query, hits.size(), [&](qsizetype i) { return QStringView(hitTitles[i]); });
    if (front >= 0) result.items.append(items[hits[front]]);
    for (qsizetype i = 0; i < hits.size(); ++i) {
        if (i != front) result.items.append(items[hits[i]]);
    }
    return result;
}

// The search with `titleOf(item)` giving an item's title as it is shown; each title is
// lower-cased as it is compared. For long lists searched again and again, prefer titles
// lower-cased once (ChannelIndex::search).
template <typename T, typename TitleOf>
SearchResult<T> searchCapped(const QList<T>& items, QStringView query, TitleOf&& titleOf)
{
    return searchLowerCased(items, query, [&](qsizetype i) { return lowerCased(titleOf(items[i])); });
}
