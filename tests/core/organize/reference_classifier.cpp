/*
 * Works out a channel's profile from its texts with regular expressions, one step at a time.
 * classify takes leading tags, flag brackets and quality, backup and round-the-clock tokens out of
 * the name, which leaves a clean name and a key for grouping copies, then settles country,
 * language, type and genre. groupInfo examines a group title in a similar way and caches the
 * result per title; classify fills country, language and quality from it where they are still
 * open, and starts the genre scores from it. Patterns are compiled once, and the vocabulary and
 * lexicon are shared.
 */
#include "reference_classifier.h"

#include "core/models/text_rules.h"
#include "core/organize/adult_label.h"
#include "core/organize/text_normalize.h"

#include <QRegularExpression>

namespace {

// The ECMAScript white space set (PCRE's \s lacks U+FEFF and takes U+0085), spelled out.
const QString S = QStringLiteral(
    "\\t\\n\\x{0B}\\f\\r "
    "\\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}\\x{205F}\\x{3000}\\x{FEFF}");

// \s and \d as ECMAScript means them, inside and outside classes.
QString spelled(const QString& pattern)
{
    // Walks the pattern once and tracks whether a class is open: "\s*" becomes "[" + S + "]*",
    // while in "[\s|]" S goes in bare, as a bracket of its own would end the class early.
    QString out;
    bool inClass = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        // An escape is copied as a pair and skips the bracket test, so "\]" does not close a class
        // and "\[" does not open one.
        if (c == u'\\' && i + 1 < pattern.size()) {
            const QChar next = pattern[++i];
            if (next == u's')
                out += inClass ? S : u'[' + S + u']';
            else if (next == u'd')
                out += inClass ? QStringLiteral("0-9") : QStringLiteral("[0-9]");
            else
                out += c + QString(next);
            continue;
        }
        if (c == u'[' && !inClass)
            inClass = true;
        else if (c == u']' && inClass)
            inClass = false;
        out += c;
    }
    return out;
}

// Patterns compiled case-insensitive (the eight named ones) or not; "$" is the end only.
QRegularExpression re(const QString& pattern, bool caseInsensitive)
{
    QRegularExpression::PatternOptions options;
    if (caseInsensitive) options |= QRegularExpression::CaseInsensitiveOption;
    QRegularExpression expression(spelled(pattern), options);
    Q_ASSERT(expression.isValid());
    return expression;
}

// Under a case-insensitive Unicode pattern a letter class also takes U+0345, whose case
// folding is a letter.
const QString LN = QStringLiteral("\\p{L}\\p{N}\\x{345}");

// The tag lands in one of four groups: "[ES]", "(ES)", "ES:" or "ES|", and "ES - ". The dash form
// needs white space on both sides, so "ab-cd" stays whole.
const QRegularExpression& prefixTag()
{
    static const QRegularExpression r = re(
        QStringLiteral(
            "^[\\s|]*(?:\\[\\s*([^\\]\\s]{2,6})\\s*\\]|\\(\\s*([^)\\s]{2,6})\\s*\\)|([\\p{L}\\x{345}]{2,6})"
            "\\s*[:|]|([\\p{L}\\x{345}]{2,6})\\s+[-–—]\\s)[\\s|]*"),
        true);
    return r;
}

const QRegularExpression& bracketSegment()
{
    static const QRegularExpression r = re(QStringLiteral("\\[([^\\]]*)\\]|\\(([^)]*)\\)"), true);
    return r;
}

// A token must have no letter or digit on either side: "ESPN HD" holds one, "HDTV" does not.
const QRegularExpression& qualityToken()
{
    static const QRegularExpression r =
        re(QStringLiteral(
               "(?<![%1])(?:4k|uhd|fhd|full\\s?hd|hd|sd|hevc|h\\.?26[45]|2160p?|1080[pi]?|720p?|576p?|"
               "480p?)(?![%1])")
               .arg(LN),
           true);
    return r;
}

const QRegularExpression& backupToken()
{
    static const QRegularExpression r =
        re(QStringLiteral("(?<![%1])(?:backup|bkp|respaldo)(?![%1])").arg(LN), true);
    return r;
}

const QRegularExpression& always247Token()
{
    static const QRegularExpression r = re(
        QStringLiteral("(?<![%1])24\\s*[/x\\-]\\s*7(?![%1])|(?<![%1])non[\\s-]?stop(?![%1])").arg(LN), true);
    return r;
}

// Takes a sign and one or two digits at the end of the text: "Uno +1" gives "+1" and "Uno (+2h)"
// gives "+2". In "Canal+1" the sign follows a letter, so nothing matches.
const QRegularExpression& timeShift()
{
    static const QRegularExpression r =
        re(QStringLiteral("(?:^|[\\s(\\[])([+\\-]\\s?\\d{1,2})\\s?h?[)\\]]?\\s*\\z"), true);
    return r;
}

const QRegularExpression& eventNumber()
{
    static const QRegularExpression r = re(QStringLiteral("^(?:event|evento|ppv)\\s*\\d+"), true);
    return r;
}

// Takes two letters after the last dot, with an optional "@" part behind them: "uno.mx@hd" gives
// "mx". Whether they name a country is left to the vocabulary.
const QRegularExpression& tvgIdCountry()
{
    static const QRegularExpression r = re(QStringLiteral("\\.([a-z]{2})(?:@[^.]*)?\\z"), true);
    return r;
}

// Matches are found in the original text, so a replacement is not searched again. The function
// runs once per match, from left to right, and callers use it to note what was found as well as to
// give the new text.
QString replaceAll(const QString& text, const QRegularExpression& pattern,
                   const std::function<QString(const QRegularExpressionMatch&)>& with)
{
    QString out;
    qsizetype from = 0;
    for (auto it = pattern.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        out += text.mid(from, match.capturedStart() - from) + with(match);
        from = match.capturedEnd();
    }
    return out + text.mid(from);
}

// Compiled patterns are filed under the address of the pattern, not its characters, so callers
// have to pass string literals. These patterns are case-sensitive.
QString replaced(const QString& text, const char* pattern, const QString& with)
{
    static QHash<const char*, QRegularExpression> compiled;
    auto found = compiled.find(pattern);
    if (found == compiled.end()) found = compiled.insert(pattern, re(QString::fromUtf8(pattern), false));
    return QString(text).replace(*found, with);
}

QString trimmed(const QString& text)
{
    return trimText(text);
}

// Flattens a meaning to "country:" or "lang:" and its code. Callers cut the code off with mid(8)
// and mid(5), the lengths of the two prefixes, so texts and numbers have to change together.
std::optional<QString> tagMeaningOf(const QString& tag)
{
    const std::optional<TagMeaning> meaning = tagMeaning(tag);
    if (!meaning) return std::nullopt;
    return (meaning->kind == TagMeaning::Kind::country ? QStringLiteral("country:")
                                                       : QStringLiteral("lang:")) +
           meaning->code;
}

ChannelQuality qualityOf(const QString& token)
{
    // "Full HD" becomes "fullhd" and "H.265" becomes "h265". Codec names are cut from a name like
    // other quality tokens but tell no resolution, so they give unknown.
    const QString plain = replaced(foldText(token), "[\\s.]", QString());
    if (plain == QLatin1StringView("fullhd")) return ChannelQuality::fhd;
    if (plain.startsWith(QLatin1StringView("h26")) || plain == QLatin1StringView("hevc"))
        return ChannelQuality::unknown;
    return ChannelVocabulary::shared().qualityWord(plain).value_or(ChannelQuality::unknown);
}

QString tidy(const QString& text)
{
    // Brackets emptied by earlier cuts go first, since the spaces they leave need the later steps:
    // "Uno () - " becomes "Uno -" and then "Uno".
    QString t = replaced(text, "\\(\\s*\\)|\\[\\s*\\]", QStringLiteral(" "));
    t = trimmed(replaced(t, "\\s{2,}", QStringLiteral(" ")));
    t = replaced(t, "^[\\s\\-–—|:·•_/.,]+", QString());
    t = replaced(t, "[\\s\\-–—|:·•_/.,]+\\z", QString());
    return trimmed(replaced(t, "\\s{2,}", QStringLiteral(" ")));
}

QString alnum(const QString& text)
{
    return replaced(text, "[^\\p{L}\\p{N}+]", QString());
}

// Expects folded text. The plus counts as part of a word, so "18+" and "+18" survive for classify
// to compare; empty pieces at either end are dropped.
QStringList words(const QString& folded)
{
    QStringList list;
    static const QRegularExpression separators = re(QStringLiteral("[^\\p{L}\\p{N}+]+"), false);
    for (const QString& piece : folded.split(separators))
        if (!piece.isEmpty()) list.append(piece);
    return list;
}

// For kind 0 the flags may be partly filled, as segmentKind notes them before it meets an unknown
// word, so they count for kind 2 alone.
struct Segment {
    int kind = 0; // 0 unknown, 1 region, 2 flags
    QString region;
    QStringList tags;
    std::optional<ChannelQuality> quality;
    bool backup = false;
    bool always247 = false;
};

Segment segmentKind(const QString& text)
{
    const ChannelVocabulary& vocabulary = ChannelVocabulary::shared();
    Segment segment;
    const QString t = trimmed(text);
    if (t.isEmpty()) return segment;
    const QString folded = foldText(t);
    const QString plain = trimmed(
        replaced(replaced(folded, "[^\\p{L}\\p{N} ]", QStringLiteral(" ")), "\\s+", QStringLiteral(" ")));
    if (auto region = vocabulary.multiWordRegion(plain) ? vocabulary.multiWordRegion(plain)
                                                        : vocabulary.oneWordRegion(plain)) {
        segment.kind = 1;
        segment.region = *region;
        return segment;
    }
    static const QRegularExpression shiftSegment = re(QStringLiteral("^[+\\-]\\s?\\d{1,2}\\s?h?\\z"), false);
    // "+1h" gives the region "+1". Texts with 18 are left out, because "+18" marks an age and not
    // a shift in hours.
    if (shiftSegment.match(folded).hasMatch() && !folded.contains(QLatin1StringView("18"))) {
        segment.kind = 1;
        segment.region = replaced(folded, "[\\sh]", QString());
        return segment;
    }
    bool valid;
    // Tested on the unsplit text, because words() would turn "24/7" into "24" and "7". Other words
    // in such a segment are not looked at.
    if (always247Token().match(t).hasMatch()) {
        segment.always247 = true;
        valid = true;
    } else {
        const QStringList list = words(folded);
        valid = !list.isEmpty();
        // One word without a known meaning makes the whole segment unknown, and it then stays in
        // the name. "full" and "ppv" are let through without a note, so "full hd" counts by its
        // "hd". Of several qualities the highest rank is kept.
        for (const QString& word : list) {
            if (const auto quality = vocabulary.qualityWord(word)) {
                if (!segment.quality || rank(*quality) > rank(*segment.quality)) segment.quality = quality;
            } else if (vocabulary.isWord(word, ChannelVocabulary::backupWord)) {
                segment.backup = true;
            } else if (word == QLatin1StringView("full") || word == QLatin1StringView("ppv")) {
            } else if (vocabulary.isWord(word, ChannelVocabulary::always247Word)) {
                segment.always247 = true;
            } else if (const auto meaning = tagMeaningOf(word)) {
                segment.tags.append(*meaning);
            } else {
                valid = false;
            }
        }
    }
    if (valid) segment.kind = 2;
    return segment;
}

QStringList attributeParts(const QString& attribute)
{
    QStringList parts;
    static const QRegularExpression separators = re(QStringLiteral("[;,|/\\s]+"), false);
    for (const QString& piece : attribute.split(separators)) {
        const QString part = foldText(trimmed(piece));
        if (!part.isEmpty()) parts.append(part);
    }
    return parts;
}

std::optional<QString> declaredCountry(const std::optional<QString>& attribute)
{
    if (!attribute) return std::nullopt;
    for (const QString& part : attributeParts(*attribute)) {
        const auto meaning = tagMeaningOf(part);
        if (meaning && meaning->startsWith(QLatin1StringView("country:"))) return meaning->mid(8);
        // Reached when the tag lookup gives no country for "ar"; in a country attribute it is
        // taken as one.
        if (part == QLatin1StringView("ar")) return QStringLiteral("AR");
        if (const auto code = ChannelVocabulary::shared().countryNamed(part)) return QString(*code);
    }
    return std::nullopt;
}

std::optional<QString> declaredLanguage(const std::optional<QString>& attribute)
{
    if (!attribute) return std::nullopt;
    const ChannelVocabulary& vocabulary = ChannelVocabulary::shared();
    // A part is tried as a code, then as a code with a region ("es-mx" gives "es"), then as a
    // language name, and with three letters also as a tag. The first part that fits decides.
    for (const QString& part : attributeParts(*attribute)) {
        if (vocabulary.languageCode(part)) return part;
        static const QRegularExpression dash = re(QStringLiteral("[-_]"), false);
        if (part.indexOf(dash) == 2 && vocabulary.languageCode(part.left(2))) return part.left(2);
        if (const auto code = vocabulary.languageNamed(part)) return QString(*code);
        if (part.size() == 3) {
            const auto meaning = tagMeaningOf(part);
            if (meaning && meaning->startsWith(QLatin1StringView("lang:")) && vocabulary.tagWord(part))
                return meaning->mid(5);
        }
    }
    return std::nullopt;
}

std::optional<std::pair<QString, QString>> trailingRegionOf(const QString& text)
{
    // The pair holds the region and the text before it: "Canal Uno +1" gives "+1" and "Canal Uno".
    // A shift needs some text before it, and +18 and -18 are age marks.
    const QRegularExpressionMatch match = timeShift().match(text);
    if (match.hasMatch()) {
        const QString before = trimmed(text.left(match.capturedStart()));
        const QString shift = replaced(match.captured(1), "\\s", QString());
        if (!before.isEmpty() && shift != QLatin1StringView("+18") && shift != QLatin1StringView("-18"))
            return std::pair{shift, before};
    }
    static const QRegularExpression blanks = re(QStringLiteral("\\s+"), false);
    const QStringList list = trimmed(text).split(blanks);
    if (list.size() < 2) return std::nullopt;
    const ChannelVocabulary& vocabulary = ChannelVocabulary::shared();
    // The longest tail comes first, so a region of several words is not cut to its last one. At
    // least one word has to remain: with three words, n = 3 is skipped.
    for (const int n : {3, 2, 1}) {
        if (list.size() <= n) continue;
        const QString tail =
            trimmed(replaced(foldText(list.mid(list.size() - n).join(u' ')), "[^\\p{L}\\p{N} ]", QString()));
        const auto region = n == 1 ? vocabulary.oneWordRegion(tail) : vocabulary.multiWordRegion(tail);
        if (region) return std::pair{QString(*region), list.first(list.size() - n).join(u' ')};
    }
    return std::nullopt;
}

// Leading tags: at most three, up to one without meaning.
template <class OnTag> QString withoutTags(QString text, OnTag onTag)
{
    for (int i = 0; i < 3; ++i) {
        const QRegularExpressionMatch match = prefixTag().match(text);
        if (!match.hasMatch()) break;
        QString tag;
        for (int g = 1; g <= 4; ++g) {
            if (match.capturedStart(g) >= 0) {
                tag = match.captured(g);
                break;
            }
        }
        const auto meaning = tagMeaningOf(foldText(tag));
        // A tag without meaning stays in the text and ends the search, as it may belong to the
        // name itself.
        if (!meaning) break;
        onTag(*meaning);
        text = text.mid(match.capturedEnd());
    }
    return text;
}

} // namespace

ReferenceClassifier::GroupInfo ReferenceClassifier::groupInfo(const QString& title)
{
    // The result depends on the title alone, so clearing the full cache costs work but changes no
    // result.
    if (m_groups.contains(title)) return m_groups.value(title);
    if (m_groups.size() >= ChannelClassifier::maxCachedGroups) m_groups.clear();
    const ChannelVocabulary& vocabulary = ChannelVocabulary::shared();
    GroupInfo info;
    QString rest = withoutTags(title, [&](const QString& meaning) {
        if (meaning.startsWith(QLatin1StringView("country:")) && info.country.isEmpty())
            info.country = meaning.mid(8);
        if (meaning.startsWith(QLatin1StringView("lang:")) && info.language.isEmpty())
            info.language = meaning.mid(5);
    });
    // Tokens give way to spaces before the title is split into words, so they are not scored as
    // genre words. The round-the-clock pass below has to come before the split too, or "24/7"
    // would break in two.
    rest = replaceAll(rest, qualityToken(), [&](const QRegularExpressionMatch& m) {
        const ChannelQuality quality = qualityOf(m.captured());
        if (!info.quality || rank(quality) > rank(*info.quality)) info.quality = quality;
        return QStringLiteral(" ");
    });
    bool always247 = false;
    rest = replaceAll(rest, always247Token(), [&](const QRegularExpressionMatch&) {
        always247 = true;
        return QStringLiteral(" ");
    });
    const QString folded = foldText(rest);
    const QStringList list = words(folded);
    if (info.country.isEmpty()) {
        // The added spaces make the search match whole words, names of several words included:
        // "oman" is not found in "woman". The vocabulary's order, not the position in the title,
        // decides between two countries.
        const QString spaced = u' ' + list.join(u' ') + u' ';
        for (const auto& [name, code] : vocabulary.countryNames()) {
            if (spaced.contains(u' ' + name + u' ')) {
                info.country = code;
                break;
            }
        }
    }
    if (info.language.isEmpty()) {
        for (const QString& word : list) {
            if (const auto code = vocabulary.languageNamed(word)) {
                info.language = *code;
                break;
            }
        }
    }
    // "Adult Swim" is a channel brand, so its two words score nothing and the title is not taken
    // as adult, even where the label test would say so.
    const bool adultSwim = folded.contains(QLatin1StringView("adult swim"));
    for (const QString& word : list) {
        if (adultSwim && (word == QLatin1StringView("adult") || word == QLatin1StringView("swim"))) continue;
        GenreLexicon::shared().score(word, 3, info.scores);
    }
    for (const QString& word : list) {
        if (vocabulary.isWord(word, ChannelVocabulary::radioWord)) {
            info.type = ChannelType::radio;
            break;
        }
    }
    // A type set by a radio word stands, and pay-per-view in turn goes before round-the-clock, as
    // each later check needs the type still open.
    for (const QString& word : list) {
        if (!info.type && vocabulary.isWord(word, ChannelVocabulary::payPerViewGroupWord))
            info.type = ChannelType::ppv;
    }
    bool word247 = false;
    for (const QString& word : list)
        word247 = word247 || vocabulary.isWord(word, ChannelVocabulary::always247Word);
    if (!info.type && (always247 || word247)) info.type = ChannelType::always247;
    info.adult = !adultSwim && (isAdultLabel(title) || info.scores[size_t(indexOf(ChannelGenre::adult))] > 0);
    m_groups.insert(title, info);
    return info;
}

ChannelProfile ReferenceClassifier::classify(const ChannelTexts& channel)
{
    const ChannelVocabulary& vocabulary = ChannelVocabulary::shared();
    const QString name = trimmed(channel.name);
    const QString title = channel.group ? trimmed(*channel.group) : QString();
    const std::optional<GroupInfo> group = title.isEmpty() ? std::nullopt : std::optional(groupInfo(title));

    QString country, language;
    ChannelQuality quality = ChannelQuality::unknown;
    bool qualityFound = false, backup = false, always247 = false;
    std::optional<QString> region;
    QStringList regionTexts;
    // The first country and the first language win, so leading tags go before tags in brackets.
    const auto tag = [&](const QString& meaning) {
        if (meaning.startsWith(QLatin1StringView("country:"))) {
            if (country.isEmpty()) country = meaning.mid(8);
        } else if (language.isEmpty()) {
            language = meaning.mid(5);
        }
    };
    // An unknown quality also counts as found. A name whose one quality token is "HEVC" therefore
    // stays unknown and does not take the group's quality.
    const auto foundQuality = [&](ChannelQuality q) {
        if (!qualityFound || rank(quality) < rank(q)) quality = q;
        qualityFound = true;
    };

    const QString rest = withoutTags(name, tag);
    // Segments that hold flags are cut out and their marks noted; regions and unknown segments
    // stay in the displayed name.
    const QString display = replaceAll(rest, bracketSegment(), [&](const QRegularExpressionMatch& m) {
        const QString inner = m.capturedStart(1) >= 0 ? m.captured(1) : m.captured(2);
        const Segment segment = segmentKind(inner);
        if (segment.kind == 2) {
            for (const QString& meaning : segment.tags)
                tag(meaning);
            if (segment.quality) foundQuality(*segment.quality);
            backup = backup || segment.backup;
            always247 = always247 || segment.always247;
            return QStringLiteral(" ");
        }
        if (segment.kind == 1) {
            if (!region) region = segment.region;
            regionTexts.append(m.captured());
        }
        return m.captured();
    });
    // The key drops region segments that the clean name keeps, so copies that differ in the region
    // alone get one key.
    QString key = display;
    for (const QString& text : regionTexts) {
        const qsizetype at = key.indexOf(text);
        if (at >= 0) key.replace(at, text.size(), QStringLiteral(" "));
    }
    const auto strip = [&](QString text) {
        text = replaceAll(text, qualityToken(), [&](const QRegularExpressionMatch& m) {
            foundQuality(qualityOf(m.captured()));
            return QStringLiteral(" ");
        });
        text = replaceAll(text, backupToken(), [&](const QRegularExpressionMatch&) {
            backup = true;
            return QStringLiteral(" ");
        });
        return replaceAll(text, always247Token(), [&](const QRegularExpressionMatch&) {
            always247 = true;
            return QStringLiteral(" ");
        });
    };
    QString cleanName = tidy(strip(display));
    QString keyBase = tidy(strip(key));
    if (!region) {
        // "Canal Uno +1" keeps its clean name, but the region becomes "+1" and the key "canaluno".
        if (const auto trailing = trailingRegionOf(keyBase)) {
            region = trailing->first;
            keyBase = trailing->second;
        }
    }
    // A name made up of marks alone, such as "HD", would end up empty, so it keeps its full text.
    if (cleanName.isEmpty()) cleanName = name;
    const QString groupKey = alnum(foldText(keyBase.isEmpty() ? cleanName : keyBase));
    const QString foldedName = foldText(cleanName);
    const QStringList nameWords = words(foldedName);

    // Declared attributes replace what the tags of the name gave. The ending of the guide id and
    // then the group fill in what is still empty.
    if (const auto declared = declaredCountry(channel.country)) country = *declared;
    if (const auto declared = declaredLanguage(channel.language)) language = *declared;
    if (country.isEmpty() && channel.tvgId) {
        const QRegularExpressionMatch match = tvgIdCountry().match(trimmed(*channel.tvgId));
        if (match.hasMatch()) {
            if (const auto code = vocabulary.countryCode(lowerCased(match.captured(1)))) country = *code;
        }
    }
    if (group) {
        if (country.isEmpty()) country = group->country;
        if (language.isEmpty()) language = group->language;
        if (!qualityFound && group->quality) quality = *group->quality;
    }
    // Comes after the country sources, since a country from any of them can supply the language.
    if (language.isEmpty() && !country.isEmpty()) {
        if (const auto code = vocabulary.languageOfCountry(QLatin1StringView(country.toLatin1())))
            language = *code;
    }

    const auto has = [&](auto test) { return std::any_of(nameWords.begin(), nameWords.end(), test); };
    const ChannelType groupType = group && group->type ? *group->type : ChannelType::regular;
    ChannelType type = ChannelType::regular;
    if (groupType == ChannelType::radio ||
        has([&](const QString& w) { return vocabulary.isWord(w, ChannelVocabulary::radioWord); }))
        type = ChannelType::radio;
    else if (groupType == ChannelType::ppv || nameWords.contains(QStringLiteral("ppv")) ||
             eventNumber().match(foldedName).hasMatch())
        type = ChannelType::ppv;
    else if (always247 || groupType == ChannelType::always247 ||
             has([&](const QString& w) { return vocabulary.isWord(w, ChannelVocabulary::always247Word); }))
        type = ChannelType::always247;

    // Starts from the group's scores, built with weight 3 for a word; words of the name are added
    // with weight 2.
    GenreScores scores = group ? group->scores : GenreScores{};
    for (const QString& word : nameWords)
        GenreLexicon::shared().score(word, 2, scores);
    const bool adult = (group && group->adult) || has([&](const QString& w) {
                           return vocabulary.isWord(w, ChannelVocabulary::adultNameWord) ||
                                  w == QLatin1StringView("+18") || w == QLatin1StringView("18+") ||
                                  w.startsWith(QLatin1StringView("porn")) ||
                                  w.startsWith(QLatin1StringView("erotic"));
                       });
    ChannelGenre genre = ChannelGenre::other;
    if (adult) {
        genre = ChannelGenre::adult;
    } else {
        // A genre needs a score above 0, and on a tie the lower index wins, as a later score has
        // to be greater: with 3 and 3 the first stays.
        int best = 0;
        for (int g = 0; g <= indexOf(ChannelGenre::lifestyle); ++g) {
            if (scores[size_t(g)] > best) {
                best = scores[size_t(g)];
                genre = ChannelGenre(g);
            }
        }
        // Radio without a scored genre counts as music.
        if (genre == ChannelGenre::other && type == ChannelType::radio) genre = ChannelGenre::music;
    }

    // The fields hold views into these two arrays, so the arrays must live until the profile is
    // built.
    const QByteArray languageCode = language.toLatin1();
    const QByteArray countryCode = country.toLatin1();
    ChannelProfile::Fields fields;
    fields.genre = genre;
    fields.quality = quality;
    fields.type = type;
    fields.language = QLatin1StringView(languageCode);
    fields.country = QLatin1StringView(countryCode);
    if (region) fields.region = QStringView(*region);
    fields.adult = adult;
    fields.backup = backup;
    fields.cleanName = cleanName;
    fields.groupKey = groupKey;
    return ChannelProfile(fields);
}
