#include "channel_name.h"

#include <array>

namespace {

// What each of the first 256 code points contributes to a key once lower-cased and folded: its
// key letter or digit, or 0 for a separator. Beyond this range only U+0130 (lower-cased to "i"
// and a combining dot) and U+212A (the Kelvin sign, lower-cased to "k") contribute anything.
constexpr std::array<char, 256> makeKeyTable()
{
    std::array<char, 256> table{};
    for (int c = '0'; c <= '9'; ++c)
        table[size_t(c)] = char(c);
    for (int c = 'a'; c <= 'z'; ++c) {
        table[size_t(c)] = char(c);
        table[size_t(c - 'a' + 'A')] = char(c);
    }
    struct Fold {
        char16_t lower;
        char plain;
    };
    constexpr Fold folds[] = {{u'á', 'a'}, {u'à', 'a'}, {u'ä', 'a'}, {u'â', 'a'}, {u'é', 'e'}, {u'è', 'e'},
                              {u'ë', 'e'}, {u'ê', 'e'}, {u'í', 'i'}, {u'ì', 'i'}, {u'ï', 'i'}, {u'î', 'i'},
                              {u'ó', 'o'}, {u'ò', 'o'}, {u'ö', 'o'}, {u'ô', 'o'}, {u'ú', 'u'}, {u'ù', 'u'},
                              {u'ü', 'u'}, {u'û', 'u'}, {u'ñ', 'n'}, {u'ç', 'c'}};
    for (const Fold& f : folds) {
        table[f.lower] = f.plain;
        table[f.lower - 0x20] = f.plain; // the capital letters sit 0x20 below
    }
    return table;
}

constexpr std::array<char, 256> keyTable = makeKeyTable();

bool isQualityWord(const char* piece, size_t size)
{
    const std::string_view word(piece, size);
    return word == "hd" || word == "sd" || word == "fhd" || word == "uhd" || word == "4k" || word == "hevc" ||
           word == "h265";
}

// Collects key characters piece by piece and remembers where the pieces that may stay end, so
// the trailing quality words cost nothing but a comparison per piece.
template <typename Char> class KeyWriter {
public:
    explicit KeyWriter(Char* out) : m_out(out) {}

    void put(char c)
    {
        if (!m_inPiece) {
            m_inPiece = true;
            m_pieceStart = m_size;
        }
        m_out[m_size++] = Char(c);
    }

    void separate()
    {
        if (!m_inPiece) return;
        m_inPiece = false;
        if (m_firstEnd < 0) m_firstEnd = m_size;
        bool quality = false;
        const size_t length = m_size - m_pieceStart;
        if (length <= 4) {
            char piece[4];
            for (size_t i = 0; i < length; ++i)
                piece[i] = char(m_out[m_pieceStart + i]);
            quality = isQualityWord(piece, length);
        }
        if (!quality) m_keptEnd = m_size;
    }

    // The key's length.
    size_t finish()
    {
        separate();
        if (m_keptEnd >= 0) return size_t(m_keptEnd);
        return m_firstEnd >= 0 ? size_t(m_firstEnd) : 0;
    }

private:
    Char* m_out;
    size_t m_size = 0;
    size_t m_pieceStart = 0;
    bool m_inPiece = false;
    qsizetype m_keptEnd = -1;
    qsizetype m_firstEnd = -1;
};

// Writes the key of UTF-16 text; `out` has room for one character per code unit.
template <typename Char> size_t writeKey(QStringView name, Char* out)
{
    KeyWriter<Char> writer(out);
    for (const QChar qc : name) {
        const char16_t c = qc.unicode();
        char key = 0;
        if (c < 0x100) {
            key = keyTable[c];
        } else if (c == 0x212A) {
            key = 'k';
        } else if (c == 0x130) {
            writer.put('i');
            writer.separate(); // the combining dot that follows the "i"
            continue;
        }
        if (key)
            writer.put(key);
        else
            writer.separate();
    }
    return writer.finish();
}

} // namespace

QString normalizeChannelName(QStringView name)
{
    QString key(name.size(), Qt::Uninitialized);
    key.resize(qsizetype(writeKey(name, reinterpret_cast<char16_t*>(key.data()))));
    return key;
}

void normalizeChannelName(QStringView name, std::string& key)
{
    key.resize(size_t(name.size()));
    key.resize(writeKey(name, key.data()));
}

void normalizeChannelNameUtf8(std::string_view name, std::string& key)
{
    key.resize(name.size());
    KeyWriter<char> writer(key.data());
    const auto* bytes = reinterpret_cast<const unsigned char*>(name.data());
    const size_t size = name.size();
    for (size_t i = 0; i < size;) {
        const unsigned char b = bytes[i];
        if (b < 0x80) {
            if (const char c = keyTable[b])
                writer.put(c);
            else
                writer.separate();
            ++i;
            continue;
        }
        // Only three multi-byte forms can give key characters; every other byte of a sequence
        // (or of a malformed one) decodes to a separator.
        if (b == 0xC3 && i + 1 < size && (bytes[i + 1] & 0xC0) == 0x80) {
            if (const char c = keyTable[0xC0 + (bytes[i + 1] & 0x3F)])
                writer.put(c);
            else
                writer.separate();
            i += 2;
        } else if (b == 0xC4 && i + 1 < size && bytes[i + 1] == 0xB0) {
            writer.put('i');
            writer.separate();
            i += 2;
        } else if (b == 0xE2 && i + 2 < size && bytes[i + 1] == 0x84 && bytes[i + 2] == 0xAA) {
            writer.put('k');
            i += 3;
        } else {
            writer.separate();
            ++i;
        }
    }
    key.resize(writer.finish());
}
