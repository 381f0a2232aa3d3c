/*
 * Reads the number at a query's end and tests whether a title ends in exactly that number.
 */
#include "core/lists/search_capped.h"

namespace search_detail {

QStringView trailingDigits(QStringView query)
{
    qsizetype start = query.size();
    while (start > 0 && isAsciiDigit(query[start - 1].unicode()))
        --start;
    return query.sliced(start);
}

bool endsWithNumber(QStringView lowerTitle, QStringView digits)
{
    if (!lowerTitle.endsWith(digits)) return false;
    // For "bbc 11" and "1", before is 4, a digit, so no match.
    const qsizetype before = lowerTitle.size() - digits.size() - 1;
    return before < 0 || !isAsciiDigit(lowerTitle[before].unicode());
}

} // namespace search_detail
