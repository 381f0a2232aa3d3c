#pragma once

#include <QString>
#include <QStringView>

#include <functional>
#include <optional>

// The classifier's name patterns, written as scanners over UTF-16 (a regular-expression engine
// costs several microseconds a channel). They keep the patterns' meanings: case-insensitive with
// Unicode case folding (so the Kelvin sign is a "k" and the long s an "s"), letters and numbers
// of every script around tokens, white space as in ECMAScript (U+FEFF included, U+0085 not)
// and ASCII digits only.

// A letter or number as a case-insensitive, Unicode-aware pattern sees one: also the few marks
// whose case folding is a letter.
bool isLetterOrNumberFolding(char32_t c);

// A leading tag in one of four forms, "[MX] ", "(ES) ", "MX: " or "MX | ", "LAT - ", with the
// blanks and bars around it: the tag's text and where the match ends.
struct PrefixTag {
    QStringView tag;
    qsizetype end;
};
std::optional<PrefixTag> matchPrefixTag(QStringView text);

// Every bracketed segment, "[...]" or "(...)", left to right: its whole text with the brackets
// and its inner text.
struct BracketSegment {
    qsizetype start;
    qsizetype end;
    QStringView inner;
};
void forEachBracketSegment(QStringView text, const std::function<void(const BracketSegment&)>& onSegment);

// Each token becomes one blank; `onToken` sees its text. A text without tokens comes back
// shared, not copied. Quality tokens: 4K, UHD, FHD, Full HD,
// HD, SD, HEVC, H.264/H.265, 2160p, 1080p/i, 720p, 576p, 480p.
QString replaceQualityTokens(const QString& text, const std::function<void(QStringView)>& onToken);
// backup, bkp, respaldo
QString replaceBackupTokens(const QString& text, const std::function<void()>& onToken);
// 24/7, 24x7, 24-7, non stop, non-stop, nonstop
QString replaceAlways247Tokens(const QString& text, const std::function<void()>& onToken);
bool containsAlways247Token(QStringView text);

// A time shift at the end of a text ("HBO +1", "Canal (+2h)"): where the match starts (its
// leading blank or bracket included) and the sign with its digits.
struct TimeShift {
    qsizetype start;
    QStringView shift;
};
std::optional<TimeShift> matchTimeShift(QStringView text);

// "event 12", "evento3", "ppv 1" at the start of a folded text.
bool startsWithEventNumber(QStringView text);

// The two letters of a guide id's country suffix ("cnn.us", "canal5.mx@SD").
std::optional<QStringView> guideIdCountry(QStringView guideId);

// Empty brackets and runs of blanks go, and separators at both ends ("- Canal 5 |").
QString tidyName(const QString& text);

// Only letters, numbers and "+".
QString lettersNumbersAndPlus(QStringView text);
