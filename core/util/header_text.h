#pragma once

#include <QString>

// Rules for request headers taken from playlists: a header line must stay one line, and a
// name must be an HTTP token.

// False when CR, LF or NUL appears anywhere.
inline bool isSafeHeaderPart(const QString& text)
{
    return !text.contains(u'\r') && !text.contains(u'\n') && !text.contains(QChar(0));
}

// Letters, digits and !#$%&'*+-.^_`|~, at least one.
inline bool isHeaderToken(const QString& name)
{
    if (name.isEmpty()) return false;
    for (const QChar ch : name) {
        const char16_t c = ch.unicode();
        const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!alnum && !QStringView(u"!#$%&'*+-.^_`|~").contains(QChar(c))) return false;
    }
    return true;
}
