#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// Pictures for a loopback server to hand out as logos, posters and photos.

// `image` as PNG bytes.
QByteArray pngBytes(const QImage& image);

// A `width`×`height` PNG in the colour `hue`, darker at the bottom, with `text` written across it.
QByteArray labelledPng(int width, int height, int hue, const QString& text);
