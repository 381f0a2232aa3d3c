#pragma once

// White-space sets written out instead of taken from QChar (which differs on U+0085 and
// U+FEFF): stored keys and redaction depend on the exact sets.

// The trim set: Unicode white space plus U+FEFF (U+0085 included).
constexpr bool isTrimSpace(char16_t c)
{
    switch (c) {
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x20:
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
    case 0xFEFF:
        return true;
    default:
        return c >= 0x2000 && c <= 0x200A;
    }
}

// The pattern class "\s": the trim set without U+0085.
constexpr bool isPatternSpace(char16_t c)
{
    return c != 0x85 && isTrimSpace(c);
}

// Characters that "." does not match.
constexpr bool isLineTerminator(char16_t c)
{
    return c == 0x0A || c == 0x0D || c == 0x2028 || c == 0x2029;
}
