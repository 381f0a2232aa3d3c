#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <cstring>
#include <optional>
#include <vector>

namespace search_detail {

// Eight UTF-16 units in one register.
using UnitLanes = char16_t __attribute__((vector_size(16)));

// The first place in [at, end) where `first` stands, followed by `second` unless that is 0; end
// when there is none. Sixteen places at a time where the processor can, else eight.
const char16_t* findUnits(const char16_t* at, const char16_t* end, char16_t first, char16_t second);

// A unit whose lowering is not one unit is marked with a surrogate, which no such lowering is.
constexpr char16_t kNotOneUnit = 0xD800;

// For every UTF-16 unit, the one unit it lowers to, or kNotOneUnit.
const char16_t* loweringUnits();

// Writes lowerCased(text) to `out` (room for text.size() units) when every unit of the text
// lowers to exactly one unit of its own, and gives true; gives false otherwise (surrogate
// pairs, U+0130, a capital sigma, which lowers by its context),
// and the caller lowers the text as a whole. No allocation: ASCII runs are lowered eight units
// at a time, other units through a table made once from lowerCased itself.
bool lowerCasedUnits(QStringView text, char16_t* out);

} // namespace search_detail

// Whether a title, lower-cased, contains a query that is lower-cased already: the test of the
// capped search, without lowering each title into a string of its own.
class TitleMatcher {
public:
    explicit TitleMatcher(QStringView query);

    bool matches(QStringView title) const;

private:
    using Units = search_detail::UnitLanes;

    std::optional<bool> matchesAt(const char16_t* at) const;
    __attribute__((noinline)) int compareAt(const char16_t* title, qsizetype p, qsizetype lastStart,
                                            unsigned places) const;
    __attribute__((noinline)) bool matchesUnitByUnit(QStringView title) const;
    bool lowersUnitForUnit(QStringView title) const;

    QString m_query;
    // The query's first two units in every lane, and what to OR into a title's units before
    // comparing them (0x20 for an ASCII small letter).
    Units m_firsts{};
    Units m_firstFolds{};
    Units m_seconds{};
    Units m_secondFolds{};
    const char16_t* m_table = nullptr;
    // Whether few units beyond ASCII lower to the first two units and few do not lower to one
    // unit: those are then told apart in registers, each in every lane.
    bool m_fewKinds = false;
    int m_otherFirstCount = 0;
    int m_otherSecondCount = 0;
    std::array<Units, 2> m_otherFirsts{};
    std::array<Units, 2> m_otherSeconds{};
    std::array<Units, 2> m_notOneUnit{};
};
