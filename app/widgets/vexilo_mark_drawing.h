#pragma once

#include <QtGlobal>

class QPainter;

// Paints the product's mark into a square of `side` pixels. Needs QtGui only: the installed
// icons are rendered from it at build time.
void paintVexiloMark(QPainter& painter, qreal side);
