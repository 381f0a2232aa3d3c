/*
 * Turns the language tags, titles and channel counts of tracks into the parts of a label. One
 * table of codes and aliases feeds everything: languageAliases flattens it into a list, byAlias
 * indexes that list, and the normalising functions look values up there. describeTrack sits on top
 * and decides which of language, title and layout are worth keeping, so that the label does not
 * say the same thing twice.
 */
#include "track_description.h"

#include "core/models/text_rules.h"

#include <QHash>
#include <QHashFunctions>
#include <QList>

namespace {

// Codes and aliases must be written in lower case and with "-", because normalizeLanguage lowers
// the value and swaps "_" before it searches; an entry such as "pt_BR" would never be found.
struct Row {
    const char* code;
    std::initializer_list<const char*> aliases;
};

const Row rows[] = {
    {"es", {"spa", "esl", "es-419", "es-mx", "es-es", "es-la", "lat", "cas", "spanish", "espanol"}},
    {"en", {"eng", "en-us", "en-gb", "english", "ingles"}},
    {"pt", {"por", "pt-br", "pt-pt", "bra", "portuguese", "portugues"}},
    {"fr", {"fra", "fre", "fr-fr", "fr-ca", "french", "frances"}},
    {"de", {"deu", "ger", "german", "aleman"}},
    {"it", {"ita", "italian", "italiano"}},
    {"ca", {"cat", "catalan"}},
    {"gl", {"glg"}},
    {"eu", {"eus", "baq"}},
    {"nl", {"nld", "dut"}},
    {"sv", {"swe"}},
    {"no", {"nor", "nob", "nno", "nb", "nn"}},
    {"da", {"dan"}},
    {"fi", {"fin"}},
    {"pl", {"pol"}},
    {"cs", {"ces", "cze"}},
    {"ro", {"ron", "rum"}},
    {"hu", {"hun"}},
    {"el", {"ell", "gre"}},
    {"tr", {"tur"}},
    {"ru", {"rus", "russian", "ruso"}},
    {"uk", {"ukr"}},
    {"ar", {"ara", "arabic", "arabe"}},
    {"he", {"heb"}},
    {"hi", {"hin"}},
    {"ja", {"jpn", "japanese", "japones"}},
    {"ko", {"kor", "korean", "coreano"}},
    {"zh", {"zho", "chi", "cmn", "yue", "zh-cn", "zh-tw", "chinese", "chino"}},
    {"th", {"tha"}},
    {"vi", {"vie"}},
    {"id", {"ind"}},
    {"ur", {"urd"}},
    {"fa", {"fas", "per"}},
    {"bg", {"bul"}},
    {"sr", {"srp", "scc"}},
    {"hr", {"hrv", "scr"}},
    {"bs", {"bos"}},
    {"sq", {"sqi", "alb"}},
    {"sk", {"slk", "slo"}},
    {"sl", {"slv"}},
    {"mk", {"mkd", "mac"}},
};

const QHash<QString, QString>& byAlias()
{
    // Built once, on the first call, and shared by later lookups. Since insert replaces, an alias
    // listed under two codes would go to the later row.
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> map;
        for (const LanguageAlias& entry : languageAliases())
            map.insert(entry.alias, entry.code);
        return map;
    }();
    return table;
}

// The comparison is exact, so callers trim and lower-case the value first: "UND" as it stands
// would not match.
bool isPlaceholder(const QString& lowered)
{
    static const QStringList placeholders{"und", "mis", "mul", "zxx", "unk", "unknown", "none", "n/a", ""};
    return placeholders.contains(lowered);
}

} // namespace

const QList<LanguageAlias>& languageAliases()
{
    static const QList<LanguageAlias> aliases = [] {
        QList<LanguageAlias> list;
        for (const Row& row : rows) {
            const QString code = QLatin1String(row.code);
            // The code goes in as its own alias, which lets "es" find "es" and lets knownLanguage
            // look up a value that is already canonical.
            list.append({code, code});
            for (const char* alias : row.aliases)
                list.append({QLatin1String(alias), code});
        }
        return list;
    }();
    return aliases;
}

std::optional<QString> normalizeLanguage(const std::optional<QString>& value)
{
    if (!value) return std::nullopt;
    QString text = lowerCased(value->trimmed());
    text.replace(u'_', u'-');
    if (isPlaceholder(text)) return std::nullopt;
    const QHash<QString, QString>& table = byAlias();
    // The whole value is tried before its prefix, so a regional alias may have a row of its own.
    // "pt_BR" is found whole as "pt-br"; "en-AU" is not, and its part before the dash, "en", gives
    // the code.
    if (const auto it = table.constFind(text); it != table.cend()) return *it;
    const qsizetype dash = text.indexOf(u'-');
    if (dash >= 0)
        if (const auto it = table.constFind(text.left(dash)); it != table.cend()) return *it;
    return text;
}

bool sameLanguage(const std::optional<QString>& a, const std::optional<QString>& b)
{
    const std::optional<QString> left = normalizeLanguage(a);
    // The left side must hold a value, otherwise two missing languages would compare equal.
    return left && left == normalizeLanguage(b);
}

std::optional<QString> knownLanguage(const std::optional<QString>& value)
{
    const std::optional<QString> normalized = normalizeLanguage(value);
    if (!normalized) return std::nullopt;
    const QHash<QString, QString>& table = byAlias();
    // normalizeLanguage also returns text it does not know, so a second lookup separates the two:
    // "eng" became "en" and is found, while "tlh" came back unchanged and is not.
    if (const auto it = table.constFind(*normalized); it != table.cend()) return *it;
    return std::nullopt;
}

QString channelLayoutLabel(ChannelLayout layout)
{
    switch (layout) {
    case ChannelLayout::surround51:
        return QStringLiteral("5.1");
    case ChannelLayout::surround61:
        return QStringLiteral("6.1");
    case ChannelLayout::surround71:
        return QStringLiteral("7.1");
    case ChannelLayout::mono:
        break;
    }
    return QStringLiteral("mono");
}

QString toString(ChannelLayout layout)
{
    static const char* const names[] = {"mono", "surround51", "surround61", "surround71"};
    // Indexed by the enum's value: the names must keep the order in which ChannelLayout declares
    // them.
    return QStringLiteral("ChannelLayout.") + QLatin1String(names[int(layout)]);
}

QString TrackDescription::toString() const
{
    const auto orNull = [](const std::optional<QString>& v) { return v ? *v : QStringLiteral("null"); };
    // The leading "::" is needed because the member toString hides the free function for layouts.
    return QStringLiteral("TrackDescription(language: %1, text: %2, layout: %3, position: %4)")
        .arg(orNull(language), orNull(text), layout ? ::toString(*layout) : QStringLiteral("null"))
        .arg(position);
}

size_t qHash(const TrackDescription& d, size_t seed)
{
    // Presence is hashed beside the value, so a missing text and an empty one, which are unequal,
    // feed different input to the hash.
    return qHashMulti(seed, d.language.value_or(QString()), d.language.has_value(),
                      d.text.value_or(QString()), d.text.has_value(), d.layout ? int(*d.layout) : -1,
                      d.position);
}

TrackDescription describeTrack(const std::optional<QString>& language, int position,
                               const std::optional<QString>& title, std::optional<int> channels)
{
    TrackDescription description;
    description.position = position;
    description.language = knownLanguage(language);
    const QString t = title ? title->trimmed() : QString();
    if (description.language) {
        // A title that only repeats the language is dropped: "English" on an "eng" track adds
        // nothing, while "English commentary" normalises to something other than "en" and is kept.
        const bool namesTheLanguage =
            sameLanguage(t, language) || (language && lowerCased(t) == lowerCased(language->trimmed()));
        if (!t.isEmpty() && !namesTheLanguage) description.text = t;
    } else if (!t.isEmpty()) {
        description.text = t;
    } else if (language && !isPlaceholder(lowerCased(language->trimmed()))) {
        // With no known language and no title, the raw tag is the last resort, trimmed but in its
        // own case; placeholders leave the text unset.
        description.text = language->trimmed();
    }
    if (channels) {
        // Total channel counts, with the ".1" included: 6 is 5.1 and 8 is 7.1. Other counts, such
        // as 2, leave the layout unset.
        switch (*channels) {
        case 1:
            description.layout = ChannelLayout::mono;
            break;
        case 6:
            description.layout = ChannelLayout::surround51;
            break;
        case 7:
            description.layout = ChannelLayout::surround61;
            break;
        case 8:
            description.layout = ChannelLayout::surround71;
            break;
        default:
            break;
        }
    }
    // The title may already carry the layout: "English 5.1" with 6 channels keeps the text and
    // drops the layout.
    if (description.layout && description.text &&
        description.text->contains(channelLayoutLabel(*description.layout)))
        description.layout.reset();
    return description;
}
