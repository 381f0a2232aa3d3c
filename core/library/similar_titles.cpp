/*
 * Folds the free text of a title's details into comparable names and scores how alike two titles
 * are. Lists are split and folded name by name, and SimilarityProfile::of gathers them into lists
 * cut to a fixed length and then sorted. similarityScore depends on that sorting, because shared
 * names are found by binary search. yearFromTitle stands apart and reads a year straight from the
 * raw title.
 */
#include "core/library/similar_titles.h"

#include "core/models/text_rules.h"

#include <QSet>

#include <algorithm>
#include <cstdlib>
#include <iterator>

namespace {

// Entry i here becomes entry i of similarPlain, so both strings must keep the same length and
// order. Lower-case letters are enough, because foldSimilarityName lower-cases first.
constexpr char16_t similarAccented[] = u"áàäâãéèëêíìïîóòöôõúùüûñç";
constexpr char16_t similarPlain[] = u"aaaaaeeeeiiiiooooouuuunc";

char16_t similarUnaccented(char16_t c)
{
    if (c < 0xC0) return c;
    for (size_t i = 0; i + 1 < std::size(similarAccented); ++i)
        if (similarAccented[i] == c) return similarPlain[i];
    return c;
}

bool similarKeptChar(char16_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || (c >= 0x0400 && c <= 0x04FF) ||
           (c >= 0x0600 && c <= 0x06FF);
}

// "\s" of the title patterns: ASCII white space.
bool similarYearSpace(char16_t c)
{
    return c == ' ' || (c >= 0x09 && c <= 0x0D);
}

// "(?:19|20)\d{2}" at i.
std::optional<int> similarYearAt(QStringView text, qsizetype i)
{
    // What surrounds the four digits is left to the caller: from "(19995)" this reads 1999, and
    // yearFromTitle then turns it down because no bracket follows.
    if (i + 4 > text.size()) return std::nullopt;
    for (qsizetype k = i; k < i + 4; ++k)
        if (!isAsciiDigit(text[k].unicode())) return std::nullopt;
    const int year = (text[i].unicode() - '0') * 1000 + (text[i + 1].unicode() - '0') * 100 +
                     (text[i + 2].unicode() - '0') * 10 + (text[i + 3].unicode() - '0');
    if (year < 1900 || year > 2099) return std::nullopt;
    return year;
}

void similarAddName(QStringList& names, QSet<QString>& seen, QString name)
{
    if (name.isEmpty() || seen.contains(name)) return;
    // The name is stored in the set before it is moved into the list, since its text is gone after
    // the move.
    seen.insert(name);
    names.append(std::move(name));
}

bool similarNameBefore(const QString& a, const QString& b)
{
    return QStringView(a).compare(QStringView(b)) < 0;
}

// The first names of a list, each once, sorted for similarShared.
QStringList similarKeptNames(QStringList names)
{
    // The cut comes before the sort, so the names kept are the first ones listed and not the first
    // in sorted order.
    if (names.size() > similarNamesKept) names.resize(similarNamesKept);
    std::sort(names.begin(), names.end(), similarNameBefore);
    return names;
}

// Names in both sorted lists, counted up to `cap`: each name of the shorter one looked up in
// the longer one, so a long list costs little against a short one.
int similarShared(const QStringList& a, const QStringList& b, int cap)
{
    // Both lists must be sorted by similarNameBefore and hold a name only once; otherwise names
    // are missed or counted twice.
    const QStringList& fewer = a.size() <= b.size() ? a : b;
    const QStringList& more = a.size() <= b.size() ? b : a;
    int shared = 0;
    for (const QString& name : fewer) {
        if (std::binary_search(more.begin(), more.end(), name, similarNameBefore) && ++shared >= cap) break;
    }
    return shared;
}

} // namespace

QString foldSimilarityName(QStringView text)
{
    const QString lowered = lowerCased(text);
    QString out;
    out.reserve(lowered.size());
    bool gap = false;
    for (const QChar ch : lowered) {
        const char16_t c = similarUnaccented(ch.unicode());
        if (!similarKeptChar(c)) {
            gap = true;
            continue;
        }
        // A gap is written only once a kept character follows it, so no blank leads or trails:
        // "Amélie: Le Film!" gives "amelie le film".
        if (gap && !out.isEmpty()) out.append(QLatin1Char(' '));
        gap = false;
        out.append(QChar(c));
    }
    return out;
}

QStringList splitSimilarityNames(const std::optional<QString>& text)
{
    QStringList names;
    QSet<QString> seen;
    if (!text) return names;
    const QStringView all(*text);
    qsizetype start = 0;
    // The index runs one past the last character, so the end of the text closes the last name as a
    // separator would. "Crime, Drama/crime" gives crime and drama.
    for (qsizetype i = 0; i <= all.size(); ++i) {
        if (i < all.size()) {
            const char16_t c = all[i].unicode();
            if (c != ',' && c != '/' && c != '|' && c != ';') continue;
        }
        similarAddName(names, seen, foldSimilarityName(all.mid(start, i - start)));
        start = i + 1;
    }
    return names;
}

std::optional<int> yearFromTitle(QStringView title)
{
    // "[\(\[]\s*((?:19|20)\d{2})\s*[\)\]]", the leftmost match.
    for (qsizetype i = 0; i < title.size(); ++i) {
        const char16_t open = title[i].unicode();
        if (open != '(' && open != '[') continue;
        qsizetype k = i + 1;
        while (k < title.size() && similarYearSpace(title[k].unicode())) ++k;
        const std::optional<int> year = similarYearAt(title, k);
        // A bracket that holds no year is passed over and the search goes on, so "Heat [HD]
        // (1995)" still gives 1995.
        if (!year) continue;
        k += 4;
        while (k < title.size() && similarYearSpace(title[k].unicode())) ++k;
        if (k < title.size() && (title[k] == u')' || title[k] == u']')) return year;
    }
    // "(?:^|[\s\-–|])((?:19|20)\d{2})\s*$" on the trimmed title.
    QStringView trimmed = trimText(title);
    while (!trimmed.isEmpty() && similarYearSpace(trimmed.back().unicode())) trimmed.chop(1);
    if (trimmed.size() < 4) return std::nullopt;
    // Only the last four characters are tried, and whatever stands before them must set them
    // apart: "Blade Runner 2049" gives 2049, "Area2049" nothing.
    const qsizetype at = trimmed.size() - 4;
    const std::optional<int> year = similarYearAt(trimmed, at);
    if (!year) return std::nullopt;
    if (at == 0) return year;
    const char16_t before = trimmed[at - 1].unicode();
    if (similarYearSpace(before) || before == '-' || before == u'–' || before == '|') return year;
    return std::nullopt;
}

SimilarityProfile SimilarityProfile::of(const std::optional<QString>& cast,
                                        const QList<std::optional<QString>>& groups,
                                        const std::optional<QString>& director, const QStringList& genres,
                                        std::optional<int> year)
{
    SimilarityProfile profile;
    QSet<QString> seen;
    for (const QString& genre : genres) {
        for (QString& name : splitSimilarityNames(genre)) similarAddName(profile.genres, seen, std::move(name));
    }
    profile.genres = similarKeptNames(std::move(profile.genres));
    profile.cast = similarKeptNames(splitSimilarityNames(cast));
    profile.directors = similarKeptNames(splitSimilarityNames(director));
    // Groups start with an empty set, so a group may repeat a genre's name. They are folded whole
    // and not split: "Action/Drama" becomes the one name "action drama".
    seen.clear();
    for (const std::optional<QString>& group : groups) {
        if (group) similarAddName(profile.groups, seen, foldSimilarityName(*group));
    }
    profile.groups = similarKeptNames(std::move(profile.groups));
    profile.year = year;
    return profile;
}

int similarityScore(const SimilarityProfile& a, const SimilarityProfile& b)
{
    // Two shared genres and years four apart give 6 + 1 = 7. A year missing on either side adds
    // nothing.
    int score = 0;
    if (similarShared(a.directors, b.directors, 1) > 0) score += 4;
    score += 3 * similarShared(a.genres, b.genres, 3);
    score += 2 * similarShared(a.cast, b.cast, 3);
    if (a.year && b.year) {
        const int apart = std::abs(*a.year - *b.year);
        score += apart <= 2 ? 2 : apart <= 5 ? 1 : 0;
    }
    if (similarShared(a.groups, b.groups, 1) > 0) score += 2;
    return score;
}
