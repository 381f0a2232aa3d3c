/*
 * Checks that channel names turn into the same key through three forms of the function: one
 * returning a QString, one filling a std::string and one reading UTF-8. A slow reference, written
 * step by step, gives the expected key. The first test holds the reference itself to keys written
 * by hand; the later ones then use it as the measure for single code points, random mixes of
 * scripts and malformed UTF-8.
 */
#include "core/epg/channel_name.h"
#include "core/models/text_rules.h"

#include <QList>
#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

// The key computed the plain way, step by step, to hold the fast forms against.
QString referenceKey(QStringView name)
{
    // The two strings are parallel, 22 letters each, so a position in one is the position in the
    // other. A letter missing here separates instead: "São" gives the pieces "s" and "o".
    static const QString accents = QStringLiteral("áàäâéèëêíìïîóòöôúùüûñç");
    static const QString plain = QStringLiteral("aaaaeeeeiiiioooouuuunc");
    // Lower-casing comes first because the table holds lower-case letters alone. It can lengthen
    // the text: "İ" becomes "i" and a combining dot.
    QString folded = lowerCased(name);
    for (QChar& c : folded) {
        const qsizetype at = accents.indexOf(c);
        if (at >= 0) c = plain[at];
    }
    QStringList pieces;
    QString piece;
    for (const QChar c : folded) {
        if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')) {
            piece += c;
        } else if (!piece.isEmpty()) {
            pieces.append(piece);
            piece.clear();
        }
    }
    if (!piece.isEmpty()) pieces.append(piece);
    static const QStringList quality = {"hd", "sd", "fhd", "uhd", "4k", "hevc", "h265"};
    // Works on whole pieces, before they are joined: "News HD SD FHD 4K" drops four and leaves
    // "news". The size check keeps the first piece, so "HD SD" gives "hd" and not an empty key.
    while (pieces.size() > 1 && quality.contains(pieces.last()))
        pieces.removeLast();
    return pieces.join(QString());
}

QString utf8Key(const QString& name)
{
    std::string key;
    // Must outlive the call, since the view points into it.
    const QByteArray bytes = name.toUtf8();
    normalizeChannelNameUtf8(std::string_view(bytes.constData(), size_t(bytes.size())), key);
    return QString::fromStdString(key);
}

QString bufferKey(const QString& name)
{
    // Starts with text in it to show that the function replaces the buffer and does not append.
    std::string key = "left over";
    normalizeChannelName(name, key);
    return QString::fromStdString(key);
}

} // namespace

TEST(ChannelName, KeysOfKnownNames)
{
    struct Case {
        QString name;
        QString key;
    };
    const Case cases[] = {
        {QStringLiteral("ESPN HD"), QStringLiteral("espn")},
        {QStringLiteral("Canal+ Sport FHD"), QStringLiteral("canalsport")},
        {QStringLiteral("HD"), QStringLiteral("hd")},
        {QStringLiteral("TV 4K HEVC"), QStringLiteral("tv")},
        {QStringLiteral("Telé Música"), QStringLiteral("telemusica")},
        {QStringLiteral("São Paulo"), QStringLiteral("sopaulo")},
        {QStringLiteral("ÀÉÎÕÜ Ñ ç"), QStringLiteral("aeiunc")},
        {QStringLiteral("Первый"), QString()},
        {QStringLiteral("A \U0001F600 B h265"), QStringLiteral("ab")},
        {QStringLiteral("İstanbul TV"), QStringLiteral("istanbultv")},   // "i" and a combining dot
        {QStringLiteral("İ HD"), QStringLiteral("i")},                   // the dot splits: "i", "hd"
        {QStringLiteral("\u212A1 Sport"), QStringLiteral("k1sport")},    // the Kelvin sign is a "k"
        {QStringLiteral("Te\u0301le\u0301 HD"), QStringLiteral("tele")}, // combining marks separate
        {QStringLiteral("News HD SD FHD 4K"), QStringLiteral("news")},   // stacked quality words
        {QStringLiteral("HD SD"), QStringLiteral("hd")},                 // the first piece stays
        {QStringLiteral("hd.sd-uhd"), QStringLiteral("hd")},
        {QStringLiteral("HD News"), QStringLiteral("hdnews")},
        {QStringLiteral(""), QString()},
        {QStringLiteral("قناة"), QString()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(normalizeChannelName(c.name), c.key) << c.name.toStdString();
        EXPECT_EQ(bufferKey(c.name), c.key) << c.name.toStdString();
        EXPECT_EQ(utf8Key(c.name), c.key) << c.name.toStdString();
        EXPECT_EQ(referenceKey(c.name), c.key) << c.name.toStdString();
    }
}

TEST(ChannelName, EveryCodePointAgreesWithTheReference)
{
    for (char32_t cp = 0x80; cp <= 0x10FFFF; ++cp) {
        // Surrogates are no characters of their own and have no UTF-8 form.
        if (cp >= 0xD800 && cp <= 0xDFFF) continue;
        // "x" and "y" show what the code point does between them: "é" gives "xey", a separator
        // "xy". The final "hd" must be dropped in both cases.
        const QString name = QStringLiteral("x") + QString::fromUcs4(&cp, 1) + QStringLiteral("y hd");
        const QString expected = referenceKey(name);
        ASSERT_EQ(normalizeChannelName(name), expected) << std::hex << uint32_t(cp);
        ASSERT_EQ(utf8Key(name), expected) << std::hex << uint32_t(cp);
    }
}

TEST(ChannelName, GeneratedMixedScriptNamesAgree)
{
    const QStringList parts = {"BBC",       "One",        "HD",   "fhd",    "4K",    "ESPAÑA",  "Télé",
                               "Ünïversal", "İzmir",      "São",  "Первый", "канал", "الجزيرة", "رياضة",
                               "2",         "+1",         "(FR)", "|DE|",   "h265",  "ß",       "\u212A",
                               "e\u0301",   "\U0001F600", "–",    " ",      "  ",    "ÇA",      "Ñu"};
    QRandomGenerator random(7);
    for (int i = 0; i < 20000; ++i) {
        QString name;
        const int count = 1 + int(random.bounded(6));
        for (int p = 0; p < count; ++p) {
            name += parts[random.bounded(parts.size())];
            // Two times in three a space follows. Without it parts merge, so "One" and "HD" become
            // "onehd" and no quality word is dropped.
            if (random.bounded(3)) name += QLatin1Char(' ');
        }
        const QString expected = referenceKey(name);
        ASSERT_EQ(normalizeChannelName(name), expected) << name.toStdString();
        ASSERT_EQ(bufferKey(name), expected) << name.toStdString();
        ASSERT_EQ(utf8Key(name), expected) << name.toStdString();
    }
}

TEST(ChannelName, MalformedUtf8SeparatesLikeReplacementCharacters)
{
    // Some literals are split because a hex escape takes in the hex digits after it: "\xC3cd"
    // would be read as one number.
    const QByteArray cases[] = {QByteArray("ab\xC3"
                                           "cd"),
                                QByteArray("ab\xC3"),
                                QByteArray("a\xE2\x84"
                                           "b"),
                                QByteArray("a\xC1\x81"
                                           "b hd"),
                                QByteArray("\xE2\xE2\x84\xAA"
                                           "x"),
                                QByteArray("\xC4"
                                           "A"),
                                QByteArray("x\xFF\xFE"
                                           "y")};
    for (const QByteArray& bytes : cases) {
        std::string key;
        normalizeChannelNameUtf8(std::string_view(bytes.constData(), size_t(bytes.size())), key);
        // QString::fromUtf8 puts replacement characters for the broken bytes, and the reference
        // separates at them. How many there are makes no difference, as separators in a row form
        // no empty pieces.
        EXPECT_EQ(QString::fromStdString(key), referenceKey(QString::fromUtf8(bytes)))
            << bytes.toHex().toStdString();
    }
}
