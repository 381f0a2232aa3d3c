#include "core/lists/title_matcher.h"

#include "core/models/text_rules.h"

#include <QVarLengthArray>

#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace search_detail {

namespace {

// findUnits eight places at a time.
const char16_t* findUnitsNarrow(const char16_t* at, const char16_t* end, char16_t first, char16_t second)
{
    using Units = char16_t __attribute__((vector_size(16)));
    using Words = quint64 __attribute__((vector_size(16)));
    if (second != 0) {
        if (end - at < 2) return end;
        --end; // the last place that can hold both
    }
    const Units firsts = {first, first, first, first, first, first, first, first};
    const Units seconds = {second, second, second, second, second, second, second, second};
    for (; end - at >= 8; at += 8) {
        Units here;
        std::memcpy(&here, at, sizeof here);
        Units found = here == firsts;
        if (second != 0) {
            Units after;
            std::memcpy(&after, at + 1, sizeof after);
            found &= after == seconds;
        }
        const Words any = reinterpret_cast<Words>(found);
        if (any[0] | any[1]) break;
    }
    for (; at != end; ++at) {
        if (at[0] == first && (second == 0 || at[1] == second)) return at;
    }
    return second != 0 ? end + 1 : end;
}

#if defined(__x86_64__)
// findUnits sixteen places at a time, on a processor with AVX2; the rest of the text eight at a
// time.
__attribute__((target("avx2"))) const char16_t* findUnitsWide(const char16_t* at, const char16_t* end,
                                                              char16_t first, char16_t second)
{
    // The last place whose pair is read whole: the second unit of a place stands one further.
    const char16_t* const last = second != 0 && end - at >= 1 ? end - 1 : end;
    const __m256i firsts = _mm256_set1_epi16(short(first));
    const __m256i seconds = _mm256_set1_epi16(short(second));
    for (; last - at >= 16; at += 16) {
        __m256i found = _mm256_cmpeq_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)), firsts);
        if (second != 0)
            found = _mm256_and_si256(
                found, _mm256_cmpeq_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 1)), seconds));
        if (const auto mask = unsigned(_mm256_movemask_epi8(found))) return at + __builtin_ctz(mask) / 2;
    }
    return findUnitsNarrow(at, end, first, second);
}
#endif

bool isSurrogate(char16_t c)
{
    return c >= 0xD800 && c <= 0xDFFF;
}

using LoweringTable = std::array<char16_t, 0x10000>;

std::unique_ptr<const LoweringTable> makeLoweringTable()
{
    auto table = std::make_unique<LoweringTable>();
    for (char32_t c = 0; c < 0x10000; ++c) {
        const char16_t unit = char16_t(c);
        if (isSurrogate(unit)) {
            (*table)[c] = kNotOneUnit;
            continue;
        }
        // A capital sigma lowers by its context (a final one to "ς"): never on its own.
        if (unit == 0x03A3) {
            (*table)[c] = kNotOneUnit;
            continue;
        }
        // Most units do not change: only the ones that do are lowered one by one (a lowering
        // each for all 65,536 units took 20-30 ms of the first search).
        if (c < 0x80 || !u_hasBinaryProperty(UChar32(c), UCHAR_CHANGES_WHEN_LOWERCASED)) {
            (*table)[c] = c >= 'A' && c <= 'Z' ? char16_t(c + 0x20) : unit;
            continue;
        }
        const QString lowered = lowerCased(QStringView(&unit, 1));
        (*table)[c] =
            lowered.size() == 1 && !isSurrogate(lowered[0].unicode()) ? lowered[0].unicode() : kNotOneUnit;
    }
    return table;
}

const LoweringTable& loweringTable()
{
    static const std::unique_ptr<const LoweringTable> table = makeLoweringTable();
    return *table;
}

// What a scan needs to know of units beyond ASCII without looking each one up: which (no
// surrogate) do not lower to one unit, and which lower to a given unit.
struct LoweringFacts {
    std::vector<char16_t> notOneUnit;
    std::vector<std::pair<char16_t, char16_t>> byLowered; // (lowered, unit), sorted
};

const LoweringFacts& loweringFacts()
{
    static const LoweringFacts facts = [] {
        LoweringFacts f;
        const LoweringTable& table = loweringTable();
        for (char32_t c = 0x80; c < 0x10000; ++c) {
            const char16_t unit = char16_t(c);
            if (isSurrogate(unit)) continue;
            if (table[c] == kNotOneUnit)
                f.notOneUnit.push_back(unit);
            else if (table[c] != unit)
                f.byLowered.emplace_back(table[c], unit);
        }
        std::sort(f.byLowered.begin(), f.byLowered.end());
        return f;
    }();
    return facts;
}

} // namespace

const char16_t* findUnits(const char16_t* at, const char16_t* end, char16_t first, char16_t second)
{
#if defined(__x86_64__)
    static const bool wide = __builtin_cpu_supports("avx2");
    if (wide) return findUnitsWide(at, end, first, second);
#endif
    return findUnitsNarrow(at, end, first, second);
}

const char16_t* loweringUnits()
{
    return loweringTable().data();
}

bool lowerCasedUnits(QStringView text, char16_t* out)
{
    using Units = char16_t __attribute__((vector_size(16)));
    const auto* s = reinterpret_cast<const char16_t*>(text.utf16());
    const qsizetype n = text.size();
    const Units big = {0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F};
    const Units beforeA = {'A' - 1, 'A' - 1, 'A' - 1, 'A' - 1, 'A' - 1, 'A' - 1, 'A' - 1, 'A' - 1};
    const Units afterZ = {'Z' + 1, 'Z' + 1, 'Z' + 1, 'Z' + 1, 'Z' + 1, 'Z' + 1, 'Z' + 1, 'Z' + 1};
    const Units step = {0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20};
    const LoweringTable* table = nullptr;
    qsizetype i = 0;
    while (i < n) {
        if (n - i >= 8) {
            Units here;
            std::memcpy(&here, s + i, sizeof here);
            const Units ascii = here <= big;
            if (ascii[0] && ascii[1] && ascii[2] && ascii[3] && ascii[4] && ascii[5] && ascii[6] &&
                ascii[7]) {
                const Units upper = (here > beforeA) & (here < afterZ);
                const Units lowered = here + (upper & step);
                std::memcpy(out + i, &lowered, sizeof lowered);
                i += 8;
                continue;
            }
        }
        const qsizetype stop = std::min(n, i + 8);
        for (; i < stop; ++i) {
            const char16_t c = s[i];
            if (c < 0x80) {
                out[i] = c >= 'A' && c <= 'Z' ? char16_t(c + 0x20) : c;
                continue;
            }
            if (!table) table = &loweringTable();
            const char16_t lowered = (*table)[c];
            if (lowered == kNotOneUnit) return false;
            out[i] = lowered;
        }
    }
    return true;
}

} // namespace search_detail

namespace {

using Units = search_detail::UnitLanes;

Units splat(char16_t c)
{
    return Units{c, c, c, c, c, c, c, c};
}

// The units one place on, a zero coming in at the end.
Units shiftedByOne(Units units)
{
#if defined(__clang__)
    return __builtin_shufflevector(units, splat(0), 1, 2, 3, 4, 5, 6, 7, 8);
#else
    return __builtin_shuffle(units, splat(0), Units{1, 2, 3, 4, 5, 6, 7, 8});
#endif
}

Units loadUnits(const char16_t* at)
{
    Units units;
    std::memcpy(&units, at, sizeof units);
    return units;
}

bool anyLane(Units lanes)
{
#if defined(__SSE2__)
    return _mm_movemask_epi8(reinterpret_cast<__m128i>(lanes)) != 0;
#else
    using Words = quint64 __attribute__((vector_size(16)));
    const Words words = reinterpret_cast<Words>(lanes);
    return (words[0] | words[1]) != 0;
#endif
}

// One bit per lane that is set.
unsigned laneBits(Units lanes)
{
#if defined(__SSE2__)
    const __m128i bytes = _mm_packs_epi16(reinterpret_cast<__m128i>(lanes), _mm_setzero_si128());
    return unsigned(_mm_movemask_epi8(bytes));
#else
    unsigned bits = 0;
    for (int j = 0; j < 8; ++j)
        bits |= lanes[j] ? 1u << j : 0u;
    return bits;
#endif
}

// What to OR into a unit before comparing it with `lowered`: an ASCII capital then compares
// equal to its small letter, and nothing else does.
char16_t foldOf(char16_t lowered)
{
    return lowered >= 'a' && lowered <= 'z' ? 0x20 : 0;
}

// The units beyond ASCII that lower to `lowered` (ASCII capitals are folded instead).
std::vector<char16_t> otherUnitsLoweringTo(char16_t lowered)
{
    const auto& byLowered = search_detail::loweringFacts().byLowered;
    const auto range =
        std::equal_range(byLowered.begin(), byLowered.end(), std::pair<char16_t, char16_t>(lowered, 0),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<char16_t> units;
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second >= 0x80) units.push_back(it->second);
    }
    return units;
}

} // namespace

TitleMatcher::TitleMatcher(QStringView query) : m_query(query.toString())
{
    if (query.isEmpty()) return;
    m_table = search_detail::loweringUnits();
    const char16_t first = query[0].unicode();
    m_firsts = splat(first);
    m_firstFolds = splat(foldOf(first));
    const std::vector<char16_t> otherFirsts = otherUnitsLoweringTo(first);
    std::vector<char16_t> otherSeconds;
    if (query.size() > 1) {
        const char16_t second = query[1].unicode();
        m_seconds = splat(second);
        m_secondFolds = splat(foldOf(second));
        otherSeconds = otherUnitsLoweringTo(second);
    }
    // Units beyond ASCII are told apart in registers when few kinds of them matter (always, as
    // Unicode stands), else the titles are lowered unit by unit.
    const std::vector<char16_t>& notOneUnit = search_detail::loweringFacts().notOneUnit;
    m_fewKinds = otherFirsts.size() <= m_otherFirsts.size() && otherSeconds.size() <= m_otherSeconds.size() &&
                 notOneUnit.size() <= m_notOneUnit.size();
    if (!m_fewKinds) return;
    m_otherFirstCount = int(otherFirsts.size());
    m_otherSecondCount = int(otherSeconds.size());
    for (size_t k = 0; k < otherFirsts.size(); ++k)
        m_otherFirsts[k] = splat(otherFirsts[k]);
    for (size_t k = 0; k < otherSeconds.size(); ++k)
        m_otherSeconds[k] = splat(otherSeconds[k]);
    // Unused places repeat a surrogate, which is "not one unit" anyway.
    for (size_t k = 0; k < m_notOneUnit.size(); ++k)
        m_notOneUnit[k] = splat(k < notOneUnit.size() ? notOneUnit[k] : char16_t(0xD800));
}

// Whether the lowered title holds the query at `at`, lowering unit by unit; nullopt when a
// unit does not lower to one unit of its own, and the title must be lowered whole.
std::optional<bool> TitleMatcher::matchesAt(const char16_t* at) const
{
    const auto* wanted = reinterpret_cast<const char16_t*>(m_query.constData());
    for (qsizetype k = 0; k < m_query.size(); ++k) {
        const char16_t c = at[k];
        char16_t lowered;
        if (c < 0x80) {
            lowered = c >= 'A' && c <= 'Z' ? char16_t(c + 0x20) : c;
        } else {
            lowered = m_table[c];
            if (lowered == search_detail::kNotOneUnit) return std::nullopt;
        }
        if (lowered != wanted[k]) return false;
    }
    return true;
}

// 1 when the query stands at one of the places in `places` (bits from `p` on), 0 when at none,
// -1 when the title must be lowered whole.
int TitleMatcher::compareAt(const char16_t* title, qsizetype p, qsizetype lastStart, unsigned places) const
{
    while (places) {
        const int j = __builtin_ctz(places);
        places &= places - 1;
        if (p + j > lastStart) break;
        const std::optional<bool> hit = matchesAt(title + p + j);
        if (!hit) return -1;
        if (*hit) return 1;
    }
    return 0;
}

// The title is read eight units at a time, in registers, nothing written: each place whose
// unit lowers to the query's first unit and whose next unit lowers to its second is compared in
// full. A title with a unit that does not lower to one unit of its own (rare) and no match
// found otherwise is lowered whole, so the answer is always that of lowering the whole title.
bool TitleMatcher::matches(QStringView title) const
{
    const qsizetype length = m_query.size();
    if (length == 0) return true;
    const qsizetype n = title.size();
    // Lowering can lengthen a title ("İ" becomes two units): a shorter one may still hold the
    // query once lowered, and only a unit that does not lower to one unit can make it so.
    if (n < length) return !lowersUnitForUnit(title) && lowerCased(title).contains(m_query);
    if (n < 8 || !m_fewKinds) return matchesUnitByUnit(title);
    const auto* s = reinterpret_cast<const char16_t*>(title.utf16());
    const qsizetype lastStart = n - length; // the last place where the query fits
    const Units zero = splat(0);
    Units notOneUnit = zero;

    // 1: a match, 0: none in this chunk, -1: lower the title whole.
    auto chunk = [&](qsizetype p, unsigned lanes) __attribute__((always_inline))->int
    {
        const Units here = loadUnits(s + p);
        Units candidates = (here | m_firstFolds) == m_firsts;
        if (m_otherFirstCount > 0) candidates |= here == m_otherFirsts[0];
        if (m_otherFirstCount > 1) candidates |= here == m_otherFirsts[1];
        if (length > 1) {
            // The title's last chunk: its last place cannot start the query anyway.
            const Units next = p + 9 <= n ? loadUnits(s + p + 1) : shiftedByOne(here);
            Units seconds = (next | m_secondFolds) == m_seconds;
            if (m_otherSecondCount > 0) seconds |= next == m_otherSeconds[0];
            if (m_otherSecondCount > 1) seconds |= next == m_otherSeconds[1];
            candidates &= seconds;
        }
        notOneUnit |=
            ((here & splat(0xF800)) == splat(0xD800)) | (here == m_notOneUnit[0]) | (here == m_notOneUnit[1]);
        // Most chunks of most titles: no place where the query could start.
        if (!anyLane(candidates)) return 0;
        return compareAt(s, p, lastStart, laneBits(candidates) & lanes);
    };

    int found = 0;
    qsizetype p = 0;
    for (; p + 8 <= n && found == 0; p += 8)
        found = chunk(p, 0xFF);
    // The last units again in one chunk that ends with the title, looking only at the new ones.
    if (found == 0 && p < n) found = chunk(n - 8, 0xFFu & ~((1u << (8 - (n - p))) - 1));
    if (found > 0) return true;
    // A match found unit by unit is a match of the whole lowered title; no match is only sure
    // when every unit lowers to one unit of its own.
    if (found < 0 || anyLane(notOneUnit)) return lowerCased(title).contains(m_query);
    return false;
}

bool TitleMatcher::lowersUnitForUnit(QStringView title) const
{
    for (const QChar c : title) {
        const char16_t u = c.unicode();
        if (u >= 0x80 && m_table[u] == search_detail::kNotOneUnit) return false;
    }
    return true;
}

bool TitleMatcher::matchesUnitByUnit(QStringView title) const
{
    QVarLengthArray<char16_t, 256> units(title.size());
    if (!search_detail::lowerCasedUnits(title, units.data())) return lowerCased(title).contains(m_query);
    return QStringView(units.constData(), units.size()).contains(QStringView(m_query));
}
