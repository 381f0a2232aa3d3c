/*
 * Scores words against the genres and picks a genre for a text. The constructor folds the lists
 * below and sorts them into whole words and stems, the stems grouped by their first three UTF-16
 * units so that a word is compared only with stems that start alike. score() adds a word's points
 * to the caller's totals through scoreOne(), and genreOfText() sums them over the words of a text.
 * Words given to the scoring methods must already be folded, as they are compared unit by unit.
 */
#include "core/organize/genre_lexicon.h"

#include "core/organize/text_normalize.h"

#include <bit>

namespace {

// Per genre, its words separated by one blank; a word ending in "*" is a stem that matches
// every word it begins. Written as found in provider lists; folded when the lexicon is built.
// `other` has no words.
const struct {
    ChannelGenre genre;
    // Adjacent literals are joined with nothing between them, so a literal continued by another
    // must end in a blank, or two words would fuse. A whole word beside its stem has an effect:
    // "kultura" scores 3 at weight 1, where "kultur*" alone would give 2.
    const char16_t* words;
} kGenreWords[] = {
    {ChannelGenre::sports,
     u"deport* desport* esport* sport* futbol* football* soccer* fussball* calcio voetbal* pilka* spor* "
     u"basket* baseball* beisbol* nba nfl nhl mlb ufc wwe box boxeo boxing tenis tennis golf racing motor* "
     u"f1 formula1 champions* libertadores olimp* liga* espn* dazn bein* eurosport* tudn foxsports skysports "
     u"sportv premiere* copa* mundial* cycling ciclismo rugby cricket спорт* футбол* матч бокс хоккей رياض* "
     u"كرة* "},
    {ChannelGenre::news, u"noticia* notici* news* inform* actualit* nachricht* notizie* nieuws* wiadomosc* "
                         u"haber* journal* periodis* tagesschau cnn msnbc euronews* aljazeera jazeera "
                         u"france24 dw rtvi новост* информ* أخبار اخبار الاخبار "},
    {ChannelGenre::kids,
     u"infantil* kids kid ninos nino* crianc* enfant* jeunesse kinder* bambini ragazzi kinderen dzieci* "
     u"cocuk* cartoon* dibujo* toon* disney* nick* nickelodeon boomerang baby* junior* jr peque* cbeebies "
     u"gulli tiji detsk* дет* мульт* اطفال أطفال كرتون "},
    {ChannelGenre::movies, u"pelicula* peli cine* cinema* movie* film* filmes kino* hbo cinemax starz "
                           u"showtime amc tcm sundance filmbox estreno* sinema фильм* кино "},
    {ChannelGenre::series,
     u"serie series seriale* serial* dizi* novela* telenovela* sitcom* axn warner drama* сериал* مسلسل* "},
    {ChannelGenre::music, u"music* musica* musik* muzyk* muzik* mtv* vh1 hits videoclip* clip* karaoke rock "
                          u"pop jazz reggaeton salsa cumbia bachata ranchera banda* concert* cmt telehit "
                          u"trace stingray mezzo музык* موسيق* اغاني أغاني "},
    {ChannelGenre::documentary,
     u"documental* documentar* documentaire* dokument* belgesel* discovery natgeo geographic* history "
     u"historia animal* planet planeta* smithsonian viceland investigat* nature* naturaleza ciencia* "
     u"science* curiosity knowledge crime документ* وثائق* "},
    {ChannelGenre::entertainment,
     u"entreten* entertain* divertissement unterhalt* intrattenimento show* variedades variety comedy "
     u"comedia* humor* reality rozryw* eglence generalista развлек* ترفيه "},
    {ChannelGenre::religious, u"relig* cristian* christian* catol* cathol* gospel biblia bible iglesia "
                              u"church islam* quran coran muslim* dios jesus god ewtn daystar tbn 3abn "
                              u"trinity worship* misa diyanet религ* православ* ортодокс* ديني قرآن اسلام* "},
    {ChannelGenre::culture, u"cultur* kultur* kultura arte art arts educa* education* opera* teatro theatre "
                            u"theater museo museum literatur* biblioteca культур* ثقاف* "},
    {ChannelGenre::lifestyle,
     u"cocina* cook* cuisine kitchen food* gourmet recet* receita* ricett* koch* mutfak lifestyle estilo "
     u"moda fashion* viaje* viajes travel* voyage hogar salud health* wellness belleza beauty fitness yoga "
     u"garden* jardin* decor* diy hgtv tlc tastemade bienestar кулинар* طبخ "},
    {ChannelGenre::adult, u"xxx porn* adult* erotic* erotik* sex sexo sexy hentai playboy hustler penthouse "
                          u"dorcel brazzers 18+ +18 "},
};

constexpr QStringView arabicArticle = u"ال";

} // namespace

const GenreLexicon& GenreLexicon::shared()
{
    static const GenreLexicon lexicon;
    return lexicon;
}

GenreLexicon::GenreLexicon()
{
    // Set before reserve(), which works out the bucket count from it: 256 keys at 0.5 need at
    // least 512 buckets.
    m_stems.max_load_factor(0.5f);
    m_stems.reserve(256);
    for (const auto& entry : kGenreWords) {
        for (const QStringView piece : QStringView(entry.words).split(u' ', Qt::SkipEmptyParts)) {
            const QString folded = foldText(piece);
            if (folded.endsWith(u'*')) {
                const QString stem = folded.chopped(1);
                // stemKey() reads three units, so a shorter stem cannot be filed and is left out.
                if (stem.size() < 3) continue;
                m_texts.append(stem);
                m_stems[stemKey(stem)].push_back(Stem{QStringView(m_texts.last()), entry.genre});
                ++m_stemCount;
            } else {
                if (!m_exact.contains(folded)) m_texts.append(folded);
                m_exact[m_texts.last()] |= quint16(1u << indexOf(entry.genre));
            }
        }
    }
}

// Puts the units at bits 0, 16 and 32, so different starts never share a key: "news" and "newton"
// both give 0x00770065006E. The word must have at least three units. Each is widened first, since
// a shift by 32 does not fit an int.
quint64 GenreLexicon::stemKey(QStringView word)
{
    return quint64(word[0].unicode()) | quint64(word[1].unicode()) << 16 | quint64(word[2].unicode()) << 32;
}

quint16 GenreLexicon::exactGenres(QStringView word) const
{
    return m_exact.value(word).value_or(0);
}

void GenreLexicon::scoreOne(QStringView word, int weight, GenreScores& totals) const
{
    const quint16 exact = exactGenres(word);
    quint16 stems = 0;
    // Words of one or two units have no stem key, yet can still score as exact words, such as
    // "f1".
    if (word.size() >= 3) {
        const auto found = m_stems.find(stemKey(word));
        if (found != m_stems.end()) {
            for (const Stem& stem : found->second) {
                // OR-ing keeps two stems of one genre from counting twice: "noticias" begins with
                // both "noticia" and "notici" but gets 2 points at weight 1, not 4.
                if (word.startsWith(stem.text)) stems |= quint16(1u << indexOf(stem.genre));
            }
        }
    }
    // An exact word outscores a stem, and a genre takes one contribution per word.
    for (quint16 bits = exact | stems; bits; bits &= quint16(bits - 1)) {
        // The loop step clears the lowest set bit, so only genres that matched are visited: with
        // bits 6 it takes index 1, then 2.
        const int genre = std::countr_zero(bits);
        totals[size_t(genre)] += (exact >> genre & 1) ? 2 * weight + 1 : 2 * weight;
    }
}

void GenreLexicon::score(QStringView word, int weight, GenreScores& totals) const
{
    scoreOne(word, weight, totals);
    // The article is two units long, so the length test leaves at least three, enough for a stem.
    // Points of both forms add up.
    if (word.size() > 4 && word.startsWith(arabicArticle)) scoreOne(word.sliced(2), weight, totals);
}

std::optional<ChannelGenre> genreOfText(QStringView text)
{
    const GenreLexicon& lexicon = GenreLexicon::shared();
    const QString folded = foldText(text);
    GenreScores totals{};
    forEachWord(folded, [&](QStringView word) { lexicon.score(word, 1, totals); });
    // Zeroed after scoring, so adult points cannot win while the text's other words still count.
    totals[size_t(indexOf(ChannelGenre::adult))] = 0;
    std::optional<ChannelGenre> best;
    int bestTotal = 0;
    for (int genre = 0; genre < channelGenreCount; ++genre) {
        // The strict comparison against a start of 0 settles both edge cases: totals of 3 and 3
        // keep the earlier genre, and all zeros leave best empty.
        if (totals[size_t(genre)] > bestTotal) {
            bestTotal = totals[size_t(genre)];
            best = ChannelGenre(genre);
        }
    }
    return best;
}
