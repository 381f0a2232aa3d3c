/*
 * Turns a channel's raw name, group and attributes into a profile. run() does the work: it strips
 * leading tags, bracketed flags and quality, backup and 24/7 tokens from the name, lets the
 * attributes overrule what the tags said, and fills the gaps from the guide id and the group.
 * Bracketed texts, groups and the last attributes are remembered in the classifier without a lock,
 * so one instance serves one thread at a time. classifyChannels() cuts a long list into runs,
 * gives each its own classifier and joins the profiles in channel order.
 */
#include "core/organize/channel_classifier.h"

#include "core/models/text_rules.h"
#include "core/organize/adult_label.h"
#include "core/organize/name_patterns.h"
#include "core/organize/text_normalize.h"

#include <QVarLengthArray>

#include <algorithm>
#include <exception>
#include <thread>
#include <vector>

namespace {

// Every character that is neither a letter, a number nor a blank becomes a blank (`keep`
// false: goes).
QString lettersNumbersAndBlanks(QStringView text, bool keep)
{
    // Each character writes at most as many units as it was read from, so the text's own length is
    // enough room; the unused end is cut off below.
    QString out(text.size(), Qt::Uninitialized);
    char16_t* const units = reinterpret_cast<char16_t*>(out.data());
    qsizetype size = 0;
    for (qsizetype i = 0; i < text.size();) {
        int width = 1;
        const char32_t c = codePointAt(text, i, &width);
        if (c == ' ' || isLetterOrNumber(c)) {
            units[size++] = text[i].unicode();
            if (width == 2) units[size++] = text[i + 1].unicode();
        } else if (keep) {
            units[size++] = u' ';
        }
        i += width;
    }
    out.truncate(size);
    return out;
}

// Runs of white space become one blank; the ends are trimmed.
QString singleBlanks(QStringView text)
{
    QString out;
    out.reserve(text.size());
    // A blank is only noted here and written when the next character comes, which makes one blank
    // of a whole run.
    bool blank = false;
    for (const QChar c : text) {
        if (isPatternSpace(c.unicode())) {
            blank = true;
            continue;
        }
        if (blank) out.append(u' ');
        blank = false;
        out.append(c);
    }
    if (blank) out.append(u' ');
    return trimText(out);
}

// ^[+\-]\s?\d{1,2}\s?h?$ on a folded segment
bool isShiftSegment(QStringView text)
{
    qsizetype p = 0;
    if (text.isEmpty() || (text[0] != u'+' && text[0] != u'-')) return false;
    ++p;
    if (p < text.size() && isPatternSpace(text[p].unicode())) ++p;
    const qsizetype digits = p;
    // At most two digits are taken, and whatever is left over fails the final test: "+1h" and "-12
    // h" pass, while "+123" stops before the "3" and is refused.
    while (p < text.size() && isAsciiDigit(text[p].unicode()) && p - digits < 2)
        ++p;
    if (p == digits) return false;
    if (p < text.size() && isPatternSpace(text[p].unicode())) ++p;
    if (p < text.size() && text[p] == u'h') ++p;
    return p == text.size();
}

QString withoutBlanksAndH(QStringView text)
{
    QString out;
    for (const QChar c : text) {
        if (c != u'h' && !isPatternSpace(c.unicode())) out.append(c);
    }
    return out;
}

} // namespace

// Decides what a bracketed text is, in a fixed order: a region name, a time shift (also kept as a
// region), then flags. Only a segment whose words all have a meaning becomes flags; otherwise it
// is unknown and run() leaves it in the name. An unknown segment may still carry flags from the
// words before the failing one, so check the kind before reading them.
ChannelClassifier::Segment ChannelClassifier::classifySegment(QStringView text)
{
    const ChannelVocabulary& vocabulary = ChannelVocabulary::shared();
    Segment segment;
    const QStringView trimmed = trimText(text);
    if (trimmed.isEmpty()) return segment;
    const QString folded = foldText(trimmed);
    const QString plain = singleBlanks(lettersNumbersAndBlanks(folded, true));
    auto region = vocabulary.multiWordRegion(plain);
    if (!region) region = vocabulary.oneWordRegion(plain);
    if (region) {
        segment.kind = Segment::Kind::region;
        segment.region = *region;
        return segment;
    }
    // "+ 1 h" gives the region "+1". Anything with "18" is held back, because "+18" marks adult
    // content and is no shift; it goes on to the word rules.
    if (isShiftSegment(folded) && !folded.contains(QLatin1StringView("18"))) {
        segment.kind = Segment::Kind::region;
        segment.region = withoutBlanksAndH(folded);
        return segment;
    }
    bool valid = true;
    // A 24/7 token settles the whole segment: its other words are not looked at and cannot make it
    // unknown.
    if (containsAlways247Token(trimmed)) {
        segment.always247 = true;
    } else {
        bool anyWord = false;
        forEachWord(folded, [&](QStringView word) {
            anyWord = true;
            if (!valid) return; // one word without meaning makes the segment part of the name
            if (const auto quality = vocabulary.qualityWord(word)) {
                // With several quality words the one of highest rank stays, whatever their order.
                if (!segment.quality || rank(*quality) > rank(*segment.quality)) segment.quality = quality;
            } else if (vocabulary.isWord(word, ChannelVocabulary::backupWord)) {
                segment.backup = true;
            } else if (word == QLatin1StringView("full") || word == QLatin1StringView("ppv")) {
                // passed over: "Full HD" in brackets is HD
            } else if (vocabulary.isWord(word, ChannelVocabulary::always247Word)) {
                segment.always247 = true;
            } else if (const auto meaning = tagMeaning(word)) {
                segment.tags.append(*meaning);
            } else {
                valid = false;
            }
        });
        // A segment without a single word, such as one of punctuation only, is no flag either and
        // stays in the name.
        valid = valid && anyWord;
    }
    segment.kind = valid ? Segment::Kind::flags : Segment::Kind::unknown;
    return segment;
}

// Gives the classification of a bracketed text, from the cache when it was seen before. The
// reference points into the cache and the next call may clear or rearrange that, so use it at
// once, as run() does inside its bracket callback.
const ChannelClassifier::Segment& ChannelClassifier::segmentOf(QStringView inner)
{
    // Lists repeat a few bracketed texts ("HD", "Backup", "East") on thousands of names.
    QString key = inner.toString();
    auto found = m_segments.constFind(key);
    if (found == m_segments.cend()) {
        // A full cache is dropped whole. That bounds the memory and costs only repeated work, as a
        // segment's result depends on its text and the shared vocabulary alone.
        if (m_segments.size() >= maxCachedSegments) m_segments.clear();
        found = m_segments.insert(std::move(key), classifySegment(inner));
    }
    return found.value();
}

namespace {

// The parts of an attribute between runs of ";", ",", "|", "/" and white space, trimmed and
// folded: the first for which `meaning` gives a code decides.
template <class Meaning>
std::optional<QLatin1StringView> firstAttributePart(QStringView attribute, Meaning meaning)
{
    qsizetype start = 0;
    // The loop runs one step past the last character and counts the end as a separator, so the
    // last part needs no code of its own.
    for (qsizetype i = 0; i <= attribute.size(); ++i) {
        const bool separator = i == attribute.size() || attribute[i] == u';' || attribute[i] == u',' ||
                               attribute[i] == u'|' || attribute[i] == u'/' ||
                               isPatternSpace(attribute[i].unicode());
        if (!separator) continue;
        if (i > start) {
            const QStringView part = trimText(attribute.sliced(start, i - start));
            if (!part.isEmpty()) {
                // The folded text is a temporary that is gone after this test, so the code that
                // `meaning` returns must not point into it.
                if (const auto code = meaning(QStringView(foldText(part)))) return code;
            }
        }
        start = i + 1;
    }
    return std::nullopt;
}

// The words of a text split at runs of white space.
QList<QStringView> blankSeparatedWords(QStringView text)
{
    // The words are views into `text`, which has to outlive the list. A `start` of -1 means the
    // scan is between words.
    QList<QStringView> words;
    qsizetype start = -1;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool blank = i == text.size() || isPatternSpace(text[i].unicode());
        if (!blank && start < 0) start = i;
        if (blank && start >= 0) {
            words.append(text.sliced(start, i - start));
            start = -1;
        }
    }
    return words;
}

// Joins the words from `from` up to but not including `to` with single blanks, whatever white
// space stood between them before.
QString joinedWords(const QList<QStringView>& words, qsizetype from, qsizetype to)
{
    QString text;
    for (qsizetype i = from; i < to; ++i) {
        if (i > from) text.append(u' ');
        text.append(words[i]);
    }
    return text;
}

// Leading tags, at most three, up to the first one without meaning: where the name goes on.
template <class OnTag> QStringView withoutLeadingTags(QStringView text, OnTag onTag)
{
    for (int i = 0; i < 3; ++i) {
        const std::optional<PrefixTag> match = matchPrefixTag(text);
        if (!match) break;
        const std::optional<TagMeaning> meaning = tagMeaning(foldText(match->tag));
        // Leaving before `text` is cut keeps the unknown tag at the front of the name.
        if (!meaning) break;
        onTag(*meaning);
        text = text.sliced(match->end);
    }
    return text;
}

} // namespace

// Expects a folded tag. The tag words come first, then the two-letter codes, where countries are
// asked before languages: a code found in both lists means the country.
std::optional<TagMeaning> tagMeaning(QStringView foldedTag)
{
    const ChannelVocabulary& vocabulary = ChannelVocabulary::shared();
    if (const auto meaning = vocabulary.tagWord(foldedTag)) return meaning;
    if (foldedTag.size() != 2) return std::nullopt;
    // Settled before the country lookup, so "ar" on a name is the language, while
    // countryOfAttribute() reads the same letters as a country.
    if (foldedTag == QLatin1StringView("ar"))
        return TagMeaning{TagMeaning::Kind::language, QLatin1StringView("ar")};
    if (const auto code = vocabulary.countryCode(foldedTag))
        return TagMeaning{TagMeaning::Kind::country, *code};
    if (const auto code = vocabulary.languageCode(foldedTag))
        return TagMeaning{TagMeaning::Kind::language, *code};
    return std::nullopt;
}

std::optional<QLatin1StringView> countryOfAttribute(QStringView attribute)
{
    const ChannelVocabulary& vocabulary = ChannelVocabulary::shared();
    return firstAttributePart(attribute, [&](QStringView part) -> std::optional<QLatin1StringView> {
        // A part that means a language is not an answer here, but it is not the end either: the
        // country names are still tried for it.
        if (const auto meaning = tagMeaning(part); meaning && meaning->kind == TagMeaning::Kind::country)
            return meaning->code;
        if (part == QLatin1StringView("ar")) return QLatin1StringView("AR"); // Argentina here
        return vocabulary.countryNamed(part);
    });
}

std::optional<QLatin1StringView> languageOfAttribute(QStringView attribute)
{
    const ChannelVocabulary& vocabulary = ChannelVocabulary::shared();
    return firstAttributePart(attribute, [&](QStringView part) -> std::optional<QLatin1StringView> {
        if (const auto code = vocabulary.languageCode(part)) return code;
        qsizetype dash = 0;
        // Without a dash or underscore the count ends at the length of the part. In "pt_br" it
        // stops at 2, so "pt" is looked up.
        while (dash < part.size() && part[dash] != u'-' && part[dash] != u'_')
            ++dash;
        if (dash == 2) {
            if (const auto code = vocabulary.languageCode(part.first(2))) return code; // es-mx, pt_br
        }
        if (const auto code = vocabulary.languageNamed(part)) return code;
        // Three-letter tags may also name countries, so only those that mean a language are taken.
        if (part.size() == 3) {
            const auto meaning = vocabulary.tagWord(part);
            if (meaning && meaning->kind == TagMeaning::Kind::language) return meaning->code;
        }
        return std::nullopt;
    });
}

// Splits a region off the end of a name and returns it with the text before it. A time shift is
// tried first, then the last three, two and one words as a region name. Some name must always
// remain in front: a text that is nothing but a region gives no result.
std::optional<std::pair<QString, QString>> trailingRegion(QStringView text)
{
    if (const std::optional<TimeShift> shift = matchTimeShift(text)) {
        const QStringView before = trimText(text.first(shift->start));
        QString sign;
        for (const QChar c : shift->shift) {
            if (!isPatternSpace(c.unicode())) sign.append(c);
        }
        // "+18" and "-18" are age marks, not shifts. Such a text is not refused, only passed on to
        // the region names below.
        if (!before.isEmpty() && sign != QLatin1StringView("+18") && sign != QLatin1StringView("-18"))
            return std::pair{sign, before.toString()};
    }
    const ChannelVocabulary& vocabulary = ChannelVocabulary::shared();
    // Every tail looked up below ends in the text's last word: when that word keeps some letter
    // or digit, it must end a region name.
    const QStringView trimmed = trimText(text);
    qsizetype lastStart = trimmed.size();
    while (lastStart > 0 && !isPatternSpace(trimmed[lastStart - 1].unicode()))
        --lastStart;
    if (lastStart == 0) return std::nullopt; // one word
    const QStringView last = trimmed.sliced(lastStart);
    bool ascii = true;
    for (const QChar c : last)
        ascii = ascii && c.unicode() < 0x80;
    if (ascii) {
        // Folding ASCII is lowering it: done in place, without a copy.
        QVarLengthArray<char16_t, 32> kept;
        for (const QChar c : last) {
            const char16_t u = c.unicode();
            if (u >= 'A' && u <= 'Z')
                kept.append(char16_t(u + 0x20));
            else if ((u >= 'a' && u <= 'z') || (u >= '0' && u <= '9'))
                kept.append(u);
        }
        // This quick refusal spares most names the splitting and joining below. A last word of
        // punctuation only leaves `kept` empty and proves nothing, since the longer tails can
        // still match, so it goes on.
        if (!kept.isEmpty() && !vocabulary.endsRegionName(QStringView(kept.data(), kept.size())))
            return std::nullopt;
    } else {
        const QString lastWord = lettersNumbersAndBlanks(foldText(last), false);
        if (!lastWord.isEmpty() && !vocabulary.endsRegionName(lastWord)) return std::nullopt;
    }
    const QList<QStringView> words = blankSeparatedWords(trimmed);
    if (words.size() < 2) return std::nullopt;
    // The longest tail goes first, so that a region name of several words is not cut down to its
    // last word. With three words in all, n = 3 would leave no name and is skipped; n = 2 keeps
    // the first word as the name.
    for (const qsizetype n : {3, 2, 1}) {
        if (words.size() <= n) continue;
        const QString tail = trimText(
            lettersNumbersAndBlanks(foldText(joinedWords(words, words.size() - n, words.size())), false));
        const auto region = n == 1 ? vocabulary.oneWordRegion(tail) : vocabulary.multiWordRegion(tail);
        if (region) return std::pair{QString(*region), joinedWords(words, 0, words.size() - n)};
    }
    return std::nullopt;
}

// Gives the quality a token stands for. "Full HD" becomes "fullhd" and "H.264" becomes "h264"
// before the comparison, so spellings with dots and blanks need no entries of their own.
ChannelQuality qualityOfToken(QStringView token)
{
    // Tokens are short: folded into a buffer of their own, without "." and blanks.
    QVarLengthArray<char16_t, 16> kept;
    bool ascii = true;
    for (const QChar c : token)
        ascii = ascii && c.unicode() < 0x80;
    // Folding ASCII is lowering it.
    const QString folded = ascii ? QString() : foldText(token);
    for (const QChar c : ascii ? token : QStringView(folded)) {
        const char16_t u = c.unicode();
        if (u != u'.' && !isPatternSpace(u)) kept.append(ascii && u >= 'A' && u <= 'Z' ? char16_t(u + 0x20) : u);
    }
    const QStringView plain(kept.data(), kept.size());
    if (plain == QLatin1StringView("fullhd")) return ChannelQuality::fhd;
    // A codec says nothing about the resolution, so it counts as a token with unknown quality.
    if (plain.startsWith(QLatin1StringView("h26")) || plain == QLatin1StringView("hevc"))
        return ChannelQuality::unknown;
    return ChannelVocabulary::shared().qualityWord(plain).value_or(ChannelQuality::unknown);
}

// Reads from a group title what its channels can inherit: country, language, quality, type, genre
// scores and whether it is adult. Tags and tokens are taken off first, so that only the remaining
// words are matched against names and genres.
ChannelClassifier::GroupInfo ChannelClassifier::classifyGroup(QStringView title)
{
    const ChannelVocabulary& vocabulary = ChannelVocabulary::shared();
    const GenreLexicon& lexicon = GenreLexicon::shared();
    GroupInfo info;
    const QStringView rest = withoutLeadingTags(title, [&](const TagMeaning& meaning) {
        QLatin1StringView& code = meaning.kind == TagMeaning::Kind::country ? info.country : info.language;
        // The first tag of each kind wins; later ones are still removed from the title.
        if (code.isEmpty()) code = meaning.code;
    });
    bool always247 = false;
    const QString withoutQuality = replaceQualityTokens(rest.toString(), [&](QStringView token) {
        const ChannelQuality quality = qualityOfToken(token);
        if (!info.quality || rank(quality) > rank(*info.quality)) info.quality = quality;
    });
    const QString folded = foldText(replaceAlways247Tokens(withoutQuality, [&] { always247 = true; }));
    const QList<QStringView> words = wordsOf(folded);

    if (info.country.isEmpty()) {
        // The blanks around both texts allow whole words only: " woman tv " does not contain "
        // oman ". When several names occur, the order of the vocabulary's list decides, not their
        // place in the title.
        const QString spaced = u' ' + joinedWords(words, 0, words.size()) + u' ';
        for (const auto& [name, code] : vocabulary.countryNames()) {
            if (spaced.contains(u' ' + name + u' ')) {
                info.country = code;
                break;
            }
        }
    }
    if (info.language.isEmpty()) {
        for (const QStringView word : words) {
            if (const auto code = vocabulary.languageNamed(word)) {
                info.language = *code;
                break;
            }
        }
    }
    const bool adultSwim = folded.contains(QLatin1StringView("adult swim"));
    for (const QStringView word : words) {
        // In a title with "adult swim" these two words name a channel brand, so they must not add
        // to the genre scores.
        if (adultSwim && (word == QLatin1StringView("adult") || word == QLatin1StringView("swim"))) continue;
        lexicon.score(word, 3, info.scores);
    }
    const auto anyWord = [&](auto test) { return std::any_of(words.begin(), words.end(), test); };
    // The order is the priority: radio goes before pay-per-view, and both before 24/7. run() keeps
    // the same order.
    if (anyWord([&](QStringView w) { return vocabulary.isWord(w, ChannelVocabulary::radioWord); }))
        info.type = ChannelType::radio;
    else if (anyWord(
                 [&](QStringView w) { return vocabulary.isWord(w, ChannelVocabulary::payPerViewGroupWord); }))
        info.type = ChannelType::ppv;
    else if (always247 ||
             anyWord([&](QStringView w) { return vocabulary.isWord(w, ChannelVocabulary::always247Word); }))
        info.type = ChannelType::always247;
    // The score is asked as well as the label test, since the lexicon may know adult words that
    // the label test does not.
    info.adult = !adultSwim && (isAdultLabel(title) || info.scores[size_t(indexOf(ChannelGenre::adult))] > 0);
    return info;
}

// Looks a group up in two steps: against the group of the call before, then in the cache. `title`
// must be the trimmed text of `group`. The reference points into the cache, so it is good only
// until the next call.
const ChannelClassifier::GroupInfo& ChannelClassifier::groupInfo(QStringView title, const QString& group)
{
    ++m_groupLookups;
    if (m_lastGroup && m_lastTitle == title) {
        ++m_groupHits;
        return *m_lastGroup;
    }
    // A title without blanks around it shares the group's text.
    const QString key = title.size() == group.size() ? group : title.toString();
    auto found = m_groups.constFind(key);
    if (found != m_groups.cend()) {
        ++m_groupHits;
    } else {
        if (m_groups.size() >= maxCachedGroups) m_groups.clear();
        found = m_groups.insert(key, classifyGroup(title));
    }
    m_lastTitle = key;
    // Taken anew after each lookup in the cache, because an insert or a clear can invalidate the
    // earlier pointer.
    m_lastGroup = &found.value();
    return *m_lastGroup;
}

std::optional<QLatin1StringView> ChannelClassifier::declaredCountry(const std::optional<QString>& attribute)
{
    if (!attribute) return std::nullopt;
    // A null string equals an empty one in Qt, so the null test is what tells "nothing remembered
    // yet" from a remembered empty attribute. An attribute that gave no code is remembered too.
    if (*attribute != m_lastCountryAttribute || m_lastCountryAttribute.isNull()) {
        m_lastCountryAttribute = *attribute;
        m_lastCountry = countryOfAttribute(*attribute);
    }
    return m_lastCountry;
}

// Works like declaredCountry(), with a memory of its own, so the two attributes do not push each
// other out.
std::optional<QLatin1StringView> ChannelClassifier::declaredLanguage(const std::optional<QString>& attribute)
{
    if (!attribute) return std::nullopt;
    if (*attribute != m_lastLanguageAttribute || m_lastLanguageAttribute.isNull()) {
        m_lastLanguageAttribute = *attribute;
        m_lastLanguage = languageOfAttribute(*attribute);
    }
    return m_lastLanguage;
}

// Builds the profile of one channel. `guideId` is a callable and not a value, so the guide id is
// fetched only when attributes and tags gave no country.
template <class GuideId>
ChannelProfile ChannelClassifier::run(QStringView rawName, const std::optional<QString>& group,
                                      const GuideId& guideId, const std::optional<QString>& countryAttribute,
                                      const std::optional<QString>& languageAttribute)
{
    const ChannelVocabulary& vocabulary = ChannelVocabulary::shared();
    const GenreLexicon& lexicon = GenreLexicon::shared();
    const QStringView name = trimText(rawName);
    const GroupInfo* info = nullptr;
    if (group) {
        const QStringView title = trimText(QStringView(*group));
        if (!title.isEmpty()) info = &groupInfo(title, *group);
    }

    QLatin1StringView country;
    QLatin1StringView language;
    ChannelQuality quality = ChannelQuality::unknown;
    bool qualityFound = false;
    bool backup = false;
    bool always247 = false;
    std::optional<QString> region;
    const auto tag = [&](const TagMeaning& meaning) {
        QLatin1StringView& code = meaning.kind == TagMeaning::Kind::country ? country : language;
        // The first tag of a kind wins. Leading tags are read before the brackets, so they have
        // precedence over bracketed ones.
        if (code.isEmpty()) code = meaning.code;
    };
    const auto foundQuality = [&](ChannelQuality found) {
        // The best quality in the name wins. A codec token also sets `qualityFound`, with the
        // quality unknown, and the group's quality is then not used.
        if (!qualityFound || rank(quality) < rank(found)) quality = found;
        qualityFound = true;
    };

    // Leading tags, then bracketed segments: flags go, regions and other segments stay.
    const QStringView rest = withoutLeadingTags(name, tag);
    // Two texts are made from here on. `display` loses the flags but keeps its regions and becomes
    // the clean name; `key` loses the regions too, so the regional versions of a channel can share
    // one group key.
    QString display;
    QList<QStringView> regionSegments;
    qsizetype copied = 0;
    forEachBracketSegment(rest, [&](const BracketSegment& bracket) {
        const Segment& segment = segmentOf(bracket.inner);
        if (segment.kind == Segment::Kind::flags) {
            for (const TagMeaning& meaning : segment.tags)
                tag(meaning);
            if (segment.quality) foundQuality(*segment.quality);
            backup = backup || segment.backup;
            always247 = always247 || segment.always247;
            // Copies what lies between the last removed segment and this one. The blank keeps the
            // words on both sides from running together.
            display.append(rest.sliced(copied, bracket.start - copied)).append(u' ');
            copied = bracket.end;
        } else if (segment.kind == Segment::Kind::region) {
            // Only the first region is reported, but all region segments are listed, so that each
            // one goes from the key.
            if (!region) region = segment.region;
            regionSegments.append(rest.sliced(bracket.start, bracket.end - bracket.start));
        }
    });
    display.append(rest.sliced(copied));
    QString key = display;
    for (const QStringView segment : regionSegments) {
        // The listed views point into the raw name, so changing `key` does not disturb them. A
        // segment that occurs twice is listed twice, and each round removes the next occurrence.
        const qsizetype at = key.indexOf(segment);
        if (at >= 0) key.replace(at, segment.size(), QStringLiteral(" "));
    }

    // Quality, backup and 24/7 tokens go from both texts.
    const auto withoutTokens = [&](const QString& text) {
        const QString noQuality =
            replaceQualityTokens(text, [&](QStringView token) { foundQuality(qualityOfToken(token)); });
        const QString noBackup = replaceBackupTokens(noQuality, [&] { backup = true; });
        return replaceAlways247Tokens(noBackup, [&] { always247 = true; });
    };
    QString cleanName = tidyName(withoutTokens(display));
    // Without region segments both texts are one: the second pass would find the same tokens.
    QString keyBase = regionSegments.isEmpty() ? cleanName : tidyName(withoutTokens(key));

    // A region in brackets takes precedence over one at the end of the name. A trailing region is
    // cut from the key only; the clean name keeps it.
    if (!region) {
        if (auto trailing = trailingRegion(keyBase)) {
            region = std::move(trailing->first);
            keyBase = std::move(trailing->second);
        }
    }
    // A name made only of tags and tokens would vanish, so the trimmed original stands in. An
    // empty key falls back to the clean name in the same way.
    if (cleanName.isEmpty()) cleanName = name.toString();
    const QString foldedName = foldText(cleanName);
    const bool keyIsName = keyBase.isEmpty() || keyBase == cleanName;
    const QString groupKey = lettersNumbersAndPlus(keyIsName ? foldedName : foldText(keyBase));
    QVarLengthArray<QStringView, 16> words;
    // The words are views into `foldedName`, which must stay unchanged while they are in use.
    forEachWord(foldedName, [&words](QStringView word) { words.append(word); });

    // A recognised attribute overrules the tags of the name. For the country, the guide id comes
    // after the tags and the group last.
    if (const auto declared = declaredCountry(countryAttribute)) country = *declared;
    if (const auto declared = declaredLanguage(languageAttribute)) language = *declared;
    if (country.isEmpty()) {
        if (const std::optional<QString> id = guideId()) {
            if (const auto letters = guideIdCountry(trimText(QStringView(*id)))) {
                if (const auto code = vocabulary.countryCode(lowerCased(*letters))) country = *code;
            }
        }
    }
    if (info) {
        if (country.isEmpty()) country = info->country;
        if (language.isEmpty()) language = info->language;
        if (!qualityFound && info->quality) quality = *info->quality;
    }
    // Comes last on purpose: a language guessed from the country must not displace one that the
    // name, the attribute or the group states.
    if (language.isEmpty() && !country.isEmpty())
        language = vocabulary.languageOfCountry(country).value_or(language);

    // One look at each word for every kind of word the rules below ask about.
    quint8 wordKinds = 0;
    bool ppvWord = false;
    bool adultWord = false;
    // Starts from a copy of the group's scores, so group and name add up to one result and the
    // cached group stays as it is. Group words are scored with 3, name words with 2.
    GenreScores scores = info ? info->scores : GenreScores{};
    for (const QStringView word : words) {
        wordKinds |= vocabulary.wordKinds(word);
        ppvWord = ppvWord || word == QLatin1StringView("ppv");
        adultWord = adultWord || word == QLatin1StringView("+18") || word == QLatin1StringView("18+") ||
                    word.startsWith(QLatin1StringView("porn")) ||
                    word.startsWith(QLatin1StringView("erotic"));
        lexicon.score(word, 2, scores);
    }
    const ChannelType groupType = info ? info->type : ChannelType::regular;
    ChannelType type = ChannelType::regular;
    if (groupType == ChannelType::radio || (wordKinds & ChannelVocabulary::radioWord))
        type = ChannelType::radio;
    else if (groupType == ChannelType::ppv || ppvWord || startsWithEventNumber(foldedName))
        type = ChannelType::ppv;
    else if (always247 || groupType == ChannelType::always247 ||
             (wordKinds & ChannelVocabulary::always247Word))
        type = ChannelType::always247;

    // Any one sign is enough, and adult then overrides the genre scores altogether.
    const bool adult = (info && info->adult) || adultWord || (wordKinds & ChannelVocabulary::adultNameWord);
    ChannelGenre genre = ChannelGenre::other;
    if (adult) {
        genre = ChannelGenre::adult;
    } else {
        int best = 0;
        for (int g = 0; g <= indexOf(ChannelGenre::lifestyle); ++g) {
            // The strict comparison gives a tie to the genre that comes first, and leaves "other"
            // when nothing scored above zero.
            if (scores[size_t(g)] > best) {
                best = scores[size_t(g)];
                genre = ChannelGenre(g);
            }
        }
        if (genre == ChannelGenre::other && type == ChannelType::radio) genre = ChannelGenre::music;
    }

    ChannelProfile::Fields fields;
    fields.genre = genre;
    fields.quality = quality;
    fields.type = type;
    fields.language = language;
    fields.country = country;
    // This is a view into the local `region`, so `fields` must be turned into the profile before
    // the function ends.
    if (region) fields.region = QStringView(*region);
    fields.adult = adult;
    fields.backup = backup;
    fields.cleanName = std::move(cleanName);
    fields.groupKey = groupKey;
    return ChannelProfile(fields);
}

ChannelProfile ChannelClassifier::classify(const Channel& channel)
{
    return run(
        channel.nameView(), channel.group(), [&channel] { return channel.tvgId(); }, channel.country(),
        channel.language());
}

ChannelProfile ChannelClassifier::classify(const ChannelTexts& channel)
{
    return run(
        channel.name, channel.group, [&channel] { return channel.tvgId; }, channel.country, channel.language);
}

namespace {

// Classifies the channels from `from` up to but not including `to`, with a classifier of its own,
// so parallel runs share no cache. The pointers are followed unchecked and must not be null.
ChannelProfileList classifyChannelRun(const QList<ChannelPtr>& channels, qsizetype from, qsizetype to)
{
    ChannelClassifier classifier;
    ChannelProfileList profiles;
    profiles.reserve(to - from);
    for (qsizetype i = from; i < to; ++i)
        profiles.append(classifier.classify(*channels[i]));
    return profiles;
}

// Below this many channels a run is not worth a thread.
constexpr qsizetype kClassifierChannelsPerThread = 8192;

} // namespace

ChannelProfileList classifyChannels(const QList<ChannelPtr>& channels)
{
    ChannelProfileList profiles = classifyChannelRun(channels, 0, channels.size());
    profiles.squeeze();
    return profiles;
}

ChannelProfileList classifyChannels(const QList<ChannelPtr>& channels, int threads)
{
    // 25000 channels make 25000 / 8192 = 3 runs if `threads` allows it, with boundaries at 0,
    // 8333, 16666 and 25000. Neighbouring runs share a boundary, so no channel is missed or done
    // twice. A thread count of zero or less counts as one.
    const qsizetype runs =
        std::clamp<qsizetype>(channels.size() / kClassifierChannelsPerThread, 1, std::max(threads, 1));
    if (runs == 1) return classifyChannels(channels);
    const auto boundary = [&](qsizetype run) { return channels.size() * run / runs; };
    std::vector<ChannelProfileList> parts(static_cast<size_t>(runs));
    std::vector<std::exception_ptr> failures(static_cast<size_t>(runs));
    const auto classifyRun = [&](qsizetype run) {
        // An exception that left a thread's function would end the program, so it is stored and
        // raised again by the caller. Each run writes only its own slots, which therefore need no
        // lock.
        try {
            parts[size_t(run)] = classifyChannelRun(channels, boundary(run), boundary(run + 1));
        } catch (...) {
            failures[size_t(run)] = std::current_exception();
        }
    };
    {
        // Leaving this block joins the helpers, so `parts` and `failures` are complete when they
        // are read below. The calling thread does run 0 itself, which is why one helper fewer is
        // started.
        std::vector<std::jthread> helpers;
        helpers.reserve(size_t(runs - 1));
        for (qsizetype run = 1; run < runs; ++run)
            helpers.emplace_back(classifyRun, run);
        classifyRun(0);
    }
    // When several runs failed, the failure of the earliest run is raised and the others are
    // dropped.
    for (const std::exception_ptr& failure : failures)
        if (failure) std::rethrow_exception(failure);
    ChannelProfileList profiles = std::move(parts[0]);
    for (size_t run = 1; run < parts.size(); ++run) {
        profiles.append(parts[run]);
        // Each part is released as soon as it is appended, so that the profiles are not all held
        // twice.
        parts[run] = ChannelProfileList();
    }
    profiles.squeeze();
    return profiles;
}

int classifierThreads()
{
    // The standard library may report 0 when it cannot tell the number of cores; the lower bound
    // makes that one thread.
    return int(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
}
