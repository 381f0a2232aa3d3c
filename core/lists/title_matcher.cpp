#include "core/lists/title_matcher.h"

#include "core/models/text_rules.h"

#include <array>
#include <memory>

namespace search_detail {

namespace {

// A unit whose lowering is not one unit is marked with a surrogate, which no such lowering is.
constexpr char16_t kNotOneUnit = 0xD800;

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

} // namespace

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

TitleMatcher::TitleMatcher(QStringView query) : m_query(query.toString())
{
    if (!query.isEmpty()) m_first = query[0].unicode();
    // A 0 would end the pair: look for the first unit alone then.
    if (query.size() > 1) m_second = query[1].unicode();
}

bool TitleMatcher::matches(QStringView title)
{
    const qsizetype length = m_query.size();
    if (length == 0) return true;
    if (title.size() < length) return false;
    if (m_lowered.size() < size_t(title.size())) m_lowered.resize(size_t(title.size()) * 2);
    char16_t* const lowered = m_lowered.data();
    if (!search_detail::lowerCasedUnits(title, lowered)) return lowerCased(title).contains(m_query);
    const char16_t* const end = lowered + title.size();
    const auto* wanted = reinterpret_cast<const char16_t*>(m_query.utf16());
    for (const char16_t* at = lowered; end - at >= length; ++at) {
        at = search_detail::findUnits(at, end, m_first, m_second);
        if (end - at < length) return false;
        if (std::memcmp(at, wanted, size_t(length) * sizeof(char16_t)) == 0) return true;
    }
    return false;
}
