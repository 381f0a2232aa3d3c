#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

// Likeness of titles for the row of similar titles: a profile of folded names per title, an
// integer score between two profiles and a ranking of candidates against one reference.

// Lower-cased (all scripts), the common Latin accents taken off, every run of anything but
// a-z, 0-9, Cyrillic, Arabic and the blank made one blank, trimmed. Punctuation alone folds to
// nothing.
QString foldSimilarityName(QStringView text);

// The folded, non-empty names of a list text separated by ",", "/", "|" or ";", each once, in
// the order met. Nothing gives none.
QStringList splitSimilarityNames(const std::optional<QString>& text);

// A year from 1900 to 2099 in brackets anywhere in the title, else one standing alone at its
// very end.
std::optional<int> yearFromTitle(QStringView title);

// Names a profile keeps of each list (the first met): far more than any title's credits, and
// a bound on what a damaged or crafted details text costs every ranking.
inline constexpr qsizetype similarNamesKept = 200;

struct SimilarityProfile {
    // Folded names, each once, sorted by UTF-16 code units (similarityScore looks them up);
    // profiles built by hand keep that order.
    QStringList genres;
    QStringList cast;
    QStringList directors;
    std::optional<int> year;
    QStringList groups;

    bool isEmpty() const
    {
        return genres.isEmpty() && cast.isEmpty() && directors.isEmpty() && groups.isEmpty() && !year;
    }

    static SimilarityProfile of(const std::optional<QString>& cast, const QList<std::optional<QString>>& groups,
                                const std::optional<QString>& director, const QStringList& genres,
                                std::optional<int> year);
};

// 4 for a shared director, 3 per shared genre and 2 per shared cast name (each up to three), 2
// or 1 for years at most 2 or 5 apart, 2 for a shared group: 0 … 23, symmetric.
int similarityScore(const SimilarityProfile& a, const SimilarityProfile& b);

inline constexpr int similarMinimumScore = 3;
inline constexpr int similarMinimumCount = 3;
inline constexpr qsizetype similarMaximumCount = 20;

// The candidates most like the reference, best first, at most 20: those that score at least 3,
// by score, then folded title (UTF-16 code units), then list order; none when fewer than three
// qualify or the reference profile is empty. Items that `isSelf` marks are never ranked.
// `foldedTitleOf` gives a title already folded (foldSimilarityName), so callers that rank the
// same pool again and again fold each title once.
template <typename Item, typename FoldedTitleOf, typename ProfileOf, typename IsSelf>
QList<Item> recommendSimilarFolded(const QList<Item>& candidates, FoldedTitleOf&& foldedTitleOf,
                                   ProfileOf&& profileOf, const SimilarityProfile& reference, IsSelf&& isSelf)
{
    if (reference.isEmpty()) return {};
    struct Ranked {
        qsizetype index;
        int score;
        QString title;
    };
    std::vector<Ranked> kept;
    for (qsizetype i = 0; i < candidates.size(); ++i) {
        const Item& item = candidates[i];
        if (isSelf(item)) continue;
        const int score = similarityScore(reference, profileOf(item));
        if (score < similarMinimumScore) continue;
        kept.push_back(Ranked{i, score, foldedTitleOf(item)});
    }
    if (kept.size() < size_t(similarMinimumCount)) return {};
    const auto better = [](const Ranked& a, const Ranked& b) {
        if (a.score != b.score) return a.score > b.score;
        const int byTitle = QStringView(a.title).compare(QStringView(b.title));
        if (byTitle != 0) return byTitle < 0;
        return a.index < b.index;
    };
    const size_t count = std::min(kept.size(), size_t(similarMaximumCount));
    std::partial_sort(kept.begin(), kept.begin() + qsizetype(count), kept.end(), better);
    QList<Item> answer;
    answer.reserve(qsizetype(count));
    for (size_t i = 0; i < count; ++i) answer.append(candidates[kept[i].index]);
    return answer;
}

// The same with plain titles, folded here.
template <typename Item, typename TitleOf, typename ProfileOf, typename IsSelf>
QList<Item> recommendSimilar(const QList<Item>& candidates, TitleOf&& titleOf, ProfileOf&& profileOf,
                             const SimilarityProfile& reference, IsSelf&& isSelf)
{
    return recommendSimilarFolded(
        candidates, [&titleOf](const Item& item) { return foldSimilarityName(titleOf(item)); },
        std::forward<ProfileOf>(profileOf), reference, std::forward<IsSelf>(isSelf));
}
