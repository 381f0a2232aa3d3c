/*
 * Folds text to one plain spelling and splits text into words. foldText lowers the text first,
 * because the fold table lists lower-case letters only, then replaces, drops or expands units in a
 * single pass. The table is built at compile time, so calls share no state that changes.
 */
#include "core/organize/text_normalize.h"

#include "core/models/text_rules.h"

#include <array>

namespace {

constexpr char16_t combiningDotAbove = 0x0307;
constexpr char16_t sharpS = 0x00DF;
constexpr char16_t arabicAlef = 0x0627;

// Base letters of the folded code units from U+00C0 to U+017F (0: stays), built from the
// fold groups.
struct LatinFolds {
    static constexpr char16_t first = 0x00C0;
    std::array<char16_t, 0x0180 - first> base{};

    // A group letter outside U+00C0 to U+017F would index past the array, which stops compilation
    // because latinFolds is constexpr. "é" is U+00E9, so slot 0x29 holds 'e'.
    constexpr LatinFolds()
    {
        const struct {
            char16_t base;
            const char16_t* letters;
        } groups[] = {
            {u'a', u"áàäâãåāą"}, {u'c', u"çćč"}, {u'e', u"éèëêēęě"}, {u'g', u"ğ"}, {u'i', u"íìïîīı"},
            {u'l', u"ł"},        {u'n', u"ñń"},  {u'o', u"óòöôõøō"}, {u'r', u"ř"}, {u's', u"šşś"},
            {u'u', u"úùüûūů"},   {u'y', u"ýÿ"},  {u'z', u"žźż"},
        };
        for (const auto& group : groups) {
            for (const char16_t* letter = group.letters; *letter; ++letter)
                base[size_t(*letter - first)] = group.base;
        }
    }
};

constexpr LatinFolds latinFolds;

// The base letter of a folded unit, or 0.
inline char16_t foldedUnit(char16_t c)
{
    if (c >= LatinFolds::first && c < 0x0180) return latinFolds.base[c - LatinFolds::first];
    if (c == 0x0622 || c == 0x0623 || c == 0x0625) return arabicAlef;
    return 0;
}

inline bool changesWhenFolded(char16_t c)
{
    return c == combiningDotAbove || c == sharpS || foldedUnit(c) != 0;
}

} // namespace

QString foldText(QStringView text)
{
    QString lowered = lowerCased(text);
    const char16_t* units = reinterpret_cast<const char16_t*>(lowered.constData());
    const qsizetype size = lowered.size();
    qsizetype first = 0;
    // Units that folding changes all lie at or above U+00C0, so the first test spares plain text
    // the lookup.
    while (first < size && (units[first] < 0xC0 || !changesWhenFolded(units[first])))
        ++first;
    if (first == size) return lowered;

    // One pass does the three steps: nothing a step writes is read by a later one.
    QString folded;
    // Only "ß" lengthens the text, by one unit each time; past four of them the string simply
    // grows.
    folded.reserve(size + 4);
    folded.append(QStringView(units, first));
    for (qsizetype i = first; i < size; ++i) {
        const char16_t c = units[i];
        if (c == combiningDotAbove) continue;
        if (c == sharpS) {
            folded.append(QLatin1StringView("ss"));
            continue;
        }
        const char16_t base = foldedUnit(c);
        folded.append(QChar(base ? base : c));
    }
    return folded;
}

QList<QStringView> wordsOf(QStringView text)
{
    // The views point into the text's own storage, which must outlive the list.
    QList<QStringView> words;
    forEachWord(text, [&words](QStringView word) { words.append(word); });
    return words;
}
