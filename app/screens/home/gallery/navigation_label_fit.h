#pragma once

#include <QFont>
#include <QStringList>

#include <functional>
#include <optional>

// The width of a label laid out on one line at a font size (logical pixels).
using NavigationLabelMeasure = std::function<qreal(const QString& label, qreal fontSize)>;

// The font size of the bottom navigation bar's labels, so that each stays on one line in
// `width`: the base size (12 when the style has none) when the widest label fits its share,
// else shrunk to fit, in steps of 0.5 and never below 8. The text scale counts up to 1.3.
qreal navigationLabelFontSize(const QStringList& labels, std::optional<qreal> baseSize, qreal textScale,
                              qreal width, const NavigationLabelMeasure& measure);
// The same, measuring with the font's metrics.
qreal navigationLabelFontSize(const QStringList& labels, const QFont& base, qreal textScale, qreal width);
