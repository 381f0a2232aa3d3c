#pragma once

#include "core/lists/search_capped.h"
#include "core/lists/title_matcher.h"
#include "core/models/text_rules.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <array>
#include <cstring>

// The lower-cased titles of a list, one after another in a single buffer: lowered once, and a
// search then reads long stretches of text instead of one allocation per title.
class SearchTitles {
public:
    SearchTitles() = default;

    // `titleAt(i)` gives the title of item i as shown.
    template <typename TitleAt> static SearchTitles lowerCasedOf(qsizetype count, TitleAt&& titleAt)
    {
        SearchTitles titles;
        titles.m_starts.reserve(count + 1);
        titles.m_starts.append(0);
        for (qsizetype i = 0; i < count; ++i) {
            titles.appendLowerCased(titleAt(i));
            titles.m_starts.append(titles.m_text.size());
        }
        titles.m_text.squeeze();
        for (const QChar c : titles.m_text)
            ++titles.m_counts[c.unicode() % kCountBuckets];
        return titles;
    }

    qsizetype size() const { return m_starts.isEmpty() ? 0 : m_starts.size() - 1; }

    QStringView at(qsizetype i) const
    {
        return QStringView(m_text).sliced(m_starts[i], m_starts[i + 1] - m_starts[i]);
    }

    // searchCapped over `items`, the title of items[k] being at(positionAt(k)).
    template <typename T, typename PositionAt>
    SearchResult<T> search(const QList<T>& items, QStringView query, PositionAt&& positionAt) const
    {
        QList<qsizetype> hits;
        bool capped = false;
        forEachMatch(query, items.size(), positionAt, [&](qsizetype k) {
            if (hits.size() == searchResultCap) {
                capped = true;
                return false;
            }
            hits.append(k);
            return true;
        });
        return search_detail::resultOf(items, hits, capped, query,
                                       [&](qsizetype j) { return at(positionAt(hits[j])); });
    }

    // The same search answering the positions k in [0, count) rather than items.
    template <typename PositionAt>
    SearchResult<qsizetype> searchPositions(qsizetype count, QStringView query, PositionAt&& positionAt) const
    {
        SearchResult<qsizetype> result;
        forEachMatch(query, count, positionAt, [&](qsizetype k) {
            if (result.items.size() == searchResultCap) {
                result.capped = true;
                return false;
            }
            result.items.append(k);
            return true;
        });
        search_detail::promoteNumber(result.items, query,
                                     [&](qsizetype j) { return at(positionAt(result.items[j])); });
        return result;
    }

    // Calls onMatch(k), in order, for the k in [0, count) whose title contains the query, until
    // it answers false.
    template <typename PositionAt, typename OnMatch>
    void forEachMatch(QStringView query, qsizetype count, PositionAt& positionAt, OnMatch&& onMatch) const
    {
        const qsizetype length = query.size();
        if (length == 0) {
            for (qsizetype k = 0; k < count && onMatch(k);)
                ++k;
            return;
        }
        const qsizetype anchor = anchorOf(query);
        const char16_t anchorFirst = query[anchor].unicode();
        const char16_t anchorSecond = length > 1 ? query[anchor + 1].unicode() : 0;
        const char16_t* const text = reinterpret_cast<const char16_t*>(m_text.utf16());
        const char16_t* const wanted = query.utf16();

        for (qsizetype k = 0; k < count;) {
            // Items whose titles follow one another in the buffer are searched as one text.
            const qsizetype first = positionAt(k);
            qsizetype last = first;
            qsizetype next = k + 1;
            while (next < count && positionAt(next) == last + 1) {
                ++last;
                ++next;
            }
            const char16_t* const end = text + m_starts[last + 1];
            const char16_t* at = text + m_starts[first] + anchor;
            qsizetype title = first;
            while (at < end && (at = search_detail::findUnits(at, end, anchorFirst, anchorSecond)) != end) {
                const qsizetype start = (at - text) - anchor; // where the match would begin
                while (m_starts[title + 1] <= start)
                    ++title;
                if (start + length <= m_starts[title + 1] &&
                    std::memcmp(text + start, wanted, size_t(length) * sizeof(char16_t)) == 0) {
                    if (!onMatch(k + (title - first))) return;
                    at = text + m_starts[title + 1] + anchor; // one match per title is enough
                } else {
                    ++at;
                }
            }
            k = next;
        }
    }

private:
    static constexpr size_t kCountBuckets = 1024;

    void appendLowerCased(QStringView title);

    // Where in the query the two characters stand (one for a query of one) that are rarest
    // together in these titles: the search looks for them first.
    qsizetype anchorOf(QStringView query) const;

    QString m_text;
    QList<qsizetype> m_starts;                     // where each title begins, then the end of the last
    std::array<quint32, kCountBuckets> m_counts{}; // characters of the titles by code modulo 1024
};
