#include "channel_name.h"

#include "core/models/text_rules.h"

#include <QList>

namespace {

char16_t foldAccent(char16_t c)
{
    switch (c) {
    case u'á':
    case u'à':
    case u'ä':
    case u'â':
        return u'a';
    case u'é':
    case u'è':
    case u'ë':
    case u'ê':
        return u'e';
    case u'í':
    case u'ì':
    case u'ï':
    case u'î':
        return u'i';
    case u'ó':
    case u'ò':
    case u'ö':
    case u'ô':
        return u'o';
    case u'ú':
    case u'ù':
    case u'ü':
    case u'û':
        return u'u';
    case u'ñ':
        return u'n';
    case u'ç':
        return u'c';
    default:
        return c;
    }
}

bool isKeyChar(char16_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

bool isQualityWord(QStringView piece)
{
    static const char16_t* const words[] = {u"hd", u"sd", u"fhd", u"uhd", u"4k", u"hevc", u"h265"};
    for (const char16_t* w : words)
        if (piece == QStringView(w)) return true;
    return false;
}

} // namespace

QString normalizeChannelName(QStringView name)
{
    QString folded = lowerCased(name);
    for (QChar& c : folded)
        c = QChar(foldAccent(c.unicode()));

    // The folded accents are all in the BMP, so code units can be walked one by one: a
    // surrogate is never a-z or 0-9 and acts as a separator like any other letter.
    QList<QStringView> pieces;
    const QStringView text(folded);
    qsizetype i = 0;
    while (i < text.size()) {
        while (i < text.size() && !isKeyChar(text.at(i).unicode()))
            ++i;
        const qsizetype start = i;
        while (i < text.size() && isKeyChar(text.at(i).unicode()))
            ++i;
        if (i > start) pieces.append(text.mid(start, i - start));
    }
    while (pieces.size() > 1 && isQualityWord(pieces.last()))
        pieces.removeLast();

    QString key;
    for (QStringView piece : pieces)
        key += piece;
    return key;
}
