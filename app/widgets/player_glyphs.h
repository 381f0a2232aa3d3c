#pragma once

#include <QPointF>
#include <QString>

#include <functional>
#include <initializer_list>
#include <map>

class QPainter;
class QPainterPath;

using PlayerGlyph = std::function<void(QPainter&)>;

// The player's control glyphs (play, pause, skips, volume, captions, fit, windows…) on AppIcon's
// 24-unit grid; AppIcon draws them beside its own set.
const std::map<QString, PlayerGlyph>& playerGlyphs();

// The open path through `points` in order, the stroke both glyph sets draw their lines with.
QPainterPath glyphPolyline(std::initializer_list<QPointF> points);
