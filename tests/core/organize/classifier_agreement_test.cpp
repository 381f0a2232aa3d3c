/*
 * Runs ChannelClassifier and ReferenceClassifier over the same texts and expects equal profiles,
 * for up to 20000 channels from each of two sources. One source joins prefixes, bases and suffixes
 * from the tables below at random and mixes in odd white space; the other is a generator of live
 * channels. What counts as right is whatever the reference gives, so a change to the
 * classification rules has to be made in both. Each test keeps one pair of classifiers for its
 * whole run and stops at the first disagreement.
 */
#include <gtest/gtest.h>

#include "bench/support/organizer_live_generator.h"
#include "core/organize/channel_classifier.h"
#include "reference_classifier.h"

#include <random>

namespace {

// Tags in many brackets, separators and spacings, beside look-alikes that are too long or in other
// scripts. The empty prefix is listed twice, so 2 draws in 28 add none. İ becomes two code points
// in lower case and 𝔸 takes two UTF-16 units, so an offset found in a folded text need not fit the
// original.
const char* const kPrefixes[] = {
    "",      "",      "MX: ",     "[MX] ",          "(ES) ",  "LAT - ",    "UK | ",         "|US| ",
    "AR: ",  "ES:",   "[LATAM] ", "(ENG)",          "Fr :",   "XX: ",      "[MX][LAT] ",    " |MX| ",
    "DE — ", "ТВ: ",  "[ ES ] ",  "( pt )",         "USA – ", "ABCDEFG: ", "[TOOLONGTAG] ", "MX|LAT|ES|UK ",
    "lat:",  "[𝔸𝔹] ", "İT: ",     "Es\u00A0-\u00A0"};
// Some names hold what looks like a tag, such as Canal +18 Hot or [HD] Canal, so a match in the
// wrong place shows up. ǅ is a title-case letter, neither upper nor lower, and U+0345 is a
// combining mark that case folding turns into the letter iota.
const char* const kBases[] = {"Canal 5",
                              "ESPN",
                              "CNN News",
                              "الجزيرة الرياضية",
                              "الأخبار",
                              "Первый канал",
                              "Россия 24",
                              "TRT İzmir",
                              "DIYARBAKIR ılık",
                              "Fox Sports 2",
                              "Disney Junior",
                              "HBO",
                              "Los 80s",
                              "Radio Uno",
                              "Event 12: UFC",
                              "PPV1",
                              "Evento 3",
                              "XXX Hot",
                              "Playboy",
                              "Canal +18 Hot",
                              "Adult Swim",
                              "Showtime",
                              "Canal 𝔸😀",
                              "Canal Sur Este",
                              "Canal 4 Mexico City",
                              "Costa Pacifico",
                              "TV Azteca",
                              "Zee Cinema",
                              "Non Stop Hits",
                              "24x7 News",
                              "ǅungla TV",
                              "Straße TV",
                              "Ærø Kanal",
                              "Sport\u0345 TV",
                              "Canal (Pacific)",
                              "[HD] Canal",
                              "Cine (Estreno)",
                              "a&e",
                              "canal+",
                              "MBC دراما",
                              "Cocina Fácil",
                              "ESPN 2 [ES HD]"};
const char* const kSuffixes[] = {" HD",
                                 " FHD",
                                 " Full HD",
                                 " FULL  HD",
                                 " 4K",
                                 " UHD",
                                 " 2160p",
                                 " 1080i",
                                 " 720p",
                                 " SD",
                                 " 480",
                                 " HEVC",
                                 " H.265",
                                 " h264",
                                 " [Backup]",
                                 " (Reserva)",
                                 " (Mirror)",
                                 " bkp",
                                 " respaldo",
                                 " 24/7",
                                 " 24 x 7",
                                 " (Non Stop)",
                                 " non-stop",
                                 " +1",
                                 " -2",
                                 " +2h",
                                 " (+1)",
                                 " [-3 h]",
                                 " +18",
                                 " -18",
                                 " (+18)",
                                 " [+18]",
                                 " East",
                                 " (Este)",
                                 " Costa Pacifico",
                                 " Mexico City",
                                 " ciudad de mexico",
                                 " [PPV]",
                                 " (FULL HD)",
                                 " [ES HD]",
                                 " (LAT)",
                                 " [MX|HD]",
                                 " ( )",
                                 " []",
                                 " -",
                                 " |",
                                 " ·",
                                 " 4\u212A",
                                 " \u017Fd",
                                 " HD\u0345",
                                 " (",
                                 " ]",
                                 " [x",
                                 " +123",
                                 " 1080pHD",
                                 " (24-7)",
                                 " [FHD 24/7]",
                                 " 12",
                                 " +1 h )",
                                 " h.264",
                                 " hd2",
                                 " [Backup HD MX]"};
// nullptr, the empty text and the blanks are three different inputs: no group, a group without
// text and a group of spaces only.
const char* const kGroups[] = {nullptr,
                               "",
                               "  ",
                               "Deportes",
                               "NOTICIAS | MX",
                               "MX | DEPORTES HD",
                               "RADIO FM",
                               "PPV EVENTS",
                               "24/7 CHANNELS",
                               "Adult Swim",
                               "XXX Adultos",
                               "Mexico y Estados Unidos",
                               "Noticias España",
                               "[LAT] Cine",
                               "ES: Series",
                               "ARABIC | الأخبار",
                               "Kids 4K",
                               "Música 24/7 Non Stop",
                               "Adultos +18",
                               "USA | ENGLISH SD",
                               "Costa Rica HEVC",
                               "Eventos UFC",
                               "Radios FM Latino",
                               "Türkçe Ulusal",
                               "ال: عربي"};
// Ids with a two-letter ending stand beside near misses: no dot, three letters after it, an @ with
// nothing behind it, and an ending that begins with the Kelvin sign.
const char* const kGuideIds[] = {nullptr,     "",      "cnn.us",    "canal5.mx@SD", "x.ar",     "foo.bar.uk",
                                 "a.\u212Ar", "nodot", " espn.es ", "a.esp",        "b.Mx@x.y", "c.fr@"};
// Codes in both cases, country names, and lists parted by a semicolon, a bar or a slash.
const char* const kCountries[] = {nullptr, "MX", "Estados Unidos", "uk",       "AR", "ar", "us;mx", "Mexico",
                                  "lat",   "  ", "xx|es",          "Brasil/PT"};
// Locale forms with - and with _, and broken ones such as es_, where nothing follows the
// separator.
const char* const kLanguages[] = {nullptr, "es-MX", "Español", "latam", "lat", "pt_BR",
                                  "eng",   "ar",    "English", "zz;fr", "es_", "e-s"};
// The plain space is listed three times, so 3 draws in 9 give it.
const char16_t kBlanks[] = {u' ', u' ', u' ', 0x00A0, 0x2003, 0xFEFF, 0x3000, u'\t', 0x0085};

// Keeps absent and empty apart: nullptr gives no value, while "" gives a text of length zero.
// fromUtf8 alone would make an empty QString of both.
std::optional<QString> presentText(const char* text)
{
    return text ? std::optional<QString>(QString::fromUtf8(text)) : std::nullopt;
}

// One generator feeds every draw, so a new table entry or an extra draw changes the channels that
// follow, even with the same seed. After such an edit the test covers other names and may meet a
// disagreement it did not reach before.
class Corpus {
public:
    explicit Corpus(unsigned seed) : m_random(seed) {}

    // N comes from the array itself, so a table can grow without a count to update. The result is
    // nullptr when that entry is drawn, which is why the optional texts go through presentText.
    template <size_t N> const char* pick(const char* const (&list)[N]) { return list[m_random() % N]; }

    ChannelTexts next()
    {
        QString name = QString::fromUtf8(pick(kPrefixes)) + QString::fromUtf8(pick(kBases));
        // Adds 0 to 3 suffixes; the same one can come twice, as in "Canal 5 HD HD".
        for (int n = int(m_random() % 4); n > 0; --n)
            name += QString::fromUtf8(pick(kSuffixes));
        // Some blanks become other white space (and U+0085, which trims but is no pattern blank).
        if (m_random() % 3 == 0) {
            // Each space is redrawn with a chance of 1 in 2, and 6 of the 9 entries differ from a
            // space, so about a third of the spaces change in a name chosen for this.
            for (QChar& c : name) {
                if (c == u' ' && m_random() % 2) c = QChar(kBlanks[m_random() % std::size(kBlanks)]);
            }
        }
        // About one name in 20 is replaced by zero, one or two blanks of a single kind, so empty
        // and all-blank names are met as well.
        if (m_random() % 20 == 0)
            name = QString(int(m_random() % 3), QChar(kBlanks[m_random() % std::size(kBlanks)]));
        // Filled by position: the last four are all optional texts, so two of them swapped would
        // still compile. Braces are evaluated from left to right, which fixes the order of these
        // four draws.
        return ChannelTexts{name, presentText(pick(kGroups)), presentText(pick(kGuideIds)),
                            presentText(pick(kCountries)), presentText(pick(kLanguages))};
    }

private:
    std::mt19937 m_random;
};

// Compares whole profiles for one channel. The callers pass the same two classifiers each time, so
// a result that depended on something kept from an earlier channel would show as a difference.
void expectAgreement(ChannelClassifier& fast, ReferenceClassifier& reference, const ChannelTexts& channel)
{
    const ChannelProfile got = fast.classify(channel);
    const ChannelProfile want = reference.classify(channel);
    // The grouping key is printed separately because diagnosticText leaves it out; two profiles
    // differing only in that key would otherwise look the same. A missing group prints as "-".
    EXPECT_EQ(got, want) << "name \"" << channel.name.toStdString() << "\" group \""
                         << channel.group.value_or(QStringLiteral("-")).toStdString()
                         << "\"\n  scanners:  " << got.diagnosticText().toStdString() << " "
                         << got.groupKey().toStdString()
                         << "\n  reference: " << want.diagnosticText().toStdString() << " "
                         << want.groupKey().toStdString();
}

} // namespace

TEST(ClassifierAgreement, GeneratedNameForms)
{
    // The fixed seed repeats the draws, so a name that fails comes up again on the next run.
    Corpus corpus(20240611);
    ChannelClassifier fast;
    ReferenceClassifier reference;
    // EXPECT_EQ does not end the test, so the loop asks HasFailure itself and prints one
    // disagreement instead of possibly thousands with the same cause.
    for (int i = 0; i < 20000 && !HasFailure(); ++i)
        expectAgreement(fast, reference, corpus.next());
}

TEST(ClassifierAgreement, ProviderListChannels)
{
    OrganizerLiveGenerator generator(3);
    ChannelClassifier fast;
    ReferenceClassifier reference;
    for (int i = 0; i < 20000 && !HasFailure(); ++i) {
        const OrganizerLiveChannel channel = generator.next();
        // The texts go in by position here too, with tvgId in the place of the guide id.
        expectAgreement(
            fast, reference,
            ChannelTexts{channel.name, channel.group, channel.tvgId, channel.country, channel.language});
    }
}
