/*
 * Turns organizer category keys of the form kind:value into the text shown to the user.
 * organizerCategoryLabel splits the key and picks a branch by its kind: genres and regions go on
 * to helpers, languages and countries to constant tables, and the rest is answered on the spot.
 * Values the code does not recognize still get a label, either a generic localized one or one made
 * from the value itself. No state is kept between calls.
 */
#include "app/organize/organizer_labels.h"

#include "core/util/ascii_case.h"

namespace {

// Both pointers refer to string literals, which live as long as the program, so a found name can
// be handed out as a bare pointer.
struct OrganizerLabelRow {
    const char16_t* code;
    const char16_t* name;
};

// Codes are compared exactly, so a row written in capitals would not answer a lowercase key.
constexpr OrganizerLabelRow organizerLanguageNames[] = {
    {u"es", u"Español"},  {u"en", u"English"},    {u"pt", u"Português"},  {u"fr", u"Français"},
    {u"de", u"Deutsch"},  {u"it", u"Italiano"},   {u"nl", u"Nederlands"}, {u"pl", u"Polski"},
    {u"ru", u"Русский"},  {u"tr", u"Türkçe"},     {u"ar", u"العربية"},    {u"hi", u"हिन्दी"},
    {u"zh", u"中文"},     {u"ja", u"日本語"},     {u"ko", u"한국어"},     {u"el", u"Ελληνικά"},
    {u"he", u"עברית"},    {u"fa", u"فارسی"},      {u"ro", u"Română"},     {u"uk", u"Українська"},
    {u"sv", u"Svenska"},  {u"cs", u"Čeština"},    {u"hu", u"Magyar"},     {u"bg", u"Български"},
    {u"sr", u"Српски"},   {u"hr", u"Hrvatski"},   {u"da", u"Dansk"},      {u"fi", u"Suomi"},
};

// These codes are uppercase and the match is case-sensitive: "MX" finds México, while "mx" finds
// nothing and is shown as it stands.
constexpr OrganizerLabelRow organizerCountryNames[] = {
    {u"MX", u"México"},        {u"US", u"United States"},
    {u"CA", u"Canada"},        {u"ES", u"España"},
    {u"AR", u"Argentina"},     {u"CO", u"Colombia"},
    {u"CL", u"Chile"},         {u"PE", u"Perú"},
    {u"VE", u"Venezuela"},     {u"EC", u"Ecuador"},
    {u"BO", u"Bolivia"},       {u"UY", u"Uruguay"},
    {u"PY", u"Paraguay"},      {u"CR", u"Costa Rica"},
    {u"PA", u"Panamá"},        {u"GT", u"Guatemala"},
    {u"HN", u"Honduras"},      {u"SV", u"El Salvador"},
    {u"NI", u"Nicaragua"},     {u"DO", u"República Dominicana"},
    {u"CU", u"Cuba"},          {u"PR", u"Puerto Rico"},
    {u"BR", u"Brasil"},        {u"PT", u"Portugal"},
    {u"FR", u"France"},        {u"DE", u"Deutschland"},
    {u"IT", u"Italia"},        {u"GB", u"United Kingdom"},
    {u"IE", u"Ireland"},       {u"NL", u"Nederland"},
    {u"BE", u"België"},        {u"CH", u"Schweiz"},
    {u"AT", u"Österreich"},    {u"PL", u"Polska"},
    {u"RU", u"Россия"},        {u"UA", u"Україна"},
    {u"TR", u"Türkiye"},       {u"SA", u"المملكة العربية السعودية"},
    {u"AE", u"الإمارات"},      {u"EG", u"مصر"},
    {u"MA", u"المغرب"},        {u"DZ", u"الجزائر"},
    {u"TN", u"تونس"},          {u"IQ", u"العراق"},
    {u"JO", u"الأردن"},        {u"LB", u"لبنان"},
    {u"QA", u"قطر"},           {u"KW", u"الكويت"},
    {u"IN", u"India"},         {u"PK", u"Pakistan"},
    {u"CN", u"中国"},          {u"JP", u"日本"},
    {u"KR", u"한국"},          {u"PH", u"Pilipinas"},
    {u"ID", u"Indonesia"},     {u"TH", u"ประเทศไทย"},
    {u"VN", u"Việt Nam"},      {u"AU", u"Australia"},
    {u"NZ", u"New Zealand"},   {u"ZA", u"South Africa"},
    {u"NG", u"Nigeria"},       {u"SE", u"Sverige"},
    {u"NO", u"Norge"},         {u"DK", u"Danmark"},
    {u"FI", u"Suomi"},         {u"GR", u"Ελλάδα"},
    {u"RO", u"România"},       {u"HU", u"Magyarország"},
    {u"CZ", u"Česko"},         {u"IL", u"ישראל"},
    {u"IR", u"ایران"},         {u"RS", u"Србија"},
    {u"HR", u"Hrvatska"},      {u"BG", u"България"},
    {u"AL", u"Shqipëria"},     {u"LU", u"Lëtzebuerg"},
    {u"SK", u"Slovensko"},     {u"SI", u"Slovenija"},
    {u"EE", u"Eesti"},         {u"LV", u"Latvija"},
    {u"LT", u"Lietuva"},
};

// City regions carry their own names in every language.
constexpr OrganizerLabelRow organizerCityRegions[] = {
    {u"tijuana", u"Tijuana"},     {u"cdmx", u"Ciudad de México"},
    {u"monterrey", u"Monterrey"}, {u"guadalajara", u"Guadalajara"},
    {u"bajio", u"Bajío"},
};

// Returns the name of the first row whose code matches, or null when none does. Taking the array
// by reference lets N be deduced, so one function serves tables of different lengths and a new row
// needs no count updated.
template <size_t N> const char16_t* organizerLabelLookup(const OrganizerLabelRow (&rows)[N], QStringView code)
{
    for (const OrganizerLabelRow& row : rows)
        if (code == QStringView(row.code)) return row.name;
    return nullptr;
}

// No value is rejected: a region word without a row or a test here, such as "north", would end up
// inside the time shift text just as "+1" does.
QString organizerRegionLabel(const AppLocalizations& l10n, QStringView value)
{
    if (const char16_t* city = organizerLabelLookup(organizerCityRegions, value)) return QString::fromUtf16(city);
    if (value == u"coast") return l10n.organizerRegionCoast();
    if (value == u"east") return l10n.organizerRegionEast();
    if (value == u"west") return l10n.organizerRegionWest();
    if (value == u"central") return l10n.organizerRegionCentral();
    if (value == u"pacific") return l10n.organizerRegionPacific();
    if (value == u"mountain") return l10n.organizerRegionMountain();
    if (value == u"northwest") return l10n.organizerRegionNorthwest();
    if (value == u"southeast") return l10n.organizerRegionSoutheast();
    // Anything else is a time shift as the classifier wrote it ("+1").
    return l10n.organizerRegionShift(value.toString());
}

} // namespace

QString organizerGenreLabel(const AppLocalizations& l10n, ChannelGenre genre)
{
    // There is no default case, so a compiler that checks enum switches can point out a genre
    // added without a label.
    switch (genre) {
    case ChannelGenre::sports: return l10n.organizerGenreSports();
    case ChannelGenre::news: return l10n.organizerGenreNews();
    case ChannelGenre::kids: return l10n.organizerGenreKids();
    case ChannelGenre::movies: return l10n.organizerGenreMovies();
    case ChannelGenre::series: return l10n.organizerGenreSeries();
    case ChannelGenre::music: return l10n.organizerGenreMusic();
    case ChannelGenre::documentary: return l10n.organizerGenreDocumentary();
    case ChannelGenre::entertainment: return l10n.organizerGenreEntertainment();
    case ChannelGenre::religious: return l10n.organizerGenreReligious();
    case ChannelGenre::culture: return l10n.organizerGenreCulture();
    case ChannelGenre::lifestyle: return l10n.organizerGenreLifestyle();
    case ChannelGenre::adult: return l10n.organizerGenreAdult();
    case ChannelGenre::other: break;
    }
    return l10n.organizerGenreOther();
}

QString organizerCategoryLabel(const AppLocalizations& l10n, QStringView key)
{
    // Only the first colon separates: "text:News: 24h" gives the kind "text" and the value "News:
    // 24h". Without a colon the whole key is the kind and the value is null, which is how a bare
    // "none" matches.
    const qsizetype colon = key.indexOf(u':');
    const QStringView kind = colon < 0 ? key : key.left(colon);
    const QStringView value = colon < 0 ? QStringView() : key.mid(colon + 1);
    if (kind == u"text") return value.toString();
    if (kind == u"none") return l10n.organizerNone();
    // A genre name that does not resolve is labelled as other, so an unknown name still shows a
    // translated text.
    if (kind == u"genre")
        return organizerGenreLabel(l10n, channelEnumNamed<ChannelGenre>(value).value_or(ChannelGenre::other));
    if (kind == u"language") {
        if (const char16_t* name = organizerLabelLookup(organizerLanguageNames, value))
            return QString::fromUtf16(name);
        // A language outside the table is shown by its code, "xx" as "XX".
        return asciiUpperCased(value);
    }
    if (kind == u"country") {
        if (const char16_t* name = organizerLabelLookup(organizerCountryNames, value))
            return QString::fromUtf16(name);
        return value.toString();
    }
    if (kind == u"quality") {
        // The named qualities read the same in every interface language; only the unknown one is
        // localized.
        if (value == u"uhd") return QStringLiteral("4K");
        if (value == u"fhd") return QStringLiteral("Full HD");
        if (value == u"hd") return QStringLiteral("HD");
        if (value == u"sd") return QStringLiteral("SD");
        return l10n.organizerQualityUnknown();
    }
    if (kind == u"type") {
        if (value == u"always247") return l10n.organizerType247();
        if (value == u"ppv") return l10n.organizerTypePpv();
        if (value == u"radio") return l10n.organizerTypeRadio();
        // Covers every value not named above, an empty one included.
        return l10n.organizerTypeRegular();
    }
    if (kind == u"region") return organizerRegionLabel(l10n, value);
    // Reached by kinds not tested above. Only the value is shown, so an unknown kind without a
    // colon gives an empty string.
    return value.toString();
}
