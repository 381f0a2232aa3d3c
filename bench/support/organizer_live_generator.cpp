/*
 * Produces an endless sequence of live channel entries that look like a messy provider list.
 * Channels come in runs that share a country and a group title. Each call either invents a logical
 * channel or takes another copy of one from a pool of earlier ones, then dresses it in the current
 * run's country tag, a variant, a quality suffix and attributes that may be left out. The result
 * is many entries with differing names for the same underlying channel. All choices come from one
 * seeded engine, so the order of the draws determines the output.
 */
#include "bench/support/organizer_live_generator.h"

#include <QList>
#include <QStringList>

#include <random>

// Named, not anonymous: the generator's state (a class of the header) holds these types.
namespace organizer_live {

// A country section of a provider list: how its tags, group titles and attributes are written.
struct LiveCountry {
    const char* code;      // in tags and guide ids
    const char* groupName; // in some group titles
    const char* country;   // declared tvg-country, "" for none
    const char* language;  // declared tvg-language, "" for none
};

// The spellings differ on purpose between rows: languages appear as names, as two- and
// three-letter codes and with a region, and one row declares two countries. Some countries have
// two rows under different codes. A row's position feeds the group title style in startRun(), so
// reordering rows changes titles.
const LiveCountry kLiveCountries[] = {
    {"MX", "MEXICO", "MX", "Spanish"},
    {"LAT", "LATINO", "", "Español"},
    {"ES", "ESPAÑA", "ES", "es"},
    {"US", "USA", "US", "English"},
    {"USA", "ESTADOS UNIDOS", "", ""},
    {"UK", "UNITED KINGDOM", "uk", "en"},
    {"AR", "ARGENTINA", "AR", ""},
    {"CO", "COLOMBIA", "CO", "es-CO"},
    {"CL", "CHILE", "", ""},
    {"BR", "BRASIL", "BR", "pt_BR"},
    {"PT", "PORTUGAL", "PT", "por"},
    {"FR", "FRANCE", "FR", "French"},
    {"DE", "DEUTSCHLAND", "DE", "ger"},
    {"IT", "ITALIA", "", "Italiano"},
    {"TR", "TÜRKİYE", "TR", "Türkçe"},
    {"RU", "РОССИЯ", "RU", "Русский"},
    {"ARA", "العربية", "", "Arabic"},
    {"SA", "SAUDI ARABIA", "SA", "ar"},
    {"PL", "POLSKA", "PL", "Polski"},
    {"NL", "NEDERLAND", "NL", "nl"},
    {"CA", "CANADA", "CA", "English"},
    {"IN", "INDIA", "IN", "Hindi"},
    {"GR", "GREECE", "GR", ""},
    {"EXYU", "EX-YU", "RS;HR", "sr"},
};

// Genre sections: their title words in several languages, and channel brands of that genre.
struct LiveSection {
    QStringList titles;
    QStringList brands;
};

QList<LiveSection> liveSections()
{
    // The texts are split at commas, so no title or brand may contain one.
    const auto words = [](const char* text) { return QString::fromUtf8(text).split(u','); };
    return {
        {words("DEPORTES,SPORTS,SPOR,СПОРТ,رياضة,SPORT HD"),
         words("ESPN,Fox Sports,TUDN,beIN Sports,Sky Sports,DAZN,Eurosport,TyC Sports,Win Sports,Матч!,"
               "S Sport,Arena Sport,Sport TV,بي إن سبورت")},
        {words("NOTICIAS,NEWS,HABER,НОВОСТИ,الأخبار,INFORMATIVOS"),
         words("CNN,Milenio,Noticias Caracol,Al Jazeera,BBC News,France 24,DW,Россия 24,Habertürk,العربية,"
               "Euronews,N+ Foro,Sky News")},
        {words("INFANTIL,KIDS,ÇOCUK,ДЕТСКИЕ,أطفال,NIÑOS"),
         words("Disney Junior,Cartoon Network,Nickelodeon,Discovery Kids,Boomerang,Baby TV,Карусель,"
               "Cartoonito,Nick Jr,Spacetoon,Minika")},
        {words("CINE,MOVIES,SINEMA,КИНО,PELICULAS,FILMES"),
         words("HBO,Cinemax,TNT,Star Channel,Golden,Cinecanal,FilmBox,Кино ТВ,MBC 2,Space,Telecine,"
               "Movistar Estrenos,Rotana Cinema")},
        {words("SERIES,DIZI,СЕРИАЛЫ,مسلسلات,NOVELAS"),
         words("AXN,Warner Channel,Sony,Universal TV,Star Life,TNT Series,FX,Tlnovelas,MBC Drama")},
        {words("MUSICA,MUSIC,MÜZİK,МУЗЫКА,اغاني"),
         words("MTV,HTV,Telehit,VH1,Stingray,Муз ТВ,Trace Urban,Mezzo")},
        {words("DOCUMENTALES,DOCUMENTARY,BELGESEL,ДОКУМЕНТАЛЬНЫЕ"),
         words("Discovery Channel,Nat Geo,History,Animal Planet,Nat Geo Wild,Viasat Explore,Discovery "
               "Science")},
        {words("ENTRETENIMIENTO,ENTERTAINMENT,EĞLENCE,РАЗВЛЕКАТЕЛЬНЫЕ"),
         words("E!,Comedy Central,TLC,Lifetime,A&E,Glitz,Paramount Network")},
        {words("GENERAL,NACIONALES,LOCALES,ULUSAL,ЭФИРНЫЕ,VIP,PREMIUM"),
         words("Canal 5,Azteca Uno,Las Estrellas,La 1,Antena 3,Telecinco,Cuatro,TF1,RAI 1,Первый канал,"
               "НТВ,TRT 1,Kanal D,ATV,Telefe,Caracol,RCN,Globo,SIC,Das Erste,ZDF,Polsat,MBC 1,الحياة")},
    };
}

const char* const kLocalPrefixes[] = {"Canal", "TV", "Tele", "Channel", "Kanal", "Телеканал", "قناة", "Rede"};
const char* const kLocalWords[] = {
    "Norte",   "Sur",     "Centro", "Valle",   "Sierra",  "Costa",   "Mar",    "Sol",    "Luna",    "Rio",
    "Azul",    "Verde",   "Nova",   "Plus",    "Uno",     "Max",     "Prime",  "Star",   "Gold",    "City",
    "Hoy",     "Viva",    "Alfa",   "Omega",   "Capital", "Metro",   "Pueblo", "Imagen", "Vision",  "Mundo",
    "Bahia",   "Andes",   "Pampa",  "Lagos",   "Montes",  "Delta",   "Faro",   "Puerto", "Llano",   "Cumbre",
    "Anatol",  "Marmara", "Ege",    "Волга",   "Урал",    "Сибирь",  "Дон",    "النيل",  "الخليج",  "الشام",
    "Sevilla", "Galicia", "Aragon", "Murcia",  "Jalisco", "Sonora",  "Puebla", "Oaxaca", "Yucatan", "Bogota",
    "Quito",   "Lima",    "Cusco",  "Rosario", "Cordoba", "Mendoza", "Salta",  "Santos", "Recife",  "Porto",
    "İzmir",   "Ankara",  "Bursa",  "Lyon",    "Nice",    "Napoli",  "Torino", "Köln",   "München", "Łódź"};
// Each suffix brings its own leading space, so it can be appended directly. Repeated entries act
// as weights: 3 of the 18 are empty, so one name in six gets no quality mark, and " HD" is twice
// as likely as " 4K".
const char* const kQualitySuffixes[] = {"",         "",     "",       " HD",    " HD",    " FHD",
                                        " 4K",      " SD",  " HEVC",  " 1080p", " (FHD)", " [HD]",
                                        " FULL HD", " UHD", " H.265", " 720p",  " [FHD]", " ᴴᴰ"};
const char* const kRegionSuffixes[] = {" East",        " West",   " Pacific", " (Pacifico)", " Costa",
                                       " Mexico City", " (Este)", " Central", " Monterrey",  " Guadalajara"};
const char* const kShiftSuffixes[] = {" +1", " -2", " (+1)", " +2h", " [-3]", " +6"};
const char* const kShows[] = {"Los Simpson", "Friends", "Chespirito", "Dragon Ball", "The Office",
                              "Bob Esponja", "Malcolm", "Seinfeld",   "Pokemon",     "Naruto"};

// How a copy writes its country tag, one of the four forms providers use.
QString tagged(const QString& code, const QString& rest, int form)
{
    // Callers pass 0 to 7. Values 6 and 7 both reach the default, so one entry in four has no tag.
    switch (form) {
    case 0:
        return code + QStringLiteral(": ") + rest;
    case 1:
        return QStringLiteral("[") + code + QStringLiteral("] ") + rest;
    case 2:
        return QStringLiteral("(") + code + QStringLiteral(") ") + rest;
    case 3:
        return code + QStringLiteral(" - ") + rest;
    case 4:
        return code + QStringLiteral(" | ") + rest;
    case 5:
        return QStringLiteral("|") + code + QStringLiteral("| ") + rest;
    default:
        return rest; // untagged
    }
}

// One real channel of which the list carries copies.
struct LogicalChannel {
    // The bare name, without tag, variant or quality; all copies share it.
    QString base;
    QString guideBase; // tvg-id before the country suffix
    // Copies still to be handed out after the first one.
    int copiesLeft;
};

} // namespace organizer_live

using namespace organizer_live;

// Holds everything that lasts between calls: the engine, the current run and the pool of channels
// awaiting further copies.
struct OrganizerLiveGenerator::State {
    explicit State(unsigned seed) : random(seed), sections(liveSections()) {}

    // The distribution includes both ends, hence n - 1; n must be at least 1.
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); }
    template <size_t N> QString pick(const char* const (&list)[N])
    {
        return QString::fromUtf8(list[below(int(N))]);
    }
    QString pick(const QStringList& list) { return list[below(int(list.size()))]; }

    // A new run of one group: providers list channels country by country, section by section.
    void startRun()
    {
        // The country stays fixed for the whole run, and next() reads it for each entry's tag,
        // guide id and attributes.
        const int countryIndex = below(int(std::size(kLiveCountries)));
        country = &kLiveCountries[countryIndex];
        // The entry that opens the run isn't counted, so runs have 21 to 140 entries.
        runLeft = 20 + below(120);
        // Each of the four special kinds has one chance in twenty, which leaves 80 % of runs
        // regular.
        const int special = below(20);
        kind = special == 0   ? Kind::radio
               : special == 1 ? Kind::ppv
               : special == 2 ? Kind::loop
               : special == 3 ? Kind::adult
                              : Kind::regular;
        const int sectionIndex = below(int(sections.size()));
        // Points into `sections`, which must therefore stay unchanged once it is filled.
        section = &sections[sectionIndex];
        const QString code = QString::fromUtf8(country->code);
        const QString name = QString::fromUtf8(country->groupName);
        switch (kind) {
        case Kind::radio:
            group = below(2) ? QStringLiteral("RADIO FM") : code + QStringLiteral(" | RADIOS");
            break;
        case Kind::ppv:
            group = below(2) ? QStringLiteral("PPV EVENTS") : code + QStringLiteral(" | EVENTOS PPV");
            break;
        case Kind::loop:
            group = below(2) ? QStringLiteral("24/7 CHANNELS") : code + QStringLiteral(" | 24/7");
            break;
        case Kind::adult:
            group = below(2) ? QStringLiteral("XXX | ADULTOS") : QStringLiteral("VIP +18");
            break;
        case Kind::regular: {
            // A provider titles each of its sections one way: a few hundred titles in all.
            const int style = countryIndex * 7 + sectionIndex * 3;
            // The style depends only on the two indexes and uses no draw, so a country's section
            // gets the same title whenever it comes back. For ES (index 2) and sports (index 0)
            // the style is 14: title 14 % 6 = 2 is "SPOR" and format 2 gives "|ES| SPOR".
            const QString title = section->titles[style % section->titles.size()];
            const int format = style % 6;
            group = format == 0   ? code + QStringLiteral(" | ") + title
                    : format == 1 ? name + u' ' + title
                    : format == 2 ? QStringLiteral("|") + code + QStringLiteral("| ") + title
                    : format == 3 ? code + QStringLiteral(": ") + title + QStringLiteral(" HD")
                    : format == 4 ? title + QStringLiteral(" (") + code + u')'
                                  : name;
            break;
        }
        }
    }

    // Invents a channel that suits the current run's kind. The caller decides whether it is kept
    // for further copies.
    LogicalChannel makeLogical()
    {
        LogicalChannel channel;
        switch (kind) {
        case Kind::radio:
            channel.base =
                QStringLiteral("Radio ") + pick(kLocalWords) + (below(2) ? QStringLiteral(" FM") : QString());
            break;
        case Kind::ppv:
            channel.base = below(2) ? QStringLiteral("PPV %1").arg(1 + below(60))
                                    : QStringLiteral("Evento %1: %2").arg(1 + below(40)).arg(pick(kShows));
            break;
        case Kind::loop:
            channel.base =
                below(2) ? pick(kShows) + QStringLiteral(" 24/7") : QStringLiteral("24/7 ") + pick(kShows);
            break;
        case Kind::adult:
            channel.base =
                QStringLiteral("XXX ") + pick(kLocalWords) + QStringLiteral(" %1").arg(1 + below(30));
            break;
        case Kind::regular:
            // One regular channel in three carries a brand of the section, half of those with a
            // number from 1 to 9. The rest are made-up local names of two or three words,
            // sometimes numbered, which gives far more distinct names than the brand lists could.
            if (below(3) == 0) {
                channel.base = pick(section->brands);
                if (below(2)) channel.base += QStringLiteral(" %1").arg(1 + below(9));
            } else {
                channel.base = pick(kLocalPrefixes) + u' ' + pick(kLocalWords);
                if (below(2)) channel.base += u' ' + pick(kLocalWords);
                if (below(3) == 0) channel.base += QStringLiteral(" %1").arg(1 + below(99));
            }
            break;
        }
        QString guide;
        for (const QChar c : channel.base) {
            // Keeps ASCII letters and digits only: "Fox Sports 2" becomes "foxsports2". A name
            // written wholly in Cyrillic or Arabic leaves an empty string, which next() treats as
            // having no guide id.
            if (c.isLetterOrNumber() && c.unicode() < 0x80) guide += c.toLower();
        }
        channel.guideBase = guide;
        channel.copiesLeft = 1 + below(3); // two to four copies in all
        return channel;
    }

    OrganizerLiveChannel next()
    {
        // runLeft starts at zero, so the first call sets up country, section and group before they
        // are used.
        if (runLeft-- <= 0) startRun();
        // Most channels of a big list are another copy of one seen elsewhere.
        LogicalChannel channel;
        // With a pool to draw from, three calls in five reuse a channel. It may stem from a run of
        // another kind or country, but gets the current run's tag and group: this is how one
        // channel ends up in several groups.
        if (!pending.isEmpty() && below(5) < 3) {
            const int at = below(int(pending.size()));
            channel = pending[at];
            // The copy is taken before this line, as removeAt() may drop the pool's entry. Entries
            // with no copies left must go, or they would be drawn again.
            if (--pending[at].copiesLeft == 0) pending.removeAt(at);
        } else {
            channel = makeLogical();
            // The pool tends to grow, since two calls in five add two copies on average while the
            // other three take one each. The limit bounds it; a channel made while the pool is
            // full appears just once.
            if (pending.size() < 4096) pending.append(channel);
        }

        const QString code = QString::fromUtf8(country->code);
        QString rest = channel.base;
        // Values 5 to 19 add nothing, so three names in four have no variant. Backup, reserve and
        // time shift get one in twenty each, and a region two in twenty.
        const int variant = below(20);
        if (variant == 0)
            rest += QStringLiteral(" [Backup]");
        else if (variant == 1)
            rest += QStringLiteral(" (Reserva)");
        else if (variant == 2)
            rest += pick(kShiftSuffixes);
        else if (variant < 5)
            rest += pick(kRegionSuffixes);
        // Quality comes after the variant and the tag goes in front: "Fox Sports 2" can become
        // "[MX] Fox Sports 2 +1 FHD".
        rest += pick(kQualitySuffixes);

        OrganizerLiveChannel out;
        out.name = tagged(code, rest, below(8));
        out.group = group;
        if (below(5) != 0 && !channel.guideBase.isEmpty()) {
            // The suffix is the first two letters of the code, so "foxsports2" in LAT becomes
            // "foxsports2.la". The US and USA rows both give ".us", and AR and ARA both give
            // ".ar".
            out.tvgId = channel.guideBase + u'.' + code.left(2).toLower();
            if (below(4) == 0) out.tvgId = *out.tvgId + QStringLiteral("@SD");
        } else if (below(2)) {
            // Sets an id that is present but empty. In the remaining half of these cases tvgId
            // stays unset, so that consumers meet both forms.
            out.tvgId = QString();
        }
        // The first test is for an empty string in the table. A declared value is still left out
        // one time in three, and country and language are decided separately.
        if (*country->country && below(3)) out.country = QString::fromUtf8(country->country);
        if (*country->language && below(3)) out.language = QString::fromUtf8(country->language);
        return out;
    }

    enum class Kind { regular, radio, ppv, loop, adult };

    std::mt19937 random;
    QList<LiveSection> sections;
    // Both pointers are null until the first startRun().
    const LiveCountry* country = nullptr;
    const LiveSection* section = nullptr;
    Kind kind = Kind::regular;
    QString group;
    int runLeft = 0;
    QList<LogicalChannel> pending;
};

OrganizerLiveGenerator::OrganizerLiveGenerator(unsigned seed) : m_state(std::make_unique<State>(seed)) {}

// Defined here rather than in the class because destroying the unique_ptr needs the complete State
// type.
OrganizerLiveGenerator::~OrganizerLiveGenerator() = default;

OrganizerLiveChannel OrganizerLiveGenerator::next()
{
    return m_state->next();
}
