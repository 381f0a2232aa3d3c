#pragma once

#include <QByteArrayView>

#include <cstring>

// Whether two byte texts are equal. Inline: hot loops compare short texts (a group, a country, a
// directory) that mostly match, where the library's out-of-line comparison costs two calls.
// Texts of up to 16 bytes are compared as two words that may overlap.
inline bool sameBytes(QByteArrayView a, QByteArrayView b)
{
    const size_t n = size_t(a.size());
    if (n != size_t(b.size())) return false;
    const char* x = a.data();
    const char* y = b.data();
    if (n >= 8 && n <= 16) {
        quint64 x0, x1, y0, y1;
        std::memcpy(&x0, x, 8);
        std::memcpy(&y0, y, 8);
        std::memcpy(&x1, x + n - 8, 8);
        std::memcpy(&y1, y + n - 8, 8);
        return ((x0 ^ y0) | (x1 ^ y1)) == 0;
    }
    if (n >= 4 && n < 8) {
        quint32 x0, x1, y0, y1;
        std::memcpy(&x0, x, 4);
        std::memcpy(&y0, y, 4);
        std::memcpy(&x1, x + n - 4, 4);
        std::memcpy(&y1, y + n - 4, 4);
        return ((x0 ^ y0) | (x1 ^ y1)) == 0;
    }
    if (n < 4) {
        for (size_t i = 0; i < n; ++i) {
            if (x[i] != y[i]) return false;
        }
        return true;
    }
    // Longer texts that differ mostly differ at their end (a channel's number in a template):
    // the last word settles those before the whole comparison.
    quint64 xLast, yLast;
    std::memcpy(&xLast, x + n - 8, 8);
    std::memcpy(&yLast, y + n - 8, 8);
    return xLast == yLast && std::memcmp(x, y, n) == 0;
}
