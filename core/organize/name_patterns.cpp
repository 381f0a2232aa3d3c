#include "core/organize/name_patterns.h"

#include "core/models/text_rules.h"
#include "core/organize/text_normalize.h"

#include <unicode/uchar.h>

#include <cstring>

namespace {

// The lower-case ASCII letter a unit matches case-insensitively, or 0.
inline char16_t asciiLetter(char16_t c)
{
    if (c >= 'a' && c <= 'z') return c;
    if (c >= 'A' && c <= 'Z') return char16_t(c + 0x20);
    if (c == 0x212A) return u'k'; // Kelvin sign
    if (c == 0x017F) return u's'; // long s
    return 0;
}

// Whether `literal` (lower-case ASCII) stands at `at`, letters compared case-insensitively.
bool literalAt(QStringView text, qsizetype at, QLatin1StringView literal)
{
    if (at + literal.size() > text.size()) return false;
    for (qsizetype i = 0; i < literal.size(); ++i) {
        const char16_t want = char16_t(literal[i].unicode());
        const char16_t have = text[at + i].unicode();
        if (want >= 'a' && want <= 'z' ? asciiLetter(have) != want : have != want) return false;
    }
    return true;
}

inline bool spaceAt(QStringView text, qsizetype at)
{
    return at < text.size() && isPatternSpace(text[at].unicode());
}

inline bool digitAt(QStringView text, qsizetype at)
{
    return at < text.size() && isAsciiDigit(text[at].unicode());
}

inline bool letterAt(QStringView text, qsizetype at, char16_t letter)
{
    return at < text.size() && asciiLetter(text[at].unicode()) == letter;
}

// (?<![\p{L}\p{N}]) before `at`
bool noLetterBefore(QStringView text, qsizetype at)
{
    if (at == 0) return true;
    int units = 1;
    return !isLetterOrNumberFolding(codePointBefore(text, at, &units));
}

// (?![\p{L}\p{N}]) at `at`
bool noLetterAt(QStringView text, qsizetype at)
{
    if (at >= text.size()) return true;
    int units = 1;
    return !isLetterOrNumberFolding(codePointAt(text, at, &units));
}

// A literal with an optional last letter ("2160p?"): the end of the longer form when a token
// boundary follows it, else of the shorter.
qsizetype withOptional(QStringView text, qsizetype at, QLatin1StringView literal, QLatin1StringView optional)
{
    if (!literalAt(text, at, literal)) return -1;
    const qsizetype end = at + literal.size();
    for (const QChar letter : optional) {
        if (letterAt(text, end, char16_t(letter.unicode())) && noLetterAt(text, end + 1)) return end + 1;
    }
    return noLetterAt(text, end) ? end : -1;
}

qsizetype literalToken(QStringView text, qsizetype at, QLatin1StringView literal)
{
    return literalAt(text, at, literal) && noLetterAt(text, at + literal.size()) ? at + literal.size() : -1;
}

// The end of a quality token at `at` (its start already passed the look-behind), or -1.
constexpr QLatin1StringView operator""_l1(const char* text, size_t size)
{
    return QLatin1StringView(text, qsizetype(size));
}

qsizetype qualityTokenEnd(QStringView text, qsizetype at)
{
    // Tokens sharing a first letter are tried in the order the pattern lists them.
    const char16_t first = text[at].unicode();
    switch (asciiLetter(first) ? asciiLetter(first) : first) {
    case u'4':
        if (const qsizetype end = literalToken(text, at, "4k"_l1); end >= 0) return end;
        return withOptional(text, at, "480"_l1, "p"_l1);
    case u'u':
        return literalToken(text, at, "uhd"_l1);
    case u'f':
        if (const qsizetype end = literalToken(text, at, "fhd"_l1); end >= 0) return end;
        if (literalAt(text, at, "full"_l1)) {
            qsizetype p = at + 4;
            if (spaceAt(text, p) && literalAt(text, p + 1, "hd"_l1)) ++p;
            return literalToken(text, p, "hd"_l1);
        }
        return -1;
    case u'h':
        for (const QLatin1StringView literal : {"hd"_l1, "hevc"_l1}) {
            if (const qsizetype end = literalToken(text, at, literal); end >= 0) return end;
        }
        {
            qsizetype p = at + 1;
            if (p < text.size() && text[p] == u'.') ++p;
            if (literalAt(text, p, "26"_l1) && p + 2 < text.size() && (text[p + 2] == u'4' || text[p + 2] == u'5') &&
                noLetterAt(text, p + 3))
                return p + 3;
        }
        return -1;
    case u's':
        return literalToken(text, at, "sd"_l1);
    case u'2':
        return withOptional(text, at, "2160"_l1, "p"_l1);
    case u'1':
        return withOptional(text, at, "1080"_l1, "pi"_l1);
    case u'7':
        return withOptional(text, at, "720"_l1, "p"_l1);
    case u'5':
        return withOptional(text, at, "576"_l1, "p"_l1);
    default:
        return -1;
    }
}

qsizetype backupTokenEnd(QStringView text, qsizetype at)
{
    const char16_t first = asciiLetter(text[at].unicode());
    if (first != u'b' && first != u'r') return -1;
    for (const QLatin1StringView literal : {"backup"_l1, "bkp"_l1, "respaldo"_l1}) {
        if (const qsizetype end = literalToken(text, at, literal); end >= 0) return end;
    }
    return -1;
}

// 24\s*[/x\-]\s*7 | non[\s-]?stop, each between token boundaries
qsizetype always247TokenEnd(QStringView text, qsizetype at)
{
    if (text[at] != u'2' && asciiLetter(text[at].unicode()) != u'n') return -1;
    if (literalAt(text, at, QLatin1StringView("24"))) {
        qsizetype p = at + 2;
        while (spaceAt(text, p))
            ++p;
        if (p < text.size() &&
            (text[p] == u'/' || text[p] == u'-' || asciiLetter(text[p].unicode()) == u'x')) {
            ++p;
            while (spaceAt(text, p))
                ++p;
            if (p < text.size() && text[p] == u'7' && noLetterAt(text, p + 1)) return p + 1;
        }
    }
    if (literalAt(text, at, QLatin1StringView("non"))) {
        qsizetype p = at + 3;
        if (p < text.size() && (isPatternSpace(text[p].unicode()) || text[p] == u'-') &&
            literalAt(text, p + 1, QLatin1StringView("stop")))
            ++p;
        if (const qsizetype end = literalToken(text, p, QLatin1StringView("stop")); end >= 0) return end;
    }
    return -1;
}

// Whether a token of a kind can begin with the unit: every token begins with one of a few
// letters or digits (non-ASCII: only the Kelvin sign and the long s fold to a letter).
struct TokenStarts {
    bool ascii[128] = {};
    bool kelvinOrLongS = false;

    constexpr TokenStarts(const char* starts)
    {
        for (const char* c = starts; *c; ++c) {
            ascii[size_t(*c)] = true;
            if (*c >= 'a' && *c <= 'z') ascii[size_t(*c - 0x20)] = true;
            if (*c == 'k' || *c == 's') kelvinOrLongS = true;
        }
    }
    bool operator()(char16_t c) const
    {
        return c < 128 ? ascii[c] : kelvinOrLongS && (c == 0x212A || c == 0x017F);
    }
};

constexpr TokenStarts kQualityStarts("4ufhs2175");
constexpr TokenStarts kBackupStarts("br");
constexpr TokenStarts kAlways247Starts("2n");

// Every match of a token (found on the original text, left to right) becomes one blank.
template <class TokenEnd>
QString replaceTokens(const QString& original, const TokenStarts& starts, TokenEnd tokenEnd,
                      const std::function<void(QStringView)>& onToken)
{
    const QStringView text = original;
    const char16_t* units = text.utf16();
    QString out;
    qsizetype copied = 0;
    for (qsizetype at = 0; at < text.size();) {
        // Almost no unit can begin a token: those are passed over without trying one.
        if (!starts(units[at])) {
            ++at;
            continue;
        }
        qsizetype end = tokenEnd(text, at);
        if (end >= 0 && !noLetterBefore(text, at)) end = -1;
        if (end < 0) {
            ++at;
            continue;
        }
        if (out.isNull()) out.reserve(text.size());
        out.append(text.sliced(copied, at - copied)).append(u' ');
        onToken(text.sliced(at, end - at));
        copied = at = end;
    }
    if (out.isNull()) return original;
    return out.append(text.sliced(copied));
}

// A run of code points that are neither in `stops` nor white space, from `at`: its length in
// code points, and where it ends.
qsizetype runEnd(QStringView text, qsizetype at, char16_t stop, int* count)
{
    *count = 0;
    while (at < text.size() && text[at] != stop && !isPatternSpace(text[at].unicode())) {
        int units = 1;
        codePointAt(text, at, &units);
        at += units;
        ++*count;
    }
    return at;
}

// A letter as a case-insensitive, Unicode-aware pattern sees one.
bool isLetterFolding(char32_t c)
{
    if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (QChar::isLetter(c)) return true;
    const char32_t folded = char32_t(u_foldCase(UChar32(c), U_FOLD_CASE_DEFAULT));
    return folded != c && QChar::isLetter(folded);
}

qsizetype letterRunEnd(QStringView text, qsizetype at, int* count)
{
    *count = 0;
    while (at < text.size()) {
        int units = 1;
        if (!isLetterFolding(codePointAt(text, at, &units))) break;
        at += units;
        ++*count;
    }
    return at;
}

qsizetype skipSpacesAndBars(QStringView text, qsizetype at)
{
    while (at < text.size() && (isPatternSpace(text[at].unicode()) || text[at] == u'|'))
        ++at;
    return at;
}

qsizetype skipSpaces(QStringView text, qsizetype at)
{
    while (spaceAt(text, at))
        ++at;
    return at;
}

inline bool isDash(char16_t c)
{
    return c == u'-' || c == 0x2013 || c == 0x2014;
}

// \s?h?[)\]]?\s*$ from `at`
bool shiftTailAt(QStringView text, qsizetype at)
{
    for (const bool space : {true, false}) {
        qsizetype p = at;
        if (space) {
            if (!spaceAt(text, p)) continue;
            ++p;
        }
        if (letterAt(text, p, u'h')) ++p;
        if (p < text.size() && (text[p] == u')' || text[p] == u']')) ++p;
        if (skipSpaces(text, p) == text.size()) return true;
    }
    return false;
}

// [+\-]\s?\d{1,2} at `at`, followed by the tail: the end of the sign and digits, or -1.
qsizetype shiftAt(QStringView text, qsizetype at)
{
    if (at >= text.size() || (text[at] != u'+' && text[at] != u'-')) return -1;
    qsizetype p = at + 1;
    if (spaceAt(text, p) && digitAt(text, p + 1)) ++p;
    qsizetype end = p;
    while (digitAt(text, end) && end - p < 2)
        ++end;
    if (end == p) return -1;
    // Backing off from two digits to one leaves a digit the tail cannot take.
    return shiftTailAt(text, end) ? end : -1;
}

inline bool isTidySeparator(char16_t c)
{
    switch (c) {
    case u'-':
    case 0x2013:
    case 0x2014:
    case u'|':
    case u':':
    case 0x00B7:
    case 0x2022:
    case u'_':
    case u'/':
    case u'.':
    case u',':
        return true;
    default:
        return isPatternSpace(c);
    }
}

} // namespace

bool isLetterOrNumberFolding(char32_t c)
{
    if (isLetterOrNumber(c)) return true;
    if (c < 0x80) return false;
    const char32_t folded = char32_t(u_foldCase(UChar32(c), U_FOLD_CASE_DEFAULT));
    return folded != c && QChar::isLetterOrNumber(folded);
}

std::optional<PrefixTag> matchPrefixTag(QStringView text)
{
    const qsizetype start = skipSpacesAndBars(text, 0);
    if (start >= text.size()) return std::nullopt;
    const auto finish = [&](qsizetype tagStart, qsizetype tagEnd, qsizetype end) {
        return PrefixTag{text.sliced(tagStart, tagEnd - tagStart), skipSpacesAndBars(text, end)};
    };
    int count = 0;
    // [ tag ] and ( tag )
    for (const auto& [open, close] : {std::pair{u'[', u']'}, std::pair{u'(', u')'}}) {
        if (text[start] != open) continue;
        const qsizetype tagStart = skipSpaces(text, start + 1);
        const qsizetype tagEnd = runEnd(text, tagStart, close, &count);
        if (count < 2 || count > 6) return std::nullopt;
        const qsizetype p = skipSpaces(text, tagEnd);
        if (p < text.size() && text[p] == close) return finish(tagStart, tagEnd, p + 1);
        return std::nullopt;
    }
    const qsizetype tagEnd = letterRunEnd(text, start, &count);
    if (count < 2 || count > 6) return std::nullopt;
    // "MX:" and "MX |"
    qsizetype p = skipSpaces(text, tagEnd);
    if (p < text.size() && (text[p] == u':' || text[p] == u'|')) return finish(start, tagEnd, p + 1);
    // "LAT - "
    if (p > tagEnd && p < text.size() && isDash(text[p].unicode()) && spaceAt(text, p + 1))
        return finish(start, tagEnd, p + 2);
    return std::nullopt;
}

void forEachBracketSegment(QStringView text, const std::function<void(const BracketSegment&)>& onSegment)
{
    // Once no closing bracket of a kind is left, no opening one of that kind can match.
    qsizetype nextSquare = -2;
    qsizetype nextRound = -2;
    for (qsizetype at = 0; at < text.size();) {
        const QChar c = text[at];
        qsizetype close = -1;
        if (c == u'[') {
            if (nextSquare != -1 && nextSquare <= at) nextSquare = text.indexOf(u']', at + 1);
            close = nextSquare;
        } else if (c == u'(') {
            if (nextRound != -1 && nextRound <= at) nextRound = text.indexOf(u')', at + 1);
            close = nextRound;
        }
        if (close < 0) {
            ++at;
            continue;
        }
        onSegment(BracketSegment{at, close + 1, text.sliced(at + 1, close - at - 1)});
        at = close + 1;
    }
}

QString replaceQualityTokens(const QString& text, const std::function<void(QStringView)>& onToken)
{
    return replaceTokens(text, kQualityStarts, qualityTokenEnd, onToken);
}

QString replaceBackupTokens(const QString& text, const std::function<void()>& onToken)
{
    return replaceTokens(text, kBackupStarts, backupTokenEnd, [&](QStringView) { onToken(); });
}

QString replaceAlways247Tokens(const QString& text, const std::function<void()>& onToken)
{
    return replaceTokens(text, kAlways247Starts, always247TokenEnd, [&](QStringView) { onToken(); });
}

bool containsAlways247Token(QStringView text)
{
    for (qsizetype at = 0; at < text.size(); ++at) {
        if (!kAlways247Starts(text[at].unicode())) continue;
        if (always247TokenEnd(text, at) >= 0 && noLetterBefore(text, at)) return true;
    }
    return false;
}

std::optional<TimeShift> matchTimeShift(QStringView text)
{
    // The match that starts first: a sign at the very start, or after a blank or bracket (where
    // the match starts).
    for (qsizetype sign = 0; sign < text.size(); ++sign) {
        const QChar c = text[sign];
        if (c != u'+' && c != u'-') continue;
        if (sign > 0) {
            const QChar before = text[sign - 1];
            if (!isPatternSpace(before.unicode()) && before != u'(' && before != u'[') continue;
        }
        const qsizetype end = shiftAt(text, sign);
        if (end >= 0) return TimeShift{sign == 0 ? 0 : sign - 1, text.sliced(sign, end - sign)};
    }
    return std::nullopt;
}

bool startsWithEventNumber(QStringView text)
{
    for (const char* word : {"event", "evento", "ppv"}) {
        if (!literalAt(text, 0, QLatin1StringView(word))) continue;
        if (digitAt(text, skipSpaces(text, qsizetype(strlen(word))))) return true;
    }
    return false;
}

std::optional<QStringView> guideIdCountry(QStringView guideId)
{
    // Only the last dot can begin the suffix: nothing after it may hold another.
    const qsizetype dot = guideId.lastIndexOf(u'.');
    if (dot < 0 || dot + 3 > guideId.size()) return std::nullopt;
    if (!asciiLetter(guideId[dot + 1].unicode()) || !asciiLetter(guideId[dot + 2].unicode()))
        return std::nullopt;
    if (dot + 3 < guideId.size() && guideId[dot + 3] != u'@') return std::nullopt;
    return guideId.sliced(dot + 1, 2);
}

// Whether tidying would change nothing: no empty brackets, no blank runs, no separators or
// blanks at the ends.
bool isTidy(QStringView text)
{
    if (text.isEmpty()) return true;
    if (isTidySeparator(text.front().unicode()) || isTidySeparator(text.back().unicode())) return false;
    if (isTrimSpace(text.front().unicode()) || isTrimSpace(text.back().unicode())) return false;
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        const QChar c = text[i];
        if (isPatternSpace(c.unicode()) && isPatternSpace(text[i + 1].unicode())) return false;
        if (c == u'(' || c == u'[') {
            const qsizetype p = skipSpaces(text, i + 1);
            if (p < text.size() && text[p] == (c == u'(' ? u')' : u']')) return false;
        }
    }
    return true;
}

QString tidyName(const QString& original)
{
    if (isTidy(original)) return original;
    const QStringView text = original;
    // One pass into one buffer: empty brackets become a blank ("Canal ( )" is "Canal"), then a
    // run of two or more blanks becomes one (a lone one stays as it is).
    QString out(text.size(), Qt::Uninitialized);
    char16_t* const units = reinterpret_cast<char16_t*>(out.data());
    qsizetype size = 0;
    qsizetype blanks = 0;
    char16_t firstBlank = u' ';
    const auto put = [&](char16_t c) {
        if (isPatternSpace(c)) {
            if (blanks++ == 0) firstBlank = c;
            return;
        }
        if (blanks) units[size++] = blanks == 1 ? firstBlank : u' ';
        blanks = 0;
        units[size++] = c;
    };
    for (qsizetype i = 0; i < text.size();) {
        const char16_t c = text[i].unicode();
        if (c == u'(' || c == u'[') {
            const qsizetype p = skipSpaces(text, i + 1);
            if (p < text.size() && text[p] == (c == u'(' ? u')' : u']')) {
                put(u' ');
                i = p + 1;
                continue;
            }
        }
        put(c);
        ++i;
    }
    if (blanks) units[size++] = blanks == 1 ? firstBlank : u' ';
    // Then the ends: blanks, separators, blanks again.
    QStringView tidy = trimText(QStringView(units, size));
    qsizetype begin = 0;
    qsizetype end = tidy.size();
    while (begin < end && isTidySeparator(tidy[begin].unicode()))
        ++begin;
    while (end > begin && isTidySeparator(tidy[end - 1].unicode()))
        --end;
    tidy = trimText(tidy.sliced(begin, end - begin));
    std::memmove(units, tidy.utf16(), size_t(tidy.size()) * sizeof(char16_t));
    out.truncate(tidy.size());
    return out;
}

QString lettersNumbersAndPlus(QStringView text)
{
    QString out(text.size(), Qt::Uninitialized);
    char16_t* const units = reinterpret_cast<char16_t*>(out.data());
    qsizetype size = 0;
    forEachWord(text, [&](QStringView word) {
        std::memcpy(units + size, word.utf16(), size_t(word.size()) * sizeof(char16_t));
        size += word.size();
    });
    out.truncate(size);
    return out;
}
