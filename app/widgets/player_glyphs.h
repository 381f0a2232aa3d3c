#pragma once

#include <QString>

#include <functional>
#include <map>

class QPainter;

using PlayerGlyph = std::function<void(QPainter&)>;

// The player's control glyphs (play, pause, skips, volume, captions, fit, windows…) on AppIcon's
// 24-unit grid; AppIcon draws them beside its own set.
const std::map<QString, PlayerGlyph>& playerGlyphs();
