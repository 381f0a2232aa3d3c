/*
 * Draws a synthetic playlist from one seeded random generator and passes it on entry by entry:
 * live channels first, then movies, then series episodes. `generateChannels` collects the same
 * entries as built channels and decides for each text whether it shares a buffer or gets its own,
 * since that sets how much memory the list takes. The two functions at the end read the process's
 * memory use. The order of the random draws is part of the result: adding, removing or moving one
 * changes what later draws give for the same seed.
 */
#include "bench/support/playlist_generator.h"

#include "bench/support/organizer_live_generator.h"
#include "core/models/channel_builder.h"

#include <QFile>
#include <QHash>

#include <malloc.h>
#include <random>
#include <unistd.h>

namespace {

// Holds UTF-8 beyond Latin-1, so `title` reads it with fromUtf8. The other tables are read with
// fromLatin1 and have to stay plain ASCII.
const char* const kWords[] = {
    "Dark",    "Night",  "City",   "Lost",   "Blue",   "Silent", "Iron",   "Golden", "Broken", "Last",
    "Wild",    "Secret", "Red",    "Empire", "River",  "Storm",  "Shadow", "Winter", "Queen",  "King",
    "Fire",    "Ocean",  "Crown",  "Ghost",  "Paper",  "Glass",  "Stone",  "Moon",   "Star",   "Hunter",
    "Legacy",  "Rising", "Fallen", "House",  "Garden", "Road",   "Bridge", "Tower",  "Island", "Valley",
    "Promise", "Echo",   "Signal", "Line",   "Code",   "Game",   "Heart",  "Mind",   "Soul",   "Dream",
    "El",      "La",     "Los",    "Casa",   "Noche",  "Amor",   "Vida",   "Mar",    "Sol",    "Tierra",
    "Der",     "Die",    "Das",    "Haus",   "Nacht",  "Stadt",  "Le",     "Les",    "Nuit",   "Ville",
    "Şehir",   "Aşk",    "Gece",   "Море",   "Ночь",   "Город",  "Miłość", "Życie",  "Été",    "Öl"};
// Paired by index with kLanguages: index 7 is "TR" here and "Turkish" there. Insert or remove in
// both at the same place.
const char* const kCountries[] = {"ES", "UK", "US", "FR", "DE", "IT", "PT", "TR", "AR", "MX",
                                  "NL", "PL", "RU", "BR", "CA", "IN", "SA", "MA", "GR", "RO"};
const char* const kLanguages[] = {"Spanish", "English",    "English", "French",     "German",
                                  "Italian", "Portuguese", "Turkish", "Arabic",     "Spanish",
                                  "Dutch",   "Polish",     "Russian", "Portuguese", "English",
                                  "Hindi",   "Arabic",     "Arabic",  "Greek",      "Romanian"};
const char* const kLiveGenres[] = {"GENERAL", "NEWS",        "SPORTS",        "MOVIES",    "KIDS",
                                   "MUSIC",   "DOCUMENTARY", "ENTERTAINMENT", "RELIGIOUS", "LOCAL",
                                   "4K",      "PPV",         "24/7"};
const char* const kVodGenres[] = {"ACTION",    "COMEDY",  "DRAMA",       "HORROR",  "THRILLER",
                                  "ANIMATION", "FAMILY",  "DOCUMENTARY", "ROMANCE", "SCI-FI",
                                  "WAR",       "WESTERN", "CRIME",       "FANTASY"};
const char* const kQualities[] = {"", " HD", " FHD", " 4K", " SD", " HEVC"};

constexpr auto kHost = "http://line.provider-example.net:8080";
constexpr auto kUser = "u7f3k2l9";
constexpr auto kPassword = "Zx81Qw20";

class Generator {
public:
    explicit Generator(unsigned seed) : m_random(seed) {}

    // Gives 0 to n - 1, so n must be at least 1. The standard fixes the engine's sequence but not
    // how distributions use it, so one seed gives the same entries only with the same standard
    // library.
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }
    double unit() { return std::uniform_real_distribution<double>(0, 1)(m_random); }

    template <size_t N> const char* pick(const char* const (&list)[N]) { return list[below(int(N))]; }

    QString title(int minWords, int maxWords)
    {
        const int count = minWords + below(maxWords - minWords + 1);
        QString t;
        for (int i = 0; i < count; ++i) {
            if (i) t += u' ';
            t += QString::fromUtf8(pick(kWords));
        }
        return t;
    }

    QString hex(int digits)
    {
        static const char alphabet[] = "0123456789abcdef";
        QString s(digits, Qt::Uninitialized);
        for (int i = 0; i < digits; ++i)
            s[i] = QLatin1Char(alphabet[below(16)]);
        return s;
    }

private:
    std::mt19937 m_random;
};

QString streamUrl(const char* kind, qint64 id, const char* extension)
{
    // The four strings go in together, then the id fills %5 and the extension %6: "live", 100001
    // and "ts" end in "/100001.ts".
    return QStringLiteral("%1/%2/%3/%4/%5.%6")
        .arg(QLatin1StringView(kHost), QLatin1StringView(kind), QLatin1StringView(kUser),
             QLatin1StringView(kPassword))
        .arg(id)
        .arg(QLatin1StringView(extension));
}

struct Show {
    QString title;
    QString group;
    QString logo;
    int seasons;
    int episodesPerSeason;
    bool spaced; // "S01 E02" rather than "S01E02"
};

} // namespace

void forEachGeneratedEntry(const PlaylistGeneratorOptions& options,
                           const std::function<void(const GeneratedEntry&)>& onEntry)
{
    Generator g(options.seed);
    // Both products are cut to whole numbers and the episodes take what is left, so the three add
    // up to `entries`: 300000 gives 45000, 105000 and 150000 with the default shares. The two
    // shares must not exceed 1 together.
    const int live = int(options.entries * options.liveShare);
    const int movies = int(options.entries * options.movieShare);
    const int episodes = options.entries - live - movies;
    // Raised before each use and carried on through all three kinds, so the first id is 100001 and
    // none repeats.
    qint64 streamId = 100000;

    // Makes all the live entries in this mode; the loop after it then does not run because of its
    // own condition. Names, groups and guide ids come from the organizer generator, logos still
    // from `g`. No catch-up or headers are set here, so catchupShare has no effect.
    if (options.organizerLive) {
        OrganizerLiveGenerator organizerChannels(options.seed);
        for (int i = 0; i < live; ++i) {
            const OrganizerLiveChannel channel = organizerChannels.next();
            GeneratedEntry e;
            e.name = channel.name;
            e.url = streamUrl("live", ++streamId, "ts");
            e.tvgId = channel.tvgId;
            e.logo = QStringLiteral("http://logos.cdn-example.net/picons/%1.png").arg(g.hex(12));
            e.group = channel.group;
            e.number = i + 1;
            e.country = channel.country;
            e.language = channel.language;
            onEntry(e);
        }
    }

    // Live channels come country by country, a few genres each, like a panel lists them.
    for (int i = 0; i < live && !options.organizerLive;) {
        const int country = g.below(int(std::size(kCountries)));
        const QString countryCode = QString::fromLatin1(kCountries[country]);
        // Two to seven blocks per country. Genres are drawn with repeats, so a group title can
        // come back in a later block.
        const int genres = 2 + g.below(6);
        for (int k = 0; k < genres && i < live; ++k) {
            const QString group =
                countryCode + QStringLiteral(" | ") + QString::fromLatin1(g.pick(kLiveGenres));
            // 20 to 139 channels. Only the innermost loop advances `i`, and each block adds at
            // least one channel, which is what ends the outer loop.
            const int count = 20 + g.below(120);
            for (int j = 0; j < count && i < live; ++j, ++i) {
                GeneratedEntry e;
                const QString base = g.title(1, 3);
                e.name = countryCode + QStringLiteral(": ") + base + QString::fromLatin1(g.pick(kQualities));
                e.url = streamUrl("live", ++streamId, "ts");
                // Built from the name without its quality suffix: "ES: Dark City HD" gets
                // "darkcity.es", and so does "ES: Dark City 4K".
                e.tvgId = base.toLower().remove(u' ') + u'.' + countryCode.toLower();
                e.logo = QStringLiteral("http://logos.cdn-example.net/picons/%1.png").arg(g.hex(12));
                e.group = group;
                e.number = i + 1;
                e.country = countryCode;
                e.language = QString::fromLatin1(kLanguages[country]);
                // The draw is below 1, so a share of 0 picks no channel and 1 picks them all. The
                // days are drawn only for picked channels, so changing the share also changes the
                // entries that follow.
                if (g.unit() < options.catchupShare) {
                    e.catchupType = QStringLiteral("xc");
                    e.catchupDays = 1 + g.below(7);
                }
                if (g.below(50) == 0)
                    e.headers.insert(QStringLiteral("User-Agent"), QStringLiteral("Mozilla/5.0 (SMART-TV)"));
                onEntry(e);
            }
        }
    }

    for (int i = 0; i < movies; ++i) {
        GeneratedEntry e;
        e.name = g.title(1, 4) + QStringLiteral(" (%1)").arg(1960 + g.below(65));
        e.url = streamUrl("movie", ++streamId, g.below(4) ? "mkv" : "mp4");
        e.logo =
            QStringLiteral("https://image.tmdb-example.org/t/p/w600_and_h900_bestv2/%1.jpg").arg(g.hex(27));
        e.group = QStringLiteral("VOD | %1 | %2")
                      .arg(QString::fromLatin1(g.pick(kCountries)), QString::fromLatin1(g.pick(kVodGenres)));
        onEntry(e);
    }

    // Series: whole shows in a row, season by season.
    for (int i = 0; i < episodes;) {
        // Drawn once per show, so its episodes have title, group and logo in common. Braces
        // evaluate left to right, which fixes the order of the draws; the values must follow the
        // field order of Show. Gives 1 to 5 seasons of 6 to 21 episodes, spaced in two shows out
        // of three.
        Show show{
            g.title(1, 3),
            QStringLiteral("SERIES | %1").arg(QString::fromLatin1(g.pick(kVodGenres))),
            QStringLiteral("https://image.tmdb-example.org/t/p/w600_and_h900_bestv2/%1.jpg").arg(g.hex(27)),
            1 + g.below(5),
            6 + g.below(16),
            g.below(3) != 0};
        // Both loops also stop at `episodes`, so the last show may end in mid-season.
        for (int s = 1; s <= show.seasons && i < episodes; ++s) {
            for (int ep = 1; ep <= show.episodesPerSeason && i < episodes; ++ep, ++i) {
                GeneratedEntry e;
                e.name = (show.spaced ? QStringLiteral("%1 S%2 E%3") : QStringLiteral("%1 S%2E%3"))
                             .arg(show.title)
                             .arg(s, 2, 10, QLatin1Char('0'))
                             .arg(ep, 2, 10, QLatin1Char('0'));
                e.url = streamUrl("series", ++streamId, "mkv");
                e.logo = show.logo;
                e.group = show.group;
                onEntry(e);
            }
        }
    }
}

QList<ChannelPtr> generateChannels(const PlaylistGeneratorOptions& options)
{
    QList<ChannelPtr> channels;
    channels.reserve(options.entries);
    // Needed only during the call: the strings handed out keep their shared buffers alive after
    // the table is gone.
    QHash<QString, QString> interned;
    auto intern = [&](const std::optional<QString>& text) -> std::optional<QString> {
        if (!text) return std::nullopt;
        auto it = interned.constFind(*text);
        if (it == interned.cend()) it = interned.insert(*text, *text);
        return *it;
    };
    // Texts a parser decodes line by line get buffers of their exact size, and are not shared
    // (a series logo repeats for every episode but is read afresh each time).
    auto exact = [](const std::optional<QString>& text) -> std::optional<QString> {
        if (!text) return std::nullopt;
        // Copying from pointer and length forces a new buffer; copying the QString itself would
        // only share the old one.
        return QString(text->constData(), text->size());
    };
    ChannelBuilder builder;
    forEachGeneratedEntry(options, [&](const GeneratedEntry& e) {
        ChannelFields c;
        c.name = *exact(e.name);
        c.url = *exact(e.url);
        c.tvgId = exact(e.tvgId);
        // Taken from c.name, not e.name, so that both fields share the buffer just made.
        c.tvgName = c.name;
        c.logo = exact(e.logo);
        c.group = intern(e.group);
        c.number = e.number;
        if (e.catchupType || e.catchupDays)
            c.catchup = std::make_shared<const CatchupInfo>(CatchupInfo{e.catchupType, e.catchupDays, {}});
        c.headers = e.headers;
        c.country = intern(e.country);
        c.language = intern(e.language);
        channels.append(builder.build(c));
    });
    return channels;
}

qint64 residentBytes()
{
    malloc_trim(0);
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) return 0;
    // The second field is the resident size in pages, hence the page size factor. An unreadable or
    // short file gives 0.
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * sysconf(_SC_PAGESIZE) : 0;
}

qint64 heapBytesInUse()
{
    // uordblks counts blocks inside the heap, hblkhd those mapped on their own; large blocks would
    // be missing without the second.
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
}
