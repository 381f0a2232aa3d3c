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
    // Every token begins with one of these.
    switch (asciiLetter(text[at].unicode()) ? asciiLetter(text[at].unicode()) : text[at].unicode()) {
    case u'4':
    case u'u':
    case u'f':
    case u'h':
    case u's':
    case u'2':
    case u'1':
    case u'7':
    case u'5':
        break;
    default:
        return -1;
    }
    for (const QLatin1StringView literal : {"4k"_l1, "uhd"_l1, "fhd"_l1}) {
        if (const qsizetype end = literalToken(text, at, literal); end >= 0) return end;
    }
    if (literalAt(text, at, QLatin1StringView("full"))) {
        qsizetype p = at + 4;
        if (spaceAt(text, p) && literalAt(text, p + 1, QLatin1StringView("hd"))) ++p;
        if (const qsizetype end = literalToken(text, p, QLatin1StringView("hd")); end >= 0) return end;
    }
    for (const QLatin1StringView literal : {"hd"_l1, "sd"_l1, "hevc"_l1}) {
        if (const qsizetype end = literalToken(text, at, literal); end >= 0) return end;
    }
    if (letterAt(text, at, u'h')) {
        qsizetype p = at + 1;
        if (p < text.size() && text[p] == u'.') ++p;
        if (literalAt(text, p, QLatin1StringView("26")) && p + 2 < text.size() &&
            (text[p + 2] == u'4' || text[p + 2] == u'5') && noLetterAt(text, p + 3))
            return p + 3;
    }
    if (const qsizetype end = withOptional(text, at, QLatin1StringView("2160"), QLatin1StringView("p"));
        end >= 0)
        return end;
    if (const qsizetype end = withOptional(text, at, QLatin1StringView("1080"), QLatin1StringView("pi"));
        end >= 0)
        return end;
    for (const char* literal : {"720", "576", "480"}) {
        if (const qsizetype end = withOptional(text, at, QLatin1StringView(literal), QLatin1StringView("p"));
            end >= 0)
            return end;
    }
    return -1;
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

// Every match of a token (found on the original text, left to right) becomes one blank.
template <class TokenEnd>
QString replaceTokens(const QString& original, TokenEnd tokenEnd,
                      const std::function<void(QStringView)>& onToken)
{
    const QStringView text = original;
    QString out;
    qsizetype copied = 0;
    for (qsizetype at = 0; at < text.size();) {
        // The token is tried first: it fails on its first unit almost everywhere.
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

// Runs of two or more blanks become one, then the ends are trimmed.
QString collapseBlanks(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        if (isPatternSpace(text[i].unicode()) && spaceAt(text, i + 1)) {
            out.append(u' ');
            i = skipSpaces(text, i);
            continue;
        }
        out.append(text[i++]);
    }
    return trimText(out);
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
    return replaceTokens(text, qualityTokenEnd, onToken);
}

QString replaceBackupTokens(const QString& text, const std::function<void()>& onToken)
{
    return replaceTokens(text, backupTokenEnd, [&](QStringView) { onToken(); });
}

QString replaceAlways247Tokens(const QString& text, const std::function<void()>& onToken)
{
    return replaceTokens(text, always247TokenEnd, [&](QStringView) { onToken(); });
}

bool containsAlways247Token(QStringView text)
{
    for (qsizetype at = 0; at < text.size(); ++at) {
        if (always247TokenEnd(text, at) >= 0 && noLetterBefore(text, at)) return true;
    }
    return false;
}

std::optional<TimeShift> matchTimeShift(QStringView text)
{
    for (qsizetype start = 0; start < text.size(); ++start) {
        const QChar c = text[start];
        for (const qsizetype sign :
             {start == 0 ? qsizetype(0) : qsizetype(-1),
              isPatternSpace(c.unicode()) || c == u'(' || c == u'[' ? start + 1 : qsizetype(-1)}) {
            if (sign < 0) continue;
            const qsizetype end = shiftAt(text, sign);
            if (end >= 0) return TimeShift{start, text.sliced(sign, end - sign)};
        }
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
    // Empty brackets go first: "Canal ( )" is "Canal".
    QString unbracketed;
    unbracketed.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text[i];
        if (c == u'(' || c == u'[') {
            const qsizetype p = skipSpaces(text, i + 1);
            if (p < text.size() && text[p] == (c == u'(' ? u')' : u']')) {
                unbracketed.append(u' ');
                i = p + 1;
                continue;
            }
        }
        unbracketed.append(c);
        ++i;
    }
    QString collapsed = collapseBlanks(unbracketed);
    qsizetype begin = 0;
    qsizetype end = collapsed.size();
    while (begin < end && isTidySeparator(collapsed[begin].unicode()))
        ++begin;
    while (end > begin && isTidySeparator(collapsed[end - 1].unicode()))
        --end;
    return collapseBlanks(QStringView(collapsed).sliced(begin, end - begin));
}

QString lettersNumbersAndPlus(QStringView text)
{
    QString out;
    out.reserve(text.size());
    forEachWord(text, [&out](QStringView word) { out.append(word); });
    return out;
}
