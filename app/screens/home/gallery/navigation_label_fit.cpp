/*
 * Chooses one font size for all labels of a bottom bar from the widest label and the equal share
 * of the width each label gets. The overload that takes a font reads its size, builds a measuring
 * function and hands both to the first overload, which does the arithmetic. The result is a size
 * before text scaling, although the measuring uses the scaled size.
 */
#include "app/screens/home/gallery/navigation_label_fit.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

qreal navigationLabelFontSize(const QStringList& labels, std::optional<qreal> baseSize, qreal textScale,
                              qreal width, const NavigationLabelMeasure& measure)
{
    const qreal base = baseSize && *baseSize > 0 ? *baseSize : 12;
    if (labels.isEmpty() || width <= 0 || !measure) return base;
    const qreal room = width / labels.size() - 6;
    const qreal scaled = base * std::min(textScale > 0 ? textScale : 1.0, 1.3);
    qreal widest = 0;
    for (const QString& label : labels)
        widest = std::max(widest, measure(label, scaled));
    if (widest <= room) return base;
    // Rounds down to a half step after a 2 percent margin: base 12, room 66 and widest 80 give
    // 9.702, so 9.5.
    const qreal fitted = std::floor(base * room / widest * 0.98 * 2) / 2;
    return std::max<qreal>(8, fitted);
}

qreal navigationLabelFontSize(const QStringList& labels, const QFont& base, qreal textScale, qreal width)
{
    const std::optional<qreal> size =
        base.pixelSize() > 0
            ? std::optional<qreal>(base.pixelSize())
            : (base.pointSizeF() > 0 ? std::optional<qreal>(base.pointSizeF()) : std::nullopt);
    // Measured once at a large size and scaled, since pixel sizes are whole numbers.
    QFont reference(base);
    reference.setPixelSize(100);
    const QFontMetricsF metrics(reference);
    return navigationLabelFontSize(labels, size, textScale, width,
                                   [&metrics](const QString& label, qreal fontSize) {
                                       return metrics.horizontalAdvance(label) * fontSize / 100;
                                   });
}
