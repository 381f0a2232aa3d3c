#include "core/models/episode_title.h"

#include "core/models/text_rules.h"

namespace {

// Separators between a title and its season marker: white space, ".", "_", "-", en dash,
// em dash, ":" and "|".
bool isTitleSeparator(char16_t c)
{
    return isPatternSpace(c) || c == '.' || c == '_' || c == '-' || c == 0x2013 || c == 0x2014 || c == ':' ||
           c == '|';
}

bool isMarkerSeparator(char16_t c)
{
    return isPatternSpace(c) || c == '.' || c == '_' || c == '-';
}

qsizetype digitRun(QStringView s, qsizetype at)
{
    qsizetype end = at;
    while (end < s.size() && isAsciiDigit(s[end].unicode()))
        ++end;
    return end - at;
}

qint64 digitsValue(QStringView s, qsizetype at, qsizetype length)
{
    qint64 value = 0;
    for (qsizetype i = at; i < at + length; ++i)
        value = value * 10 + (s[i].unicode() - '0');
    return value;
}

struct Marker {
    qint64 season;
    qint64 episode;
};

// "S<1-3 digits>[separators]E<1-6 digits>" or "<1-2 digits>x<1-3 digits>" at `at`, ending on a
// word boundary. Digit runs must be whole: a shorter take would leave a digit where the
// pattern needs a letter, a separator or a boundary.
std::optional<Marker> matchMarker(QStringView s, qsizetype at)
{
    const qsizetype n = s.size();
    if (at >= n) return std::nullopt;
    const char16_t first = s[at].unicode();
    if (first == 'S' || first == 's') {
        const qsizetype seasonDigits = digitRun(s, at + 1);
        if (seasonDigits < 1 || seasonDigits > 3) return std::nullopt;
        qsizetype p = at + 1 + seasonDigits;
        while (p < n && isMarkerSeparator(s[p].unicode()))
            ++p;
        if (p >= n || (s[p] != u'E' && s[p] != u'e')) return std::nullopt;
        const qsizetype episodeDigits = digitRun(s, p + 1);
        if (episodeDigits < 1 || episodeDigits > 6) return std::nullopt;
        const qsizetype end = p + 1 + episodeDigits;
        if (!isWordBoundary(s, end)) return std::nullopt;
        return Marker{digitsValue(s, at + 1, seasonDigits), digitsValue(s, p + 1, episodeDigits)};
    }
    if (isAsciiDigit(first)) {
        const qsizetype seasonDigits = digitRun(s, at);
        if (seasonDigits > 2) return std::nullopt;
        const qsizetype x = at + seasonDigits;
        if (x >= n || (s[x] != u'x' && s[x] != u'X')) return std::nullopt;
        const qsizetype episodeDigits = digitRun(s, x + 1);
        if (episodeDigits < 1 || episodeDigits > 3) return std::nullopt;
        const qsizetype end = x + 1 + episodeDigits;
        if (!isWordBoundary(s, end)) return std::nullopt;
        return Marker{digitsValue(s, at, seasonDigits), digitsValue(s, x + 1, episodeDigits)};
    }
    return std::nullopt;
}

} // namespace

QString EpisodeTitle::toString() const
{
    return QStringLiteral("%1 S%2 E%3").arg(title).arg(season).arg(episode);
}

std::optional<EpisodeTitle> parseEpisodeTitle(QStringView name)
{
    const QStringView s = trimText(name);
    const qsizetype n = s.size();
    // The title is the shortest prefix without line breaks that is followed by a run of
    // separators and a marker starting on a word boundary. Every title end inside one run of
    // separators leads to the same marker position, so each run is tried once.
    const qsizetype firstBreak = [&] {
        for (qsizetype i = 0; i < n; ++i) {
            if (isLineTerminator(s[i].unicode())) return i;
        }
        return n;
    }();
    for (qsizetype titleEnd = 0; titleEnd <= firstBreak;) {
        qsizetype markerAt = titleEnd;
        while (markerAt < n && isTitleSeparator(s[markerAt].unicode()))
            ++markerAt;
        if (isWordBoundary(s, markerAt)) {
            if (const auto marker = matchMarker(s, markerAt)) {
                const QStringView title = trimText(s.first(titleEnd));
                if (title.isEmpty()) return std::nullopt;
                return EpisodeTitle{title.toString(), marker->season, marker->episode};
            }
        }
        titleEnd = markerAt + 1;
    }
    return std::nullopt;
}
