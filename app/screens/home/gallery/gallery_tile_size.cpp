/*
 * Computes the sizes of gallery cards, grids and the hero from the window, along with the small
 * texts and colours on a card. `galleryIsPhone` comes first in most of the size rules: phones
 * mostly get fixed sizes, while larger windows get a share of their height or shorter side, held
 * between two limits. Everything is a pure function of its arguments.
 */
#include "app/screens/home/gallery/gallery_tile_size.h"

#include <QHashFunctions>
#include <QLocale>

#include <algorithm>
#include <cmath>

QString GalleryTileSize::toString() const
{
    return QStringLiteral("GalleryTileSize(") + QString::number(width) + QChar(0x00D7) +
           QString::number(height) + QLatin1Char(')');
}

size_t qHash(const GalleryTileSize& size, size_t seed) noexcept
{
    return qHashMulti(seed, size.width, size.height);
}

bool galleryIsPhone(QSizeF window, bool mobile)
{
    if (window.width() < 600) return true;
    // A mobile device held sideways is still a phone: 800 × 500 counts as one if `mobile` is set,
    // but not otherwise.
    return mobile && std::min(window.width(), window.height()) < 600;
}

GalleryTileSize galleryTileSize(bool large, QSizeF window, bool tv, bool mobile)
{
    if (tv) return large ? GalleryTileSize{200, 300} : GalleryTileSize{130, 195};
    if (galleryIsPhone(window, mobile)) return {72, 72};
    // Height leads and width follows at 2:3: a large tile in a window 1000 high is 270 high and
    // 180 wide.
    const qreal height = large ? std::clamp(window.height() * 0.27, 180.0, 300.0)
                               : std::clamp(window.height() * 0.21, 150.0, 195.0);
    return {height / 1.5, height};
}

qreal galleryTextHeight(bool phone, qreal textScale)
{
    const qreal scale = std::clamp(textScale, 1.0, 1.5);
    const qreal title = phone ? 13 : 14;
    const qreal subtitle = phone ? 11.5 : 12.5;
    // Room for two title lines and one subtitle line at 1.25 line height, plus 8 that does not
    // scale. On a phone at scale 1 that is 37.5 × 1.25 + 8 = 54.875.
    return (2 * title + subtitle) * 1.25 * scale + 8;
}

GalleryCardMetrics galleryCardMetrics(bool large, bool mobile, bool poster, QSizeF window, qreal textScale)
{
    const bool phone = galleryIsPhone(window, mobile);
    qreal width = 0;
    if (poster) {
        width = phone ? 100 : galleryTileSize(large, window, false, mobile).width;
    } else if (phone) {
        width = large ? 220 : 150;
    } else {
        const qreal room = window.width() - 80;
        // The cap by room comes after the clamp, so it can go below the lower limit: in a window
        // 600 wide, a large card gets at most 520 / 2.4, about 216.7, not 220.
        width = large ? std::min(std::clamp(window.height() * 0.33, 220.0, 340.0), room / 2.4)
                      : std::min(std::clamp(window.height() * 0.25, 170.0, 260.0), room / 3.2);
    }
    const qreal image = poster ? width * 1.5 : width * 9 / 16;
    return {width, image, galleryTextHeight(phone, textScale)};
}

qreal galleryCardGridMaxExtent(bool poster, QSizeF window)
{
    if (galleryIsPhone(window, false)) return poster ? 124 : 190;
    const qreal shorter = std::min(window.width(), window.height());
    return poster ? std::clamp(shorter * 0.17, 124.0, 168.0) : std::clamp(shorter * 0.3, 200.0, 260.0);
}

qreal galleryHeroHeight(QSizeF window, qreal availableWidth)
{
    // The floor of 150 is applied last, so it wins over both the 16:9 height and the 40% share in
    // a low or narrow window.
    return std::max(150.0, std::min(availableWidth * 9 / 16, 0.4 * window.height()));
}

QString galleryInitial(QStringView title)
{
    // By code point, so letters outside the Basic Multilingual Plane count whole.
    for (const char32_t c : title.toUcs4()) {
        if (!QChar::isLetterOrNumber(c)) continue;
        // Upper-casing the string rather than the code point lets one letter become two, as "ß"
        // becomes "SS".
        return QString::fromUcs4(&c, 1).toUpper();
    }
    return QStringLiteral("?");
}

QColor galleryRatingColor(qreal rating)
{
    if (rating >= 7) return QColor(0x2E, 0xA0, 0x43);
    if (rating >= 5.5) return QColor(0xE0, 0x9A, 0x1B);
    return QColor(0xD3, 0x3A, 0x3A);
}

QString galleryRatingText(qreal rating)
{
    return QString::number(rating, 'f', 1);
}

GalleryCardGrid::Layout GalleryCardGrid::layout(qreal crossAxisExtent) const
{
    Layout out;
    const qreal extent = std::max<qreal>(0, crossAxisExtent);
    // Adding one spacing to the extent pairs every column with a gap, and rounding up keeps cells
    // within `maxExtent`. With a spacing of 10, a width of 500 and a maximum of 124, 510 / 134
    // gives 4 columns of 117.5.
    out.columns = std::max(1, int(std::ceil((extent + spacing) / (maxExtent + spacing))));
    out.cellWidth = (extent - (out.columns - 1) * spacing) / out.columns;
    // The image is sized from the cell less 14 across, and the same 14 is added to the height
    // below. The floor of 0 covers cells narrower than that.
    const qreal card = std::max<qreal>(0, out.cellWidth - 14);
    const qreal image = poster ? 1.5 * card : card * 9 / 16;
    out.cellHeight = image + textHeight + 14;
    out.rowStride = out.cellHeight + spacing;
    out.columnStride = out.cellWidth + spacing;
    return out;
}

bool homeIsPhoneScreen(QSizeF window)
{
    return galleryIsPhone(window, false);
}

bool homePhoneGrid(QSizeF window, bool tv)
{
    return !tv && homeIsPhoneScreen(window);
}
