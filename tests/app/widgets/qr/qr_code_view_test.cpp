// QR codes painted as the program paints them, then read back with zbar.
#include <QPainter>
#include <QQuickItem>
#include <gtest/gtest.h>

#include "app/widgets/qr_code_view.h"
#include "tests/support/qml_window.h"
#include "tests/support/qr_decode.h"

namespace {

// Each pass appends one digit, the last digit of the current length, so the text ends exactly at
// `length`. The prefix is 15 characters, so the first digit added is 5. The final `left` cuts only
// when fewer than 15 are asked for.
QString qrLongText(int length)
{
    QString text = QStringLiteral("https://h.test/");
    while (text.size() < length)
        text += QString::number(text.size() % 10);
    return text.left(length);
}

} // namespace

TEST(QrCodeView, PaintedCodesReadBack)
{
    // 23 characters of address plus 77 of filler make the 100 checked below.
    const QString pairing = QStringLiteral("https://h.test/tv/pair#") + QString(77, QLatin1Char('k'));
    ASSERT_EQ(pairing.size(), 100);
    const QList<QString> texts{QStringLiteral("A"),
                               QStringLiteral("https://h.test/en/support"),
                               pairing,
                               QStringLiteral("café é"),
                               QStringLiteral("مرحبا بالعالم"),
                               qrLongText(1000)};
    for (const qreal side : {236.0, 120.0}) {
        for (const QString& text : texts) {
            // 1,000 characters need more pixels than 120 give a module: read at twice the density.
            const qreal ratio = text.size() > 200 ? (side < 200 ? 8 : 4) : 1;
            // The 1,000-character text is painted at ratio 4 for side 236 and 8 for side 120,
            // giving images 944 and 960 pixels wide. The short texts stay at ratio 1.
            const QImage image = renderQrCode(text, side, ratio);
            EXPECT_EQ(image.width(), qCeil(side * ratio));
            EXPECT_EQ(decodeQrCodes(image), QStringList{text}) << side << " " << text.left(40).toStdString();
        }
    }
}

TEST(QrCodeView, VersionOneHasTwentyOneModulesInAFourModuleMargin)
{
    const QrModules modules = encodeQrCode(QStringLiteral("A"));
    ASSERT_EQ(modules.size, 21);
    EXPECT_GT(encodeQrCode(qrLongText(300)).size, 21);

    // At 236 a module is 236 / 29: the finder's dark corner starts four modules in.
    const qreal module = 236.0 / 29;
    // The divisor 29 is 21 modules plus a margin of four on both sides, so a module is about 8.14
    // pixels. Adding 0.5 to a module index samples its middle, away from edges that fall between
    // pixels.
    const QImage image = renderQrCode(QStringLiteral("A"), 236);
    const auto pixel = [&](qreal x, qreal y) { return image.pixelColor(int(x), int(y)); };
    EXPECT_EQ(pixel(4.5 * module, 4.5 * module), QColor(Qt::black));
    EXPECT_EQ(pixel(3.5 * module, 4.5 * module), QColor(Qt::white));
    EXPECT_EQ(pixel(4.5 * module, 3.5 * module), QColor(Qt::white));
    for (int i = 0; i < 4; ++i) {
        // The margin is white all round (corners aside, which are rounded).
        EXPECT_EQ(pixel((i + 0.5) * module, 118), QColor(Qt::white)) << i;
        EXPECT_EQ(pixel(236 - (i + 0.5) * module, 118), QColor(Qt::white)) << i;
        EXPECT_EQ(pixel(118, 236 - (i + 0.5) * module), QColor(Qt::white)) << i;
    }
    // Light modules show the white background, dark ones are black, no grey between.
    int grey = 0;
    for (int row = 0; row < modules.size; ++row)
        for (int column = 0; column < modules.size; ++column) {
            const QColor centre = pixel((column + 4.5) * module, (row + 4.5) * module);
            EXPECT_EQ(centre, modules.at(row, column) ? QColor(Qt::black) : QColor(Qt::white));
        }
    // Module edges fall on fractions of a pixel, so smoothed painting would leave in-between
    // colours here. The scan keeps clear of the outer strip, where the rounded corners may blend.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 40; x < 196; ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c != QColor(Qt::black) && c != QColor(Qt::white) && y > 10 && y < 226) ++grey;
        }
    EXPECT_EQ(grey, 0);
}

TEST(QrCodeView, ATextNoVersionHoldsPaintsTheWhiteSquare)
{
    // 3,000 lowercase letters need byte mode, whose largest code holds 2,953 bytes, so encoding
    // yields an empty result.
    const QrModules modules = encodeQrCode(QString(3000, QLatin1Char('x')));
    EXPECT_TRUE(modules.isEmpty());
    const QImage image = renderQrCode(QString(3000, QLatin1Char('x')), 120);
    EXPECT_EQ(image.pixelColor(60, 60), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(20, 60), QColor(Qt::white));
    EXPECT_TRUE(decodeQrCodes(image).isEmpty());
}

TEST(QrCodeView, TheElementIsExactlyItsSize)
{
    QmlWindow window(QByteArrayLiteral(R"(
        Window {
            width: 300; height: 300
            QrCodeView { objectName: "qr"; data: "h.test"; size: 176 }
        }
    )"));
    QQuickItem* view = window.item(QStringLiteral("qr"));
    ASSERT_TRUE(view);
    EXPECT_EQ(view->width(), 176);
    EXPECT_EQ(view->height(), 176);
    // Six characters fit the smallest code, which has 21 modules a side.
    EXPECT_EQ(view->property("moduleCount").toInt(), 21);
}
