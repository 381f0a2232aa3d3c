#include "core/lists/title_matcher.h"

#include "core/models/text_rules.h"

#include <algorithm>
#include <array>
#include <memory>

namespace search_detail {

namespace {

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

using Units = char16_t __attribute__((vector_size(16)));
using Words = quint64 __attribute__((vector_size(16)));

Units splat(char16_t c)
{
    return Units{c, c, c, c, c, c, c, c};
}

bool anyLane(Units lanes)
{
    const Words words = reinterpret_cast<Words>(lanes);
    return (words[0] | words[1]) != 0;
}

// One bit per lane that is set.
unsigned laneBits(Units lanes)
{
    unsigned bits = 0;
    for (int j = 0; j < 8; ++j)
        bits |= lanes[j] ? 1u << j : 0u;
    return bits;
}

} // namespace

TitleMatcher::TitleMatcher(QStringView query) : m_query(query.toString())
{
    if (query.isEmpty()) return;
    m_first = query[0].unicode();
    m_table = search_detail::loweringUnits();
    // Units beyond ASCII are told apart in registers when few kinds of them matter, else looked
    // up one by one.
    const search_detail::LoweringFacts& facts = search_detail::loweringFacts();
    const auto range = std::equal_range(facts.byLowered.begin(), facts.byLowered.end(),
                                        std::pair<char16_t, char16_t>(m_first, 0),
                                        [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second >= 0x80) m_otherFirsts.push_back(it->second);
    }
    m_fewKinds = m_otherFirsts.size() <= 4 && facts.notOneUnit.size() <= 4;
    if (m_fewKinds) m_notOneUnit = facts.notOneUnit;
}

// Whether the lowered title holds the query at `at`, lowering unit by unit; nullopt when a
// unit does not lower to one unit of its own, and the title must be lowered whole.
std::optional<bool> TitleMatcher::matchesAt(const char16_t* at) const
{
    const auto* wanted = reinterpret_cast<const char16_t*>(m_query.constData());
    for (qsizetype k = 1; k < m_query.size(); ++k) {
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

// The title is lowered eight units at a time, in registers, and each place whose unit lowers to
// the query's first unit is compared further; nothing is written. A title with a unit that does
// not lower to one unit (rare) is lowered whole, so the answer is always that of lowering the
// whole title.
bool TitleMatcher::matches(QStringView title)
{
    const qsizetype length = m_query.size();
    if (length == 0) return true;
    const qsizetype n = title.size();
    if (n < length) return false;
    const auto* s = reinterpret_cast<const char16_t*>(title.utf16());
    const qsizetype lastStart = n - length; // the last place where the query fits
    const Units firsts = splat(m_first);
    const Units notAscii = splat(0xFF80);
    const Units beforeA = splat('A' - 1);
    const Units afterZ = splat('Z' + 1);
    const Units step = splat(0x20);

    const Units seconds = splat(length > 1 ? m_query[1].unicode() : 0);
    const Units zero = splat(0);
    const Units surrogates = splat(0xD800);
    const Units lastSurrogate = splat(0xDFFF);

    // Looks at the places of the chunk at `p` whose lane is in `lanes`.
    auto chunk = [&](qsizetype p, unsigned lanes) __attribute__((always_inline)) -> std::optional<bool> {
        Units here;
        std::memcpy(&here, s + p, sizeof here);
        Units lowered = here + (((here > beforeA) & (here < afterZ)) & step);
        Units found = lowered == firsts;
        // The unit after each place too: frequent first letters then rarely reach the comparison.
        Units pairs = ~zero;
        if (length > 1) {
            Units next;
            if (p + 9 <= n) {
                std::memcpy(&next, s + p + 1, sizeof next);
            } else {
                // The title's last chunk: its last place cannot start the query anyway.
                next = __builtin_shuffle(here, zero, Units{1, 2, 3, 4, 5, 6, 7, 8});
            }
            const Units nextLowered = next + (((next > beforeA) & (next < afterZ)) & step);
            pairs = (nextLowered == seconds) | ((next & notAscii) != zero);
        }
        const Units beyondAscii = here & notAscii;
        // Most chunks of most titles: ASCII, and no place where the query could start.
        if (!anyLane((found & pairs) | beyondAscii)) return false;
        if (anyLane(beyondAscii)) {
            if (m_fewKinds) {
                Units bad = (here >= surrogates) & (here <= lastSurrogate);
                for (const char16_t unit : m_notOneUnit)
                    bad |= here == splat(unit);
                if (anyLane(bad)) return std::nullopt;
                for (const char16_t unit : m_otherFirsts)
                    found |= here == splat(unit);
            } else {
                for (int j = 0; j < 8; ++j) {
                    const char16_t c = here[j];
                    const char16_t l = c < 0x80 ? lowered[j] : m_table[c];
                    if (l == search_detail::kNotOneUnit) return std::nullopt;
                    lowered[j] = l;
                }
                found = lowered == firsts;
            }
        }
        found &= pairs;
        if (!anyLane(found)) return false;
        unsigned bits = laneBits(found) & lanes;
        while (bits) {
            const int j = __builtin_ctz(bits);
            bits &= bits - 1;
            if (p + j > lastStart) break;
            const std::optional<bool> hit = matchesAt(s + p + j);
            if (!hit || *hit) return hit;
        }
        return false;
    };

    std::optional<bool> found = false;
    if (n >= 8) {
        qsizetype p = 0;
        for (; p + 8 <= n && found == false; p += 8)
            found = chunk(p, 0xFF);
        // The last units again in one chunk that ends with the title, looking only at the new ones.
        if (found == false && p < n) found = chunk(n - 8, 0xFFu & ~((1u << (8 - (n - p))) - 1));
    } else {
        char16_t units[8] = {};
        if (search_detail::lowerCasedUnits(title, units)) {
            for (qsizetype i = 0; i <= lastStart && found == false; ++i) {
                if (units[i] != m_first) continue;
                found = std::memcmp(units + i, m_query.constData(), size_t(length) * 2) == 0;
            }
        } else {
            found = std::nullopt;
        }
    }
    if (found) return *found;
    return lowerCased(title).contains(m_query);
}
