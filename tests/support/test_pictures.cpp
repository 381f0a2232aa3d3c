/*
 * Paints simple labelled images in memory and encodes them as PNG through a buffer, without
 * touching the disk.
 */
#include "tests/support/test_pictures.h"

#include <QBuffer>
#include <QPainter>

#include <algorithm>

QByteArray pngBytes(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray labelledPng(int width, int height, int hue, const QString& text)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor::fromHsv(hue, 150, 170));
    QPainter painter(&image);
    painter.fillRect(0, height * 2 / 3, width, height / 3, QColor::fromHsv(hue, 170, 110));
    painter.setPen(Qt::white);
    QFont font;
    // A fifth of the shorter side, but at least 12 pixels: 320×180 gives 36, while 40×40 gives 12
    // instead of 8.
    font.setPixelSize(std::max(12, std::min(width, height) / 5));
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(image.rect(), Qt::AlignCenter, text);
    painter.end();
    return pngBytes(image);
}
