#pragma once

#include <QString>

// count bytes from the secure random source as 2 × count upper-case hexadecimal digits.
QString randomHex(int count);
