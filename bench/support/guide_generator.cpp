/*
 * Produces a repeatable synthetic TV guide: channels in several languages, followed by their
 * programmes, driven by one seeded random source. The generator hands each item to callbacks, and
 * generateGuide is a consumer that feeds them into an EpgGuideBuilder. Part of the channel ids and
 * names is borrowed from the generated playlist, so that guide and playlist can be matched. Every
 * random draw shares one sequence, so adding, removing or moving a draw changes everything
 * generated after it.
 */
#include "bench/support/guide_generator.h"

#include "bench/support/playlist_generator.h"
#include "core/epg/epg_guide_builder.h"

#include <algorithm>
#include <random>

namespace {

struct Language {
    const char* code;
    // Drawn from by the actual size, so words can be added freely, though that changes the output
    // for a given seed.
    std::vector<const char*> words;
    // Needs at least six entries, because programmes pick a category with below(6) whatever the
    // language.
    std::vector<const char*> categories;
};

// The position in this list is the language number used throughout: it indexes the pools, and 5
// and 6 are tested directly when channels get an extra name. Reordering entries means updating
// those tests.
const std::vector<Language>& languages()
{
    static const std::vector<Language> list = {
        {"es",
         {"el",     "noticias", "mañana",  "corazón", "fútbol",  "película", "aventura",
          "último", "años",     "pequeño", "ciudad",  "familia", "también",  "canción",
          "misión", "región",   "isla",    "océano",  "jardín",  "música"},
         {"Noticias", "Deportes", "Película", "Serie", "Documental", "Infantil"}},
        {"en",
         {"the",     "news",   "morning", "heart", "football", "movie", "adventure",
          "last",    "years",  "little",  "city",  "family",   "also",  "song",
          "mission", "region", "island",  "ocean", "garden",   "music"},
         {"News", "Sports", "Movie", "Series", "Documentary", "Kids"}},
        {"fr",
         {"le",       "journal", "matin", "cœur",  "football", "film",  "aventure",
          "dernière", "années",  "petit", "ville", "famille",  "aussi", "chanson",
          "mission",  "région",  "île",   "océan", "jardin",   "été"},
         {"Information", "Sport", "Film", "Série", "Documentaire", "Jeunesse"}},
        {"de",
         {"die",     "Nachrichten", "Morgen", "Herz",  "Fußball", "Spielfilm", "Abenteuer",
          "letzte",  "Jahre",       "klein",  "Stadt", "Familie", "auch",      "Lied",
          "Einsatz", "Region",      "Insel",  "Ozean", "Garten",  "Größe"},
         {"Nachrichten", "Sport", "Spielfilm", "Serie", "Dokumentation", "Kinder"}},
        {"pt",
         {"o",      "notícias", "manhã",   "coração", "futebol", "filme",  "aventura",
          "último", "anos",     "pequeno", "cidade",  "família", "também", "canção",
          "missão", "região",   "ilha",    "oceano",  "jardim",  "música"},
         {"Notícias", "Desporto", "Filme", "Série", "Documentário", "Infantil"}},
        {"ru",
         {"новости", "утро",      "сердце", "футбол", "фильм",  "приключение", "последний",
          "годы",    "маленький", "город",  "семья",  "также",  "песня",       "миссия",
          "регион",  "остров",    "океан",  "сад",    "музыка", "время"},
         {"Новости", "Спорт", "Фильм", "Сериал", "Документальный", "Детям"}},
        {"ar",
         {"الأخبار", "الصباح", "القلب", "كرة",  "فيلم",  "مغامرة", "الأخير", "سنوات", "صغير",   "المدينة",
          "العائلة", "أيضا",   "أغنية", "مهمة", "منطقة", "جزيرة",  "المحيط", "حديقة", "موسيقى", "الوقت"},
         {"أخبار", "رياضة", "أفلام", "مسلسلات", "وثائقي", "أطفال"}},
    };
    return list;
}

// Each suffix carries its own leading space, so it is appended straight to a name. The entry count
// must agree with the below(6) draws.
const char* const kQualityWords[] = {"", " HD", " FHD", " 4K", " SD", " HEVC"};
const char* const kRatings[] = {"TP", "+7", "+12", "+16", "+18"};

class Random {
public:
    explicit Random(unsigned seed) : m_random(seed) {}
    // Both bounds are inclusive, so below(6) gives 0 to 5. n must be at least 1, since the
    // distribution requires its lower bound not to exceed its upper one.
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }
    double unit() { return std::uniform_real_distribution<double>(0, 1)(m_random); }

private:
    std::mt19937 m_random;
};

std::string words(Random& r, const Language& lang, int minWords, int maxWords, bool capital)
{
    // The +1 makes maxWords reachable: for 2 to 5 words, below(4) adds 0 to 3.
    const int count = minWords + r.below(maxWords - minWords + 1);
    std::string text;
    for (int i = 0; i < count; ++i) {
        if (i) text += ' ';
        text += lang.words[size_t(r.below(int(lang.words.size())))];
    }
    // Only an ASCII first letter is raised, by the fixed distance of 32 between the cases. A word
    // starting with a multi-byte character, such as "último", fails the range test and keeps its
    // case.
    if (capital && !text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = char(text[0] - 32);
    return text;
}

// Texts drawn from per-language pools, so a week of programmes repeats titles as real guides do.
struct Pools {
    // The outer index is the language number, the inner one the text.
    std::vector<std::vector<std::string>> titles, subTitles, descriptions, categories, icons;
};

Pools makePools(Random& r)
{
    Pools pools;
    for (const Language& lang : languages()) {
        std::vector<std::string> titles, subTitles, descriptions, categories, icons;
        for (int i = 0; i < 600; ++i)
            titles.push_back(words(r, lang, 1, 4, true));
        for (int i = 0; i < 800; ++i)
            subTitles.push_back(words(r, lang, 2, 5, true));
        for (int i = 0; i < 3000; ++i) {
            // Two sentences give 14 to 30 words; about one description in three gets a further
            // part with quotes and an ampersand, characters that are special in XML.
            std::string d = words(r, lang, 8, 16, true) + ". " + words(r, lang, 6, 14, true) + ".";
            if (r.below(3) == 0)
                d += " \"" + words(r, lang, 2, 4, true) + "\" & " + words(r, lang, 2, 5, false) + ".";
            descriptions.push_back(std::move(d));
        }
        for (const char* c : lang.categories)
            categories.emplace_back(c);
        // The step of 37 keeps the numbers distinct within a language: i = 2 gives 100074.
        for (int i = 0; i < 300; ++i)
            icons.push_back("https://img.guide-example.net/" + std::string(lang.code) + "/" +
                            std::to_string(100000 + i * 37) + ".jpg");
        pools.titles.push_back(std::move(titles));
        pools.subTitles.push_back(std::move(subTitles));
        pools.descriptions.push_back(std::move(descriptions));
        pools.categories.push_back(std::move(categories));
        pools.icons.push_back(std::move(icons));
    }
    return pools;
}

// Raises roughly a third of the ASCII lowercase letters, so the result equals the input only when
// case is ignored. Other characters use up no random draw.
std::string mixedCase(Random& r, std::string id)
{
    for (char& c : id)
        if (c >= 'a' && c <= 'z' && r.below(3) == 0) c = char(c - 32);
    return id;
}

} // namespace

// Reports every channel before the first programme, then programmes grouped by channel in time
// order. Programmes point into local channels and pools, so a callback must copy whatever it keeps
// beyond this call. With no channels, no programme is reported either.
void forEachGeneratedGuideItem(const GuideGeneratorOptions& options,
                               const std::function<void(const GeneratedGuideChannel&)>& onChannel,
                               const std::function<void(const GeneratedProgramme&)>& onProgramme)
{
    Random r(options.seed);
    // Live channels of the generated playlist, to take ids and names from.
    struct Live {
        std::string id, name;
    };
    std::vector<Live> live;
    // Uses the playlist generator's default options, so the borrowed ids belong to that playlist.
    // Entries without a tvgId are skipped.
    forEachGeneratedEntry({}, [&](const GeneratedEntry& e) {
        if (e.tvgId) live.push_back({e.tvgId->toStdString(), e.name.toStdString()});
    });

    std::vector<GeneratedGuideChannel> channels;
    std::vector<int> channelLanguage;
    // Truncated, so 10 channels with a share of 0.25 give 2 borrowed ones, at the lowest indexes.
    const int fromPlaylist = int(options.channels * options.playlistShare);
    const auto& langs = languages();
    for (int i = 0; i < options.channels; ++i) {
        GeneratedGuideChannel channel;
        const int lang = r.below(int(langs.size()));
        if (i < fromPlaylist && !live.empty()) {
            // Drawn with replacement: several guide channels may borrow from the same entry.
            const Live& source = live[size_t(r.below(int(live.size())))];
            if (i % 2 == 0) {
                channel.id = mixedCase(r, source.id); // matched by id
                channel.displayNames.push_back(source.name);
            } else {
                channel.id = "guide-" + std::to_string(i) + ".tv"; // matched by name only
                std::string name = source.name;
                // Drops a prefix up to the first ": ", so "ES: Uno" becomes "Uno"; a name without
                // one stays whole.
                if (const size_t colon = name.find(": "); colon != std::string::npos)
                    name = name.substr(colon + 2);
                channel.displayNames.push_back(name + kQualityWords[r.below(6)]);
            }
        } else {
            channel.id = mixedCase(r, "other" + std::to_string(i) + "." + langs[size_t(lang)].code);
            channel.displayNames.push_back(words(r, langs[size_t(lang)], 1, 3, true) +
                                           kQualityWords[r.below(6)]);
        }
        if (lang == 5) channel.displayNames.push_back("Канал " + std::to_string(i));
        if (lang == 6) channel.displayNames.push_back("قناة " + std::to_string(i));
        // Must follow the first push_back, as front() is the main name: channel index 7 named
        // "Uno" also gets "8 Uno".
        channel.displayNames.push_back(std::to_string(i + 1) + " " + channel.displayNames.front());
        channel.icon = "https://picons.guide-example.net/" + std::to_string(i) + ".png";
        onChannel(channel);
        channels.push_back(std::move(channel));
        channelLanguage.push_back(lang);
    }

    Pools pools = makePools(r);
    // The inner max avoids dividing by zero and the outer one keeps perChannel usable as a divisor
    // for the slot.
    const qint64 perChannel = std::max<qint64>(1, options.programmes / std::max(1, options.channels));
    const qint64 span = qint64(options.days) * 86'400'000'000;
    // Average airtime in microseconds: 7 days with 336 programmes per channel gives 30 minutes.
    const qint64 slot = span / perChannel;
    qint64 left = options.programmes;
    for (size_t c = 0; c < channels.size() && left > 0; ++c) {
        const size_t lang = size_t(channelLanguage[c]);
        // The last channel takes the remainder so the total comes out exact. With 1000 programmes
        // on 300 channels, 299 get 3 and the last gets 103, running well past the requested days.
        // With fewer programmes than channels, the later channels get none.
        const qint64 count = c + 1 == channels.size() ? left : std::min(left, perChannel);
        qint64 at = options.firstDay.micros();
        for (qint64 p = 0; p < count; ++p, --left) {
            // Lengths vary around the slot, rounded to five minutes, always back to back.
            qint64 length = slot / 2 + qint64(r.unit() * double(slot));
            // Integer division rounds down, so 32 minutes becomes 30, and five minutes is the
            // minimum. A 30-minute slot thus yields 15 to 40 minutes.
            length = std::max<qint64>(300'000'000, length / 300'000'000 * 300'000'000);
            GeneratedProgramme programme{};
            // This address stays valid because channels no longer grows once programmes start.
            programme.channelId = &channels[c].id;
            programme.start = EpgTime::fromMicros(at);
            programme.stop = EpgTime::fromMicros(at + length);
            programme.lang = langs[lang].code;
            // The bounds 600, 800, 3000 and 300 here repeat the pool sizes in makePools and must
            // change together with them.
            programme.title = &pools.titles[lang][size_t(r.below(600))];
            programme.subTitle = r.below(2) ? &pools.subTitles[lang][size_t(r.below(800))] : nullptr;
            programme.description = &pools.descriptions[lang][size_t(r.below(3000))];
            programme.categories[0] = &pools.categories[lang][size_t(r.below(6))];
            // Present about one time in three, and may repeat the first category.
            programme.categories[1] = r.below(3) == 0 ? &pools.categories[lang][size_t(r.below(6))] : nullptr;
            if (r.below(2)) {
                programme.season = 1 + r.below(8);
                programme.episode = 1 + r.below(24);
            }
            programme.icon = r.below(4) ? &pools.icons[lang][size_t(r.below(300))] : nullptr;
            programme.rating = r.below(2) ? kRatings[r.below(5)] : nullptr;
            onProgramme(programme);
            at += length;
        }
    }
}

// Builds the guide in memory from titles, descriptions, the first category and icons; the other
// programme fields are not passed on.
EpgGuidePtr generateGuide(const GuideGeneratorOptions& options)
{
    EpgGuideBuilder builder;
    const std::string* lastId = nullptr;
    quint32 list = 0;
    forEachGeneratedGuideItem(
        options,
        [&](const GeneratedGuideChannel& c) {
            QStringList names;
            for (const std::string& n : c.displayNames)
                names.append(QString::fromStdString(n));
            builder.setChannel(
                EpgChannel{QString::fromStdString(c.id), names, QString::fromStdString(c.icon)});
        },
        [&](const GeneratedProgramme& p) {
            // Comparing addresses is enough, since programmes arrive grouped and each channel's id
            // has its own address. The list is therefore looked up once per channel rather than
            // per programme.
            if (p.channelId != lastId) {
                lastId = p.channelId;
                list = builder.listFor(std::string_view(*p.channelId));
            }
            EpgTextWriter& texts = builder.texts();
            builder.addProgramme(list, p.start, p.stop, texts.add(*p.title), texts.add(*p.description),
                                 texts.intern(*p.categories[0]),
                                 p.icon ? texts.intern(*p.icon) : EpgTextRef::absent());
        });
    return std::make_shared<const EpgGuide>(builder.build());
}
