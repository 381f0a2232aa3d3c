#include "core/organize/adult_label.h"

#include "core/models/text_rules.h"

namespace {

// Lower-cased, with the common accented letters of the Latin languages made plain. Narrower
// than the organizer's general folding on purpose: "ß", other accents and combining marks stay.
QString adultFold(QStringView text)
{
    static constexpr char16_t accented[] = u"áàäâãéèëêíìïîóòöôõúùüûñç";
    static constexpr char plain[] = "aaaaaeeeeiiiiooooouuuunc";
    static_assert(sizeof(accented) / sizeof(char16_t) == sizeof(plain));

    QString folded = lowerCased(text);
    char16_t* data = reinterpret_cast<char16_t*>(folded.data());
    for (qsizetype i = 0; i < folded.size(); ++i) {
        // Every letter of the table is below U+0100, so one code unit is one character here.
        if (data[i] < 0xC0 || data[i] > 0xFF) continue;
        for (size_t k = 0; k + 1 < sizeof(plain); ++k) {
            if (data[i] == accented[k]) {
                data[i] = char16_t(plain[k]);
                break;
            }
        }
    }
    return folded;
}

bool isLowerAlnum(char16_t c)
{
    return (c >= 'a' && c <= 'z') || isAsciiDigit(c);
}

// The adult words, matched at `at` of `text`, each as the pattern would: the end of every way the
// word can match at `at` is offered to `fits` until one is accepted.
//   xxx | porn\w* | adult\w* | erotic\w* | sexo | sexy | sex | hentai | playboy
//   | \+\s?18 | 18\s?\+ | mayores\s+de\s+18
class AdultWords {
public:
    explicit AdultWords(QStringView text) : m_text(text) {}

    // True when an adult word stands at `start` with a boundary before and after it: the start
    // or end of the text, or a character outside a-z and 0-9.
    bool matchesAt(qsizetype start) const
    {
        if (start > 0 && isLowerAlnum(m_text[start - 1].unicode())) return false;
        for (const QLatin1StringView word :
             {QLatin1StringView("xxx"), QLatin1StringView("sexo"), QLatin1StringView("sexy"),
              QLatin1StringView("sex"), QLatin1StringView("hentai"), QLatin1StringView("playboy")}) {
            if (literalAt(start, word) && boundaryAt(start + word.size())) return true;
        }
        // A stem followed by any run of word characters: the longest run always ends at a
        // boundary (whatever follows it is no word character, so it is outside a-z and 0-9).
        for (const QLatin1StringView stem :
             {QLatin1StringView("porn"), QLatin1StringView("adult"), QLatin1StringView("erotic")}) {
            if (literalAt(start, stem)) return true;
        }
        return plusEighteenAt(start) || eighteenPlusAt(start) || ofAgeAt(start);
    }

private:
    bool literalAt(qsizetype at, QLatin1StringView word) const
    {
        return at + word.size() <= m_text.size() && m_text.sliced(at, word.size()) == word;
    }

    bool boundaryAt(qsizetype at) const { return at == m_text.size() || !isLowerAlnum(m_text[at].unicode()); }

    bool spaceAt(qsizetype at) const { return at < m_text.size() && isPatternSpace(m_text[at].unicode()); }

    // \+\s?18
    bool plusEighteenAt(qsizetype at) const
    {
        if (!literalAt(at, QLatin1StringView("+"))) return false;
        for (const qsizetype gap : {1, 0}) {
            if (gap == 1 && !spaceAt(at + 1)) continue;
            const qsizetype digits = at + 1 + gap;
            if (literalAt(digits, QLatin1StringView("18")) && boundaryAt(digits + 2)) return true;
        }
        return false;
    }

    // 18\s?\+
    bool eighteenPlusAt(qsizetype at) const
    {
        if (!literalAt(at, QLatin1StringView("18"))) return false;
        for (const qsizetype gap : {1, 0}) {
            if (gap == 1 && !spaceAt(at + 2)) continue;
            const qsizetype plus = at + 2 + gap;
            if (literalAt(plus, QLatin1StringView("+")) && boundaryAt(plus + 1)) return true;
        }
        return false;
    }

    // mayores\s+de\s+18 (a run of white space never begins "de" or "18", so it is taken whole)
    bool ofAgeAt(qsizetype at) const
    {
        qsizetype p = at;
        for (const QLatin1StringView word : {QLatin1StringView("mayores"), QLatin1StringView("de")}) {
            if (!literalAt(p, word)) return false;
            p += word.size();
            if (!spaceAt(p)) return false;
            while (spaceAt(p))
                ++p;
        }
        return literalAt(p, QLatin1StringView("18")) && boundaryAt(p + 2);
    }

    QStringView m_text;
};

} // namespace

bool isAdultLabel(QStringView label)
{
    const QString folded = adultFold(trimText(label));
    if (folded.isEmpty()) return false;
    if (folded.contains(QLatin1StringView("adult swim"))) return false;
    const AdultWords words(folded);
    for (qsizetype start = 0; start < folded.size(); ++start) {
        if (words.matchesAt(start)) return true;
    }
    return false;
}

bool isAdultLabel(const std::optional<QString>& label)
{
    return label && isAdultLabel(QStringView(*label));
}
