/*
 * Builds the text of a large M3U playlist from a seeded random stream. The main loop splits the
 * entries into runs of one kind, and a writer appends each entry to a single buffer, using the
 * group, country and language drawn for the run. Live channels come either from the writer's own
 * word lists or from the organizer's generator, which has its own random state and its own runs.
 * Every random draw moves the shared stream on, so adding, removing or reordering draws changes
 * all the text that follows for a given seed.
 */
#include "bench/support/m3u_playlist_generator.h"

#include "bench/support/organizer_live_generator.h"

#include <random>

namespace {

const char* const kM3uWords[] = {"News",   "Sport",    "Cinema",   "Kids",   "Music", "Action", "Drama",
                                 "World",  "Nature",   "Comedy",   "Family", "Prime", "Gold",   "Max",
                                 "Latino", "Deportes", "Noticias", "Música", "Café",  "Niños",  "Ação",
                                 "Кино",   "Спорт",    "قناة",     "أخبار",  "Türk",  "Polska", "Élite"};
const char* const kM3uCountries[] = {"US", "UK", "ES", "FR", "DE", "IT", "PT", "AR", "TR", "PL", "NL", "RU"};
const char* const kM3uLanguages[] = {"English", "Spanish", "French", "German", "Italian", "Portuguese",
                                     "Arabic",  "Turkish", "Polish", "Dutch",  "Russian"};
// The empty entry gives names without a quality word; such a name ends in a space.
const char* const kM3uQualities[] = {"HD", "FHD", "4K", "SD", "HEVC", ""};

class Writer {
public:
    Writer(unsigned seed, M3uPlaylistVariety variety) : m_random(seed), m_variety(variety) {}

    // Returns 0 to n - 1; n must be above zero.
    int pick(int n) { return int(m_random() % unsigned(n)); }
    const char* word() { return kM3uWords[pick(std::size(kM3uWords))]; }

    void letters(int n)
    {
        static const char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
        // 62 is the alphabet's length without its terminating zero, so change both together.
        for (int i = 0; i < n; ++i)
            m_out += kAlphabet[pick(62)];
    }

    // Providers list their entries category by category: a run shares its group, country
    // and language.
    void startRun()
    {
        // These values hold until the next call. An entry written before the first call would have
        // empty ones.
        m_country = kM3uCountries[pick(std::size(kM3uCountries))];
        m_language = kM3uLanguages[pick(std::size(kM3uLanguages))];
        m_group = QByteArray(word()) + ' ' + word();
    }

    void live(int i)
    {
        const QByteArray country = m_country;
        const QByteArray name =
            country + ": " + word() + ' ' + word() + ' ' + kM3uQualities[pick(std::size(kM3uQualities))];
        m_out += "#EXTINF:-1 tvg-id=\"";
        // The guide id takes its own word, not one from the name, and a number that wraps at 997:
        // entry 1000 in a US run could get "news3.us". Ids can therefore repeat in a long list.
        m_out += QByteArray(word()).toLower() + QByteArray::number(i % 997) + '.' + country.toLower();
        m_out += "\" tvg-name=\"" + name + "\" tvg-logo=\"http://picons.provider-cdn.example/logos/";
        letters(24);
        m_out += ".png\" group-title=\"" + country + " | " + m_group + "\" tvg-country=\"" + country +
                 "\" tvg-language=\"" + m_language + "\" tvg-chno=\"" + QByteArray::number(i % 5000 + 1) +
                 '"';
        // With this option set, pick(4) isn't called, so the same seed gives different text from
        // here on, not just other catch-up attributes. The braces are written out literally, as
        // placeholders of the template. The number at the end is the same as in the entry's stream
        // URL.
        if (m_variety.perEntryCatchupSources) {
            m_out += " catchup=\"default\" catchup-days=\"7\" "
                     "catchup-source=\"http://line.provider-panel.example:8080/timeshift/subscriber4821/"
                     "Xk93hQ2pLm/{duration}/{Y}-{m}-{d}:{H}-{M}/" +
                     QByteArray::number(100000 + i) + ".ts\"";
        } else if (pick(4) == 0) {
            m_out += " catchup=\"xc\" catchup-days=\"" + QByteArray::number(pick(7) + 1) + '"';
        }
        m_out += ',' + name + '\n';
        // The option line has to stand between the #EXTINF line and the URL it applies to. As
        // above, the option skips a draw.
        if (m_variety.perEntryUserAgents)
            m_out += "#EXTVLCOPT:http-user-agent=Mozilla/5.0 (SmartTV) Player/2.1 device/" +
                     QByteArray::number(i) + '\n';
        else if (pick(50) == 0)
            m_out += "#EXTVLCOPT:http-user-agent=Mozilla/5.0 (SmartTV) Player/2.1\n";
        streamUrl("live", i, "ts");
    }

    // A live channel as the organizer meets them; attributes a provider left out are left out.
    void organizerLive(int i, const OrganizerLiveChannel& channel)
    {
        // Name, group, country and language all come from `channel`; the run's own values and the
        // per-entry options have no effect here.
        const QByteArray name = channel.name.toUtf8();
        m_out += "#EXTINF:-1";
        // An id that is present but empty still writes tvg-id="", which is a different case from
        // leaving the attribute out.
        if (channel.tvgId) m_out += " tvg-id=\"" + channel.tvgId->toUtf8() + '"';
        m_out += " tvg-name=\"" + name + "\" tvg-logo=\"http://picons.provider-cdn.example/logos/";
        letters(24);
        m_out += ".png\" group-title=\"" + channel.group.toUtf8() + '"';
        if (channel.country) m_out += " tvg-country=\"" + channel.country->toUtf8() + '"';
        if (channel.language) m_out += " tvg-language=\"" + channel.language->toUtf8() + '"';
        m_out += " tvg-chno=\"" + QByteArray::number(i % 5000 + 1) + "\"," + name + '\n';
        streamUrl("live", i, "ts");
    }

    void movie(int i)
    {
        // Years run from 1960 to 2023.
        const QByteArray title = QByteArray(word()) + ' ' + word() + ' ' + word() + " (" +
                                 QByteArray::number(1960 + pick(64)) + ')';
        m_out += "#EXTINF:-1 tvg-id=\"\" tvg-name=\"" + title +
                 "\" tvg-logo=\"https://image.tmdb.example/t/p/w600_and_h900_bestv2/";
        letters(27);
        m_out += ".jpg\" group-title=\"VOD | " + m_group + "\"," + title + '\n';
        // Two movies in three are mkv, since only a draw of 0 gives mp4.
        streamUrl("movie", i, pick(3) ? "mkv" : "mp4");
    }

    void episode(int i)
    {
        const QByteArray show = QByteArray(word()) + ' ' + word();
        // Seasons 1 to 8 and episodes 1 to 24, padded to two digits: draws of 2 and 10 give
        // "S03E11".
        const QByteArray title = show + " S" + QByteArray::number(pick(8) + 1).rightJustified(2, '0') + 'E' +
                                 QByteArray::number(pick(24) + 1).rightJustified(2, '0');
        m_out += "#EXTINF:-1 tvg-id=\"\" tvg-name=\"" + title +
                 "\" tvg-logo=\"https://image.tmdb.example/t/p/w600_and_h900_bestv2/";
        letters(27);
        m_out += ".jpg\" group-title=\"SERIES | " + m_group + "\"," + title + '\n';
        streamUrl("series", i, "mkv");
    }

    // Ends an entry, so it has to be called last. The number comes from the entry's index, which
    // makes each URL in a playlist unique.
    void streamUrl(const char* kind, int i, const char* extension)
    {
        m_out += "http://line.provider-panel.example:8080/";
        m_out += kind;
        m_out += "/subscriber4821/Xk93hQ2pLm/" + QByteArray::number(100000 + i) + '.' + extension + '\n';
    }

    QByteArray m_out;

private:
    std::mt19937 m_random;
    M3uPlaylistVariety m_variety;
    QByteArray m_country;
    QByteArray m_language;
    QByteArray m_group;
};

} // namespace

QByteArray generateM3uPlaylist(int entries, unsigned seed, M3uPlaylistVariety variety)
{
    Writer w(seed, variety);
    OrganizerLiveGenerator organizerChannels(seed);
    // Reserves a little more than an average entry takes, so that the buffer seldom has to grow
    // and copy itself.
    w.m_out.reserve(qsizetype(entries) * 340 + 256);
    w.m_out += "#EXTM3U url-tvg=\"http://epg.provider-panel.example/xmltv.php?username=subscriber4821&"
               "password=Xk93hQ2pLm\" x-tvg-url=\"http://epg.provider-panel.example/guide.xml.gz\"\n";
    int kind = 0;
    int runLeft = 0;
    for (int i = 0; i < entries; ++i) {
        // Starts at zero, so the first entry opens a run. The entry that opens a run isn't counted
        // in runLeft: a value of 20 gives 21 entries, and runs span 21 to 300.
        if (runLeft-- == 0) {
            kind = w.pick(10);
            runLeft = 20 + w.pick(280);
            // With oneGroup the first entry still needs its group, country and language. The kind
            // goes on changing from run to run, so the "VOD" and "SERIES" prefixes still appear.
            if (!variety.oneGroup || i == 0) w.startRun();
        }
        // Of the ten kinds, 0 to 5 are live, 6 to 8 movies and 9 episodes. The shares hold for
        // runs, so a short playlist can be far from 60/30/10.
        if (kind < 6 && variety.live == M3uLiveChannels::organizer)
            w.organizerLive(i, organizerChannels.next());
        else if (kind < 6)
            w.live(i);
        else if (kind < 9)
            w.movie(i);
        else
            w.episode(i);
    }
    return w.m_out;
}

QByteArray generateM3uPlaylist(int entries, unsigned seed, M3uLiveChannels live)
{
    // The other options keep their defaults.
    M3uPlaylistVariety variety;
    variety.live = live;
    return generateM3uPlaylist(entries, seed, variety);
}
