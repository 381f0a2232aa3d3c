/*
 * Parses language tags into language, script and region, picks the interface locale from an
 * ordered list of wishes, and keeps the chosen one for the process. Tags enter through fromTag,
 * which fixes the case of the codes; matching then goes through replaceCode, so old and new codes
 * compare equal. The remembered locale and the replaceable source of system languages share one
 * mutex, which is not held while the source runs. currentLocale fills the remembered value on
 * first use, and rememberAppLocale overwrites it at any time.
 */
#include "app/l10n/app_locale.h"

#include <QMutex>
#include <QMutexLocker>

#include "app/platform/system_locales.h"

namespace {

bool isAlpha(QStringView text)
{
    // ASCII letters only, so a letter such as "é" fails. An empty view fails too, which lets
    // fromTag reject a missing subtag without a check of its own.
    for (QChar ch : text)
        if (!((ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z'))) return false;
    return !text.isEmpty();
}

bool isDigits(QStringView text)
{
    for (QChar ch : text)
        if (ch < u'0' || ch > u'9') return false;
    return !text.isEmpty();
}

// Deprecated language subtags of the IANA registry and their preferred values.
struct CodePair {
    const char16_t* deprecated;
    const char16_t* preferred;
};
// replaceCode compares case-sensitively, so languages are listed in lower case and regions in
// upper case, the way fromTag stores them.
constexpr CodePair languageReplacements[] = {
    {u"in", u"id"},   {u"iw", u"he"},   {u"ji", u"yi"},   {u"jw", u"jv"},   {u"mo", u"ro"},
    {u"aam", u"aas"}, {u"adp", u"dz"},  {u"aue", u"ktz"}, {u"ayx", u"nun"}, {u"bgm", u"bcg"},
    {u"bjd", u"drl"}, {u"ccq", u"rki"}, {u"cjr", u"mom"}, {u"cka", u"cmr"}, {u"cmk", u"xch"},
    {u"coy", u"pij"}, {u"cqu", u"quh"}, {u"drh", u"khk"}, {u"drw", u"prs"}, {u"gav", u"dev"},
    {u"gfx", u"vaj"}, {u"ggn", u"gvr"}, {u"gti", u"nyc"}, {u"guv", u"duz"}, {u"hrr", u"jal"},
    {u"ibi", u"opa"}, {u"ilw", u"gal"}, {u"jeg", u"oyb"}, {u"kgc", u"tdf"}, {u"kgh", u"kml"},
    {u"koj", u"kwv"}, {u"krm", u"bmf"}, {u"ktr", u"dtp"}, {u"kvs", u"gdj"}, {u"kwq", u"yam"},
    {u"kxe", u"tvd"}, {u"kzj", u"dtp"}, {u"kzt", u"dtp"}, {u"lii", u"raq"}, {u"lmm", u"rmx"},
    {u"meg", u"cir"}, {u"mst", u"mry"}, {u"mwj", u"vaj"}, {u"myt", u"mry"}, {u"nad", u"xny"},
    {u"ncp", u"kdz"}, {u"nnx", u"ngv"}, {u"nts", u"pij"}, {u"oun", u"vaj"}, {u"pcr", u"adx"},
    {u"pmc", u"huw"}, {u"pmu", u"phr"}, {u"ppa", u"bfy"}, {u"ppr", u"lcq"}, {u"pry", u"prt"},
    {u"puz", u"pub"}, {u"sca", u"hle"}, {u"skk", u"oyb"}, {u"tdu", u"dtp"}, {u"thc", u"tpo"},
    {u"thx", u"oyb"}, {u"tie", u"ras"}, {u"tkk", u"twm"}, {u"tlw", u"weo"}, {u"tmp", u"tyj"},
    {u"tne", u"kak"}, {u"tnf", u"prs"}, {u"tsf", u"taj"}, {u"uok", u"ema"}, {u"xba", u"cax"},
    {u"xia", u"acn"}, {u"xkh", u"waw"}, {u"xsj", u"suj"}, {u"ybd", u"rki"}, {u"yma", u"lrr"},
    {u"ymt", u"mtm"}, {u"yos", u"zom"}, {u"yuu", u"yug"},
};
// Catches a row lost or added by accident; the number has to change together with the table.
static_assert(std::size(languageReplacements) == 78);

constexpr CodePair regionReplacements[] = {
    {u"BU", u"MM"}, {u"DD", u"DE"}, {u"FX", u"FR"}, {u"TP", u"TL"}, {u"YD", u"YE"}, {u"ZR", u"CD"},
};

// Makes a single pass: a replacement is not looked up again, so the preferred value of a pair has
// to be the final code.
template <size_t N> QString replaceCode(QStringView code, const CodePair (&pairs)[N])
{
    for (const CodePair& pair : pairs)
        if (code == QStringView(pair.deprecated)) return QString::fromUtf16(pair.preferred);
    return code.toString();
}

QMutex rememberedMutex;
// Empty until a locale is remembered; being empty is what makes currentLocale resolve.
std::optional<AppLocale> remembered;
// An empty function stands for the platform's own list.
PreferredLanguagesSource preferredSource;

} // namespace

AppLocale AppLocale::fromTag(QStringView tag)
{
    tag = tag.trimmed();
    // Cuts at the first "." or "@", so "de_AT.UTF-8" goes on as "de_AT" and "ca@valencia" as "ca".
    const qsizetype posixEnd = [&] {
        for (qsizetype i = 0; i < tag.size(); ++i)
            if (tag[i] == u'.' || tag[i] == u'@') return i;
        return tag.size();
    }();
    tag = tag.left(posixEnd);

    QList<QStringView> parts;
    qsizetype start = 0;
    // Runs one step past the last character so that the final part is closed by the same branch:
    // "zh-Hant-TW" gives "zh", "Hant" and "TW". An empty tag gives one empty part, which the
    // language test below turns down.
    for (qsizetype i = 0; i <= tag.size(); ++i) {
        if (i == tag.size() || tag[i] == u'-' || tag[i] == u'_') {
            parts.append(tag.mid(start, i - start));
            start = i + 1;
        }
    }

    AppLocale locale;
    const QStringView language = parts.value(0);
    // Accepts 2, 3 or 5 to 8 letters. Four letters have the shape of a script, so "Latn" alone
    // gives an empty locale, and so does the POSIX name "C", being too short.
    if (!isAlpha(language) || language.size() < 2 || language.size() > 8 || language.size() == 4)
        return locale;
    locale.language = language.toString().toLower();
    qsizetype next = 1;
    // A script counts only directly after the language. "HANT" is stored as "Hant", since later
    // comparisons are case-sensitive.
    if (next < parts.size() && parts[next].size() == 4 && isAlpha(parts[next])) {
        locale.script = parts[next].left(1).toString().toUpper() + parts[next].mid(1).toString().toLower();
        ++next;
    }
    // Only the part right after the language or script is tested. In "ca-valencia" that part has
    // neither two letters nor three digits, so the region stays empty.
    if (next < parts.size()) {
        const QStringView region = parts[next];
        if ((region.size() == 2 && isAlpha(region)) || (region.size() == 3 && isDigits(region)))
            locale.region = region.toString().toUpper();
    }
    return locale;
}

QString AppLocale::toTag() const
{
    // Writes the codes as stored: a locale read from "iw" gives "iw" back, not "he".
    QString tag = language;
    if (!script.isEmpty()) tag += u'-' + script;
    if (!region.isEmpty()) tag += u'-' + region;
    return tag;
}

QString AppLocale::normalizedLanguage() const
{
    return normalizeLanguageCode(language);
}

QString AppLocale::normalizedRegion() const
{
    return normalizeRegionCode(region);
}

QString normalizeLanguageCode(QStringView language)
{
    return replaceCode(language, languageReplacements);
}

QString normalizeRegionCode(QStringView region)
{
    return replaceCode(region, regionReplacements);
}

const QList<AppLocale>& supportedAppLocales()
{
    // Built once, on the first call, and alive until the process ends, so callers may keep the
    // reference and pointers to its elements.
    static const QList<AppLocale> locales = [] {
        QList<AppLocale> list;
        for (const char16_t* code :
             {u"ar", u"de", u"en", u"es", u"fr", u"it", u"nl", u"pl", u"pt", u"ru", u"tr"})
            list.append(AppLocale{QString::fromUtf16(code), {}, {}});
        return list;
    }();
    return locales;
}

bool isSupportedAppLocale(const AppLocale& locale)
{
    // The language alone decides, so pt-BR is supported because "pt" is. The listed codes are
    // already current ones, which is why only the argument is normalised.
    const QString language = locale.normalizedLanguage();
    for (const AppLocale& supported : supportedAppLocales())
        if (supported.language == language) return true;
    return false;
}

AppLocale resolveAppLocale(const std::optional<QList<AppLocale>>& preferred,
                           const QList<AppLocale>& supported)
{
    // Holds the normalised codes of a candidate, worked out once rather than for each wanted
    // locale. The pointer leads back to the caller's entry, so the result carries that entry's
    // codes as given; it stays valid because the list outlives the call.
    struct Normalized {
        QString language;
        QString script;
        QString region;
        const AppLocale* locale;
    };
    QList<Normalized> candidates;
    candidates.reserve(supported.size());
    for (const AppLocale& locale : supported)
        candidates.append({locale.normalizedLanguage(), locale.script, locale.normalizedRegion(), &locale});

    // The order of the wishes outranks the quality of the match: a wanted locale goes through all
    // steps before the next one is looked at. With pt-BR, en wanted and pt, en supported, the
    // result is pt by language alone, although en would match exactly. No list and an empty list
    // both skip the loop.
    for (const AppLocale& wanted : preferred.value_or(QList<AppLocale>{})) {
        const QString language = wanted.normalizedLanguage();
        const QString region = wanted.normalizedRegion();
        for (const Normalized& c : candidates)
            if (c.language == language && c.script == wanted.script && c.region == region) return *c.locale;
        // Script before region: zh-Hant-HK takes a supported zh-Hant-TW rather than a zh-HK
        // without a script.
        if (!wanted.script.isEmpty()) {
            for (const Normalized& c : candidates)
                if (c.language == language && c.script == wanted.script) return *c.locale;
        }
        if (!region.isEmpty()) {
            for (const Normalized& c : candidates)
                if (c.language == language && c.region == region) return *c.locale;
        }
        // Language alone, for candidates that name no script, so nobody is handed a particular
        // script unasked. A plain language wins over a regional one wherever it stands: for pt-PT,
        // the list pt-BR, pt gives pt, while pt-BR is taken only if no plain pt exists.
        const Normalized* firstOfLanguage = nullptr;
        for (const Normalized& c : candidates) {
            if (c.language != language || !c.script.isEmpty()) continue;
            if (c.region.isEmpty()) return *c.locale;
            if (!firstOfLanguage) firstOfLanguage = &c;
        }
        if (firstOfLanguage) return *firstOfLanguage->locale;
    }
    // Built here rather than looked up, so English comes back even when the supported list doesn't
    // contain it.
    return AppLocale{QStringLiteral("en"), {}, {}};
}

AppLocale resolveAndRememberLocale(const std::optional<QList<AppLocale>>& preferred,
                                   const QList<AppLocale>& supported)
{
    const AppLocale locale = resolveAppLocale(preferred, supported);
    rememberAppLocale(locale);
    return locale;
}

AppLocale currentLocale()
{
    {
        QMutexLocker lock(&rememberedMutex);
        if (remembered) return *remembered;
    }
    // Resolved outside the lock: the platform query may take a moment and must not nest.
    const AppLocale resolved = resolveAppLocale(systemPreferredLocales(), supportedAppLocales());
    // Another thread may have remembered a locale while this one was resolving. That value is kept
    // and returned, so a late system result can't overwrite an explicit choice.
    QMutexLocker lock(&rememberedMutex);
    if (!remembered) remembered = resolved;
    return *remembered;
}

void rememberAppLocale(const AppLocale& locale)
{
    QMutexLocker lock(&rememberedMutex);
    remembered = locale;
}

void forgetRememberedAppLocale()
{
    QMutexLocker lock(&rememberedMutex);
    remembered.reset();
}

void setPreferredLanguagesSource(PreferredLanguagesSource source)
{
    QMutexLocker lock(&rememberedMutex);
    // Leaves the remembered locale as it is; the new source counts from the next time the system's
    // languages are read.
    preferredSource = std::move(source);
}

QList<AppLocale> systemPreferredLocales()
{
    // The source is copied under the lock and called after its release, so it may itself use the
    // functions of this unit without deadlocking on the mutex.
    PreferredLanguagesSource source;
    {
        QMutexLocker lock(&rememberedMutex);
        source = preferredSource;
    }
    const QStringList tags = source ? source() : systemPreferredLanguageTags();
    QList<AppLocale> locales;
    locales.reserve(tags.size());
    // A tag that can't be read stays in the list with an empty language, which matches none of the
    // supported interface languages and is passed over when resolving.
    for (const QString& tag : tags)
        locales.append(AppLocale::fromTag(tag));
    return locales;
}

std::optional<AppLocale> appLocaleFromSetting(const std::optional<QString>& setting)
{
    if (!setting || setting->isEmpty() || *setting == u"system") return std::nullopt;
    // Everything after the first separator is taken as the region, and the case is left as stored.
    // As the supported locales have no region, "de" is accepted while "de-AT" falls through to
    // none, which follows the system.
    const qsizetype split = [&] {
        for (qsizetype i = 0; i < setting->size(); ++i)
            if (setting->at(i) == u'-' || setting->at(i) == u'_') return i;
        return qsizetype(-1);
    }();
    const QString language = normalizeLanguageCode(setting->left(split < 0 ? setting->size() : split));
    const QString region = split < 0 ? QString() : normalizeRegionCode(QStringView(*setting).mid(split + 1));
    for (const AppLocale& supported : supportedAppLocales())
        if (supported.normalizedLanguage() == language && supported.normalizedRegion() == region)
            return supported;
    return std::nullopt;
}
