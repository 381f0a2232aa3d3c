#pragma once

#include "core/organize/channel_dimensions.h"
#include "core/organize/fixed_word_table.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>
#include <unordered_map>
#include <vector>

// Points per genre, indexed by the genre's index.
using GenreScores = std::array<int, channelGenreCount>;

// Per genre, exact words and word stems in several languages (folded), and the rule that
// turns a word into points. Built once per process and shared read-only by every thread.
class GenreLexicon {
public:
    static const GenreLexicon& shared();

    // One folded word's points at a weight: 2w + 1 to each genre the word is an exact word of,
    // else 2w to each genre one of whose stems begins it.
    void scoreOne(QStringView word, int weight, GenreScores& totals) const;
    // scoreOne of the word and, for a word of more than four characters that begins with the
    // Arabic article "ال", of the word without it.
    void score(QStringView word, int weight, GenreScores& totals) const;

    int exactWordCount() const { return int(m_exact.size()); }
    int stemCount() const { return m_stemCount; }
    int stemKeyCount() const { return int(m_stems.size()); }
    // The genres an exact word belongs to, as bits by genre index (0: not an exact word).
    quint16 exactGenres(QStringView word) const;

private:
    GenreLexicon();

    struct Stem {
        QStringView text;
        ChannelGenre genre;
    };
    static quint64 stemKey(QStringView word);

    QList<QString> m_texts; // the folded words and stems the views below point into
    FixedWordTable<quint16> m_exact;
    std::unordered_map<quint64, std::vector<Stem>> m_stems; // by the first three units
    int m_stemCount = 0;
};

// The genre of a guide category text: its words scored at weight 1; `adult` and `other` are
// never given, and ties go to the genre declared first. Nothing when no word scores.
std::optional<ChannelGenre> genreOfText(QStringView text);
