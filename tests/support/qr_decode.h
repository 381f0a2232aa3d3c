#pragma once

#include <QImage>
#include <QPainter>
#include <QStringList>

#include <zbar.h>

// The texts of the QR codes in `image` as UTF-8, read by zbar (the image laid on white first).
inline QStringList decodeQrCodes(const QImage& image)
{
    QImage flat(image.size(), QImage::Format_ARGB32_Premultiplied);
    flat.fill(Qt::white);
    {
        QPainter painter(&flat);
        QImage plain = image;
        plain.setDevicePixelRatio(1);
        painter.drawImage(0, 0, plain);
    }
    const QImage grey = flat.convertToFormat(QImage::Format_Grayscale8);
    QByteArray pixels;
    pixels.reserve(qsizetype(grey.width()) * grey.height());
    for (int y = 0; y < grey.height(); ++y)
        pixels.append(reinterpret_cast<const char*>(grey.constScanLine(y)), grey.width());

    using namespace zbar;
    zbar_image_scanner_t* scanner = zbar_image_scanner_create();
    zbar_image_scanner_set_config(scanner, ZBAR_NONE, ZBAR_CFG_ENABLE, 0);
    zbar_image_scanner_set_config(scanner, ZBAR_QRCODE, ZBAR_CFG_ENABLE, 1);
    // The bytes as encoded: zbar's own guess of the character set reads short UTF-8 as Shift JIS.
    zbar_image_scanner_set_config(scanner, ZBAR_QRCODE, ZBAR_CFG_BINARY, 1);
    zbar_image_t* frame = zbar_image_create();
    zbar_image_set_format(frame, zbar_fourcc('Y', '8', '0', '0'));
    zbar_image_set_size(frame, unsigned(grey.width()), unsigned(grey.height()));
    zbar_image_set_data(frame, pixels.constData(), unsigned(pixels.size()), nullptr);
    QStringList texts;
    if (zbar_scan_image(scanner, frame) > 0) {
        for (const zbar_symbol_t* symbol = zbar_image_first_symbol(frame); symbol;
             symbol = zbar_symbol_next(symbol))
            texts << QString::fromUtf8(zbar_symbol_get_data(symbol), int(zbar_symbol_get_data_length(symbol)));
    }
    zbar_image_destroy(frame);
    zbar_image_scanner_destroy(scanner);
    return texts;
}
