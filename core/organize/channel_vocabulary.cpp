/*
 * Turns constant word lists into the lookup tables that ChannelVocabulary answers from. The
 * constructor fills them during the first call of shared(), and afterwards the const accessors
 * only read. Table keys are views: those of literals written here live as long as the process,
 * while keys computed at run time are first kept in m_texts through stored(). The codes answered
 * are views of literals too. The language of a country takes another path, a map keyed by the
 * country's two letters packed into a number.
 */
#include "core/organize/channel_vocabulary.h"

#include "core/models/text_rules.h"
#include "core/organize/text_normalize.h"

namespace {

struct NamedCode {
    const char16_t* name;
    const char* code;
};

struct CodePair {
    const char* country;
    const char* language;
};

// Upper case, because the entry itself is the code answered; the constructor makes the lower-case
// key. A code needs no line in the other tables: "LU" has neither a name nor a language below.
const char* const kCountryCodes[] = {
    "MX", "US", "CA", "ES", "AR", "CO", "CL", "PE", "VE", "EC", "BO", "UY", "PY", "CR", "PA", "GT", "HN",
    "SV", "NI", "DO", "CU", "PR", "BR", "PT", "FR", "DE", "IT", "GB", "IE", "NL", "BE", "CH", "AT", "PL",
    "RU", "UA", "TR", "SA", "AE", "EG", "MA", "DZ", "TN", "IQ", "JO", "LB", "QA", "KW", "IN", "PK", "CN",
    "JP", "KR", "PH", "ID", "TH", "VN", "AU", "NZ", "ZA", "NG", "SE", "NO", "DK", "FI", "GR", "RO", "HU",
    "CZ", "IL", "IR", "RS", "HR", "BG", "AL", "LU", "SK", "SI", "EE", "LV", "LT"};

const char* const kLanguageCodes[] = {"es", "en", "pt", "fr", "de", "it", "nl", "pl", "ru", "tr",
                                      "ar", "hi", "zh", "ja", "ko", "el", "he", "fa", "ro", "uk",
                                      "sv", "cs", "hu", "bg", "sr", "hr", "da", "fi"};

// These keys are used as they stand, without foldText, so a new tag has to be written in folded
// form. "uk" is a country here but also a language code above; which meaning wins depends on the
// table the caller asks first.
const struct {
    const char16_t* tag;
    TagMeaning::Kind kind;
    const char* code;
} kTagWords[] = {
    {u"lat", TagMeaning::Kind::language, "es"}, {u"latam", TagMeaning::Kind::language, "es"},
    {u"spa", TagMeaning::Kind::language, "es"}, {u"eng", TagMeaning::Kind::language, "en"},
    {u"por", TagMeaning::Kind::language, "pt"}, {u"fra", TagMeaning::Kind::language, "fr"},
    {u"ger", TagMeaning::Kind::language, "de"}, {u"ita", TagMeaning::Kind::language, "it"},
    {u"usa", TagMeaning::Kind::country, "US"},  {u"uk", TagMeaning::Kind::country, "GB"},
    {u"gb", TagMeaning::Kind::country, "GB"},   {u"uae", TagMeaning::Kind::country, "AE"},
    {u"mex", TagMeaning::Kind::country, "MX"},  {u"arg", TagMeaning::Kind::country, "AR"},
    {u"col", TagMeaning::Kind::country, "CO"},  {u"chi", TagMeaning::Kind::country, "CL"},
    {u"bra", TagMeaning::Kind::country, "BR"},
};

// Several names may share a code, but a name should stand here once: a repeat would overwrite the
// code in the lookup table and yet appear twice in the list that countryNames() gives. "czech" is
// also a language name, so both tables answer for that word.
const NamedCode kCountryNames[] = {
    {u"mexico", "MX"},
    {u"estados unidos", "US"},
    {u"united states", "US"},
    {u"eeuu", "US"},
    {u"canada", "CA"},
    {u"espana", "ES"},
    {u"spain", "ES"},
    {u"argentina", "AR"},
    {u"colombia", "CO"},
    {u"chile", "CL"},
    {u"peru", "PE"},
    {u"venezuela", "VE"},
    {u"ecuador", "EC"},
    {u"bolivia", "BO"},
    {u"uruguay", "UY"},
    {u"paraguay", "PY"},
    {u"costa rica", "CR"},
    {u"panama", "PA"},
    {u"guatemala", "GT"},
    {u"honduras", "HN"},
    {u"el salvador", "SV"},
    {u"nicaragua", "NI"},
    {u"republica dominicana", "DO"},
    {u"dominicana", "DO"},
    {u"cuba", "CU"},
    {u"puerto rico", "PR"},
    {u"brasil", "BR"},
    {u"brazil", "BR"},
    {u"portugal", "PT"},
    {u"francia", "FR"},
    {u"france", "FR"},
    {u"alemania", "DE"},
    {u"germany", "DE"},
    {u"deutschland", "DE"},
    {u"italia", "IT"},
    {u"italy", "IT"},
    {u"reino unido", "GB"},
    {u"united kingdom", "GB"},
    {u"inglaterra", "GB"},
    {u"england", "GB"},
    {u"irlanda", "IE"},
    {u"ireland", "IE"},
    {u"holanda", "NL"},
    {u"netherlands", "NL"},
    {u"nederland", "NL"},
    {u"belgica", "BE"},
    {u"belgium", "BE"},
    {u"suiza", "CH"},
    {u"switzerland", "CH"},
    {u"austria", "AT"},
    {u"polonia", "PL"},
    {u"poland", "PL"},
    {u"polska", "PL"},
    {u"rusia", "RU"},
    {u"russia", "RU"},
    {u"ucrania", "UA"},
    {u"ukraine", "UA"},
    {u"turquia", "TR"},
    {u"turkey", "TR"},
    {u"turkiye", "TR"},
    {u"arabia saudita", "SA"},
    {u"saudi arabia", "SA"},
    {u"emiratos", "AE"},
    {u"egipto", "EG"},
    {u"egypt", "EG"},
    {u"marruecos", "MA"},
    {u"morocco", "MA"},
    {u"argelia", "DZ"},
    {u"algeria", "DZ"},
    {u"tunez", "TN"},
    {u"tunisia", "TN"},
    {u"iraq", "IQ"},
    {u"irak", "IQ"},
    {u"jordania", "JO"},
    {u"libano", "LB"},
    {u"lebanon", "LB"},
    {u"qatar", "QA"},
    {u"kuwait", "KW"},
    {u"india", "IN"},
    {u"pakistan", "PK"},
    {u"china", "CN"},
    {u"japon", "JP"},
    {u"japan", "JP"},
    {u"corea", "KR"},
    {u"korea", "KR"},
    {u"filipinas", "PH"},
    {u"philippines", "PH"},
    {u"indonesia", "ID"},
    {u"tailandia", "TH"},
    {u"thailand", "TH"},
    {u"vietnam", "VN"},
    {u"australia", "AU"},
    {u"nueva zelanda", "NZ"},
    {u"new zealand", "NZ"},
    {u"sudafrica", "ZA"},
    {u"south africa", "ZA"},
    {u"nigeria", "NG"},
    {u"suecia", "SE"},
    {u"sweden", "SE"},
    {u"noruega", "NO"},
    {u"norway", "NO"},
    {u"dinamarca", "DK"},
    {u"denmark", "DK"},
    {u"finlandia", "FI"},
    {u"finland", "FI"},
    {u"grecia", "GR"},
    {u"greece", "GR"},
    {u"rumania", "RO"},
    {u"romania", "RO"},
    {u"hungria", "HU"},
    {u"hungary", "HU"},
    {u"chequia", "CZ"},
    {u"czech", "CZ"},
    {u"israel", "IL"},
    {u"iran", "IR"},
    {u"serbia", "RS"},
    {u"croacia", "HR"},
    {u"croatia", "HR"},
    {u"bulgaria", "BG"},
    {u"albania", "AL"},
};
// Names in their own script go through foldText like the rest, so they match words folded by the
// same function.
const NamedCode kLanguageNames[] = {
    {u"spanish", "es"},    {u"espanol", "es"},       {u"castellano", "es"}, {u"latino", "es"},
    {u"latina", "es"},     {u"latinoamerica", "es"}, {u"english", "en"},    {u"ingles", "en"},
    {u"portuguese", "pt"}, {u"portugues", "pt"},     {u"portuguesa", "pt"}, {u"french", "fr"},
    {u"frances", "fr"},    {u"francais", "fr"},      {u"german", "de"},     {u"aleman", "de"},
    {u"deutsch", "de"},    {u"italian", "it"},       {u"italiano", "it"},   {u"dutch", "nl"},
    {u"holandes", "nl"},   {u"nederlands", "nl"},    {u"polish", "pl"},     {u"polaco", "pl"},
    {u"polski", "pl"},     {u"russian", "ru"},       {u"ruso", "ru"},       {u"русский", "ru"},
    {u"turkish", "tr"},    {u"turco", "tr"},         {u"turkce", "tr"},     {u"arabic", "ar"},
    {u"arabe", "ar"},      {u"عربي", "ar"},          {u"العربية", "ar"},    {u"hindi", "hi"},
    {u"chinese", "zh"},    {u"chino", "zh"},         {u"japanese", "ja"},   {u"korean", "ko"},
    {u"greek", "el"},      {u"hebrew", "he"},        {u"persian", "fa"},    {u"farsi", "fa"},
    {u"romanian", "ro"},   {u"ukrainian", "uk"},     {u"swedish", "sv"},    {u"czech", "cs"},
    {u"hungarian", "hu"},  {u"bulgarian", "bg"},     {u"serbian", "sr"},    {u"croatian", "hr"},
    {u"danish", "da"},     {u"finnish", "fi"},
};
// Countries without a pair, such as CA, BE and CH, get no language from languageOfCountry().
const CodePair kCountryLanguages[] = {
    {"MX", "es"}, {"ES", "es"}, {"AR", "es"}, {"CO", "es"}, {"CL", "es"}, {"PE", "es"}, {"VE", "es"},
    {"EC", "es"}, {"BO", "es"}, {"UY", "es"}, {"PY", "es"}, {"CR", "es"}, {"PA", "es"}, {"GT", "es"},
    {"HN", "es"}, {"SV", "es"}, {"NI", "es"}, {"DO", "es"}, {"CU", "es"}, {"PR", "es"}, {"US", "en"},
    {"GB", "en"}, {"IE", "en"}, {"AU", "en"}, {"NZ", "en"}, {"BR", "pt"}, {"PT", "pt"}, {"FR", "fr"},
    {"DE", "de"}, {"AT", "de"}, {"IT", "it"}, {"NL", "nl"}, {"PL", "pl"}, {"RU", "ru"}, {"TR", "tr"},
    {"SA", "ar"}, {"AE", "ar"}, {"EG", "ar"}, {"MA", "ar"}, {"DZ", "ar"}, {"TN", "ar"}, {"IQ", "ar"},
    {"JO", "ar"}, {"LB", "ar"}, {"QA", "ar"}, {"KW", "ar"}, {"IN", "hi"}, {"CN", "zh"}, {"JP", "ja"},
    {"KR", "ko"}, {"GR", "el"}, {"RO", "ro"}, {"UA", "uk"}, {"SE", "sv"}, {"DK", "da"}, {"FI", "fi"},
    {"HU", "hu"}, {"CZ", "cs"}, {"BG", "bg"}, {"RS", "sr"}, {"HR", "hr"}, {"IL", "he"}, {"IR", "fa"},
};

// A phrase can mean something other than its words: "costa pacifico" gives "pacific" here, while
// "costa" alone gives "coast" in the next table.
const NamedCode kMultiWordRegions[] = {
    {u"ciudad de mexico", "cdmx"}, {u"mexico city", "cdmx"}, {u"costa pacifico", "pacific"}};

const NamedCode kOneWordRegions[] = {{u"tijuana", "tijuana"},
                                     {u"costa", "coast"},
                                     {u"coast", "coast"},
                                     {u"pacifico", "pacific"},
                                     {u"pacific", "pacific"},
                                     {u"mountain", "mountain"},
                                     {u"montana", "mountain"},
                                     {u"central", "central"},
                                     {u"east", "east"},
                                     {u"este", "east"},
                                     {u"eastern", "east"},
                                     {u"west", "west"},
                                     {u"oeste", "west"},
                                     {u"western", "west"},
                                     {u"cdmx", "cdmx"},
                                     {u"monterrey", "monterrey"},
                                     {u"guadalajara", "guadalajara"},
                                     {u"bajio", "bajio"},
                                     {u"noroeste", "northwest"},
                                     {u"sureste", "southeast"}};

// Lookups match whole words only, so a resolution needs a line for each way it is written: "1080"
// does not cover "1080p" or "1080i".
const struct {
    const char16_t* word;
    ChannelQuality quality;
} kQualityWords[] = {
    {u"4k", ChannelQuality::uhd},    {u"uhd", ChannelQuality::uhd},   {u"2160", ChannelQuality::uhd},
    {u"2160p", ChannelQuality::uhd}, {u"fhd", ChannelQuality::fhd},   {u"1080", ChannelQuality::fhd},
    {u"1080p", ChannelQuality::fhd}, {u"1080i", ChannelQuality::fhd}, {u"hd", ChannelQuality::hd},
    {u"720", ChannelQuality::hd},    {u"720p", ChannelQuality::hd},   {u"sd", ChannelQuality::sd},
    {u"480", ChannelQuality::sd},    {u"480p", ChannelQuality::sd},   {u"576", ChannelQuality::sd},
    {u"576p", ChannelQuality::sd}};

using WordKind = ChannelVocabulary::WordKind;
constexpr WordKind radioWord = ChannelVocabulary::radioWord;
constexpr WordKind always247Word = ChannelVocabulary::always247Word;
constexpr WordKind adultNameWord = ChannelVocabulary::adultNameWord;
constexpr WordKind payPerViewGroupWord = ChannelVocabulary::payPerViewGroupWord;
constexpr WordKind backupWord = ChannelVocabulary::backupWord;

const struct {
    WordKind kind;
    // The arrays behind these lists last as long as kWordLists itself, because they are created in
    // the aggregate initialization of a namespace-scope object.
    std::initializer_list<const char16_t*> words;
} kWordLists[] = {
    {radioWord, {u"radio", u"radios", u"fm"}},
    {always247Word, {u"nonstop", u"247", u"maraton", u"marathon"}},
    {adultNameWord,
     {u"xxx", u"porn", u"hentai", u"playboy", u"hustler", u"penthouse", u"dorcel", u"brazzers"}},
    {payPerViewGroupWord, {u"ppv", u"evento", u"eventos", u"event", u"events", u"ufc"}},
    {backupWord, {u"backup", u"bkp", u"respaldo", u"reserva", u"alternativo", u"alternate", u"mirror"}},
};

// Packs a two-letter code with the first letter in the low byte: "MX" is 0x4D and 0x58, which
// gives 0x584D. The caller must make sure there are two characters, and case counts: "mx" gives
// 0x786D. The uchar casts keep a char above 0x7F from turning negative and setting the high bits.
quint16 codeKey(QLatin1StringView code)
{
    return quint16(uchar(code[0].toLatin1()) | uchar(code[1].toLatin1()) << 8);
}

} // namespace

// A function-local static is initialized once even when several threads make the first call
// together; the others wait until the constructor is done.
const ChannelVocabulary& ChannelVocabulary::shared()
{
    static const ChannelVocabulary vocabulary;
    return vocabulary;
}

// Keeps the text alive and gives a view of its characters. When m_texts grows, its QString objects
// move but their character data stays where it is, so views given earlier remain valid. Texts in
// m_texts must therefore not be edited or removed.
QStringView ChannelVocabulary::stored(const QString& text)
{
    m_texts.append(text);
    return m_texts.last();
}

// Assigning through operator[] overwrites, so when two lines of one list have the same key the
// later one wins. The reference it gives has to be used at once, since a later insertion can grow
// the table and move the slots.
ChannelVocabulary::ChannelVocabulary()
{
    // The key is a new string, "mx", and so goes through stored(); the value stays a view of the
    // literal "MX".
    for (const char* code : kCountryCodes)
        m_countryCodes[stored(asciiLowerCased(QString::fromLatin1(code)))] = QLatin1StringView(code);
    for (const char* code : kLanguageCodes)
        m_languageCodes[stored(QString::fromLatin1(code))] = QLatin1StringView(code);
    for (const auto& tag : kTagWords)
        m_tagWords[QStringView(tag.tag)] = TagMeaning{tag.kind, QLatin1StringView(tag.code)};
    // The names are written folded already; folding them again keeps the tables honest.
    for (const NamedCode& entry : kCountryNames) {
        // The folded name is a local string: the list keeps its own QString of it, while the
        // table's key is a view and needs the text that stored() keeps.
        const QString name = foldText(entry.name);
        m_countryNameList.append({name, QLatin1StringView(entry.code)});
        m_countryNames[stored(name)] = QLatin1StringView(entry.code);
    }
    for (const NamedCode& entry : kLanguageNames)
        m_languageNames[stored(foldText(entry.name))] = QLatin1StringView(entry.code);
    // emplace leaves an existing entry alone, unlike the assignments around it, so the first pair
    // for a country wins.
    for (const CodePair& pair : kCountryLanguages)
        m_countryLanguages.emplace(codeKey(QLatin1StringView(pair.country)),
                                   QLatin1StringView(pair.language));
    for (const NamedCode& entry : kMultiWordRegions) {
        const QStringView name(entry.name);
        m_multiWordRegions[name] = QLatin1StringView(entry.code);
        // Takes what follows the last blank: in "ciudad de mexico" that blank is at 9, so the end
        // word is "mexico", from 10 on. A name without a blank would give -1 + 1 = 0 and so the
        // whole word.
        m_regionEndWords[name.sliced(name.lastIndexOf(u' ') + 1)] = true;
    }
    for (const NamedCode& entry : kOneWordRegions) {
        m_oneWordRegions[QStringView(entry.name)] = QLatin1StringView(entry.code);
        m_regionEndWords[QStringView(entry.name)] = true;
    }
    for (const auto& entry : kQualityWords)
        m_qualityWords[QStringView(entry.word)] = entry.quality;
    for (const auto& list : kWordLists) {
        // A new entry starts at 0, so OR-ing gathers the bits: a word in both the radio and the
        // backup list would hold 1 | 16 = 17.
        for (const char16_t* word : list.words)
            m_wordKinds[QStringView(word)] |= quint8(list.kind);
    }
}

std::optional<QLatin1StringView> ChannelVocabulary::languageOfCountry(QLatin1StringView country) const
{
    // codeKey() reads two characters, so an empty or one-letter code must be stopped here; a
    // longer one would otherwise match by its first two letters.
    if (country.size() != 2) return std::nullopt;
    // The keys come from upper-case codes, so "MX" finds "es" and "mx" finds nothing.
    const auto found = m_countryLanguages.find(codeKey(country));
    if (found == m_countryLanguages.end()) return std::nullopt;
    return found->second;
}
