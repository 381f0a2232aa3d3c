/*
 * Encodes a text into a grid of modules and draws that grid, either into an image or as a Qt Quick
 * item. The item encodes only when its data changes and keeps the modules, so repaints and size
 * changes need no new encoding. A failed encoding travels as an empty grid and shows as a plain
 * white square.
 */
#include "app/widgets/qr_code_view.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <memory>
#include <qrencode.h>

#include "core/util/console_log.h"

QrModules encodeQrCode(const QString& text)
{
    QrModules modules;
    const QByteArray bytes = text.toUtf8();
    // Version 0 lets the encoder take the smallest that holds the text.
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString(bytes.constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1), &QRcode_free);
    if (!code) {
        consoleLine(QStringLiteral("Ningún código QR admite un texto de %1 bytes").arg(bytes.size()));
        return modules;
    }
    modules.size = code->width;
    modules.dark.resize(qsizetype(code->width) * code->width);
    // The encoder's bytes run row by row and carry further flags; only the lowest bit says dark.
    for (qsizetype i = 0; i < modules.dark.size(); ++i)
        modules.dark[i] = (code->data[i] & 0x01) != 0;
    return modules;
}

void paintQrCode(QPainter& painter, const QrModules& modules, qreal side)
{
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(QRectF(0, 0, side, side), 6, 6);
    if (!modules.isEmpty()) {
        // Smoothed edges would leave pale seams between neighbouring dark modules.
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setBrush(Qt::black);
        // Eight extra modules make the margin, four on each side: 21 modules in a side of 290 give
        // 290 / 29 = 10 per module, the first starting at 40.
        const qreal module = side / (modules.size + 8);
        for (int row = 0; row < modules.size; ++row)
            for (int column = 0; column < modules.size; ++column)
                if (modules.at(row, column))
                    painter.drawRect(QRectF((column + 4) * module, (row + 4) * module, module, module));
    }
    painter.restore();
}

QImage renderQrCode(const QString& text, qreal side, qreal ratio)
{
    // Rounding up keeps the whole side inside the image: 33 at a ratio of 1.25 is 41.25, so 42
    // pixels.
    const int pixels = qCeil(side * ratio);
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintQrCode(painter, encodeQrCode(text), side);
    return image;
}

QrCodeView::QrCodeView(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(false);
    setOpaquePainting(false);
}

void QrCodeView::setData(const QString& data)
{
    if (data_ == data) return;
    data_ = data;
    modules_ = encodeQrCode(data_);
    emit dataChanged();
    update();
}

void QrCodeView::setSize(qreal size)
{
    if (qFuzzyCompare(size_, size)) return;
    size_ = size;
    setImplicitWidth(size);
    setImplicitHeight(size);
    setWidth(size);
    setHeight(size);
    emit sizeChanged();
    update();
}

void QrCodeView::paint(QPainter* painter)
{
    paintQrCode(*painter, modules_, size_);
}
