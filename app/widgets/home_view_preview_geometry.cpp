/*
 * Turns a width, a height and a loop value into rectangles, points and colours for two animated
 * miniatures, drawing nothing and keeping no state between calls. Positions are mostly fractions
 * of W and H, so the layout scales with the area. Some items are measured from ones placed
 * earlier, which fixes the order of the assignments. Motion comes from t alone: previewStep picks
 * the highlighted item, while sine and fmod terms drive the colours, the progress bar and the
 * sliding shelf.
 */
#include "app/widgets/home_view_preview_geometry.h"

#include <QtMath>

#include <algorithm>
#include <cmath>

namespace {

const QColor previewBackground(0x0D, 0x0F, 0x2B);

// Cuts the loop into equal steps and gives the current one: t = 0.3 with 8 steps is floor(2.4) =
// 2. At t = 1 the product is 8, which the clamp holds at 7 so that it stays a valid index.
int previewStep(double t, int steps)
{
    return std::clamp(int(std::floor(t * steps)), 0, steps - 1);
}

QColor previewBlend(const QColor& from, const QColor& to, double amount)
{
    // Rounds to the nearest channel value: 124 towards 13 at 0.25 is 96.25, so 96. The amount is
    // not clamped; the callers keep it between 0 and 1.
    const auto mix = [amount](int a, int b) { return int(std::lround(a + (b - a) * amount)); };
    return QColor(mix(from.red(), to.red()), mix(from.green(), to.green()), mix(from.blue(), to.blue()));
}

} // namespace

QColor homePreviewPalette(int index)
{
    static const QColor palette[] = {QColor(0x7C, 0x6C, 0xFF), QColor(0xFF, 0x5F, 0xC8),
                                     QColor(0x3F, 0xB6, 0xFF), QColor(0xF6, 0xC8, 0x5F),
                                     QColor(0x4A, 0xDE, 0x9B), QColor(0xFF, 0x8A, 0x5B),
                                     QColor(0xB5, 0x7C, 0xFF)};
    // A C++ remainder keeps the sign of the dividend, so 7 is added before the second one: -1
    // becomes 6, the last colour.
    return palette[((index % 7) + 7) % 7];
}

ClassicPreviewFrame classicPreviewFrame(double W, double H, double t)
{
    ClassicPreviewFrame f;
    f.topBar = QRectF(0, 0, W, 0.09 * H);
    f.brand = QRectF(0.02 * W, 0.025 * H, 0.04 * H, 0.04 * H);
    f.title = QRectF(0.06 * W, 0.032 * H, 0.14 * W, 0.026 * H);
    for (int i = 0; i < 3; ++i)
        f.tabs.append(QRectF((0.30 + 0.10 * i) * W, 0.03 * H, 0.08 * W, 0.03 * H));

    // The first three categories in turn, 8/3 s each.
    f.category = previewStep(t, 3);
    for (int i = 0; i < 8; ++i) {
        const double top = (0.12 + 0.105 * i) * H;
        // Three widths take turns, 45, 57 and 69 percent of 0.22 W, like labels of different
        // length.
        f.categoryBars.append(
            QRectF(0.035 * W, top + 0.028 * H, (0.45 + 0.12 * (i % 3)) * 0.22 * W, 0.025 * H));
        if (i == f.category) f.categoryBox = QRectF(0.015 * W, top, 0.21 * W, 0.08 * H);
    }

    // One row a second, top to bottom.
    const double listLeft = 0.24 * W;
    const double listWidth = 0.33 * W;
    const double rowHeight = 0.10 * H;
    const double gap = 0.005 * H;
    f.row = previewStep(t, 8);
    for (int i = 0; i < 8; ++i) {
        // Rows repeat every 0.105 H from 0.12 H, the same spacing as the categories, so both
        // columns line up.
        const QRectF row(listLeft, 0.12 * H + i * (rowHeight + gap), listWidth, rowHeight);
        f.rows.append(row);
        const double side = 0.64 * rowHeight;
        // 0.18 above, 0.64 of logo and 0.18 below centre it in the row.
        const QRectF logo(row.left() + 0.012 * W, row.top() + 0.18 * rowHeight, side, side);
        f.logos.append(logo);
        const double textLeft = logo.right() + 0.012 * W;
        f.names.append(QRectF(textLeft, row.top() + 0.26 * rowHeight, 0.50 * listWidth, 0.16 * rowHeight));
        f.details.append(QRectF(textLeft, row.top() + 0.56 * rowHeight, 0.30 * listWidth, 0.12 * rowHeight));
    }
    f.list = QRectF(f.rows.first().topLeft(), f.rows.last().bottomRight());

    const double previewLeft = f.list.right() + 0.02 * W;
    // The list ends at 0.57 W, so the preview starts at 0.59 W and is 0.39 W wide, with 0.02 W
    // left at the right.
    const double previewWidth = W - 0.02 * W - previewLeft;
    f.preview = QRectF(previewLeft, 0.12 * H, previewWidth, previewWidth * 9.0 / 16.0);
    // Eight pulses a loop, one a second.
    const double pulse = (std::sin(16 * M_PI * t) + 1) / 2;
    // The pulse runs from 0 to 1, so the share of background stays between 0.25 and 0.45 and the
    // row's own colour still dominates.
    f.previewStart = previewBlend(homePreviewPalette(f.row), previewBackground, 0.25 + 0.20 * pulse);
    const QRectF& p = f.preview;
    f.play[0] = QPointF(p.left() + 0.46 * p.width(), p.top() + 0.38 * p.height());
    f.play[1] = QPointF(p.left() + 0.46 * p.width(), p.top() + 0.62 * p.height());
    f.play[2] = QPointF(p.left() + 0.58 * p.width(), p.top() + 0.50 * p.height());

    // Fills once a second.
    f.progress = std::fmod(8 * t, 1.0);
    f.progressTrack = QRectF(p.left() + 0.05 * p.width(), p.bottom() - 0.03 * H, 0.90 * p.width(), 0.012 * H);
    // At t = 0.3 the fill is fmod(2.4, 1) = 0.4 of the track. It empties as the highlight moves to
    // the next row, since both count eighths of the loop.
    f.progressFill =
        QRectF(f.progressTrack.topLeft(), QSizeF(f.progressTrack.width() * f.progress, 0.012 * H));

    for (int i = 0; i < 3; ++i) {
        const double top = p.bottom() + 0.04 * H + 0.085 * H * i;
        f.infoLabels.append(QRectF(p.left(), top, 0.16 * p.width(), 0.025 * H));
        f.infoValues.append(
            QRectF(p.left() + 0.20 * p.width(), top, (0.55 - 0.08 * i) * p.width(), 0.025 * H));
    }
    return f;
}

EnhancedPreviewFrame enhancedPreviewFrame(double W, double H, double t)
{
    EnhancedPreviewFrame f;
    f.rail = QRectF(0, 0, 0.07 * W, H);
    const double icon = f.rail.width() / 2;
    for (int i = 0; i < 5; ++i)
        f.railIcons.append(QRectF(f.rail.width() / 4, (0.10 + 0.13 * i) * H, icon, icon));

    const double x = f.rail.right() + 0.03 * W;
    const double w = W - 0.03 * W - x;
    f.banner = QRectF(x, 0.05 * H, w, 0.42 * H);
    // Swings once a loop.
    f.bannerStart =
        previewBlend(QColor(0x3A, 0x2B, 0x8F), QColor(0x8F, 0x2B, 0x6E), (std::sin(2 * M_PI * t) + 1) / 2);
    f.bannerTitle = QRectF(x + 0.06 * w, 0.17 * H, 0.42 * w, 0.05 * H);
    f.bannerSubtitle = QRectF(x + 0.06 * w, 0.25 * H, 0.32 * w, 0.025 * H);
    f.bannerButton = QRectF(x + 0.06 * w, 0.33 * H, 0.16 * w, 0.07 * H);

    f.shelfClip = QRectF(x, 0, W - x, H);
    f.pitch = 0.12 * W;
    // The lower shelf slides one pitch every 4 seconds; the upper stands still.
    f.lowerShift = std::fmod(2 * t * f.pitch, f.pitch);
    for (int s = 0; s < 2; ++s) {
        const double titleTop = (0.53 + 0.235 * s) * H;
        f.shelfTitles.append(QRectF(x, titleTop, 0.16 * W, 0.025 * H));
        const double shift = s == 1 ? f.lowerShift : 0;
        // The strip is 0.90 W wide, or 7.5 pitches. The last card starts at 8 pitches less the
        // shift, so the right end stays filled while the shelf slides.
        QList<QRectF>& cards = s == 0 ? f.upperCards : f.lowerCards;
        // Ten cards, the first one pitch before the strip.
        for (int j = 0; j < 10; ++j)
            cards.append(QRectF(x + (j - 1) * f.pitch - shift, titleTop + 0.045 * H, 0.10 * W, 0.17 * H));
    }
    // Cards 0 to 5 of the strip in turn, 4/3 s each.
    f.focused = previewStep(t, 6);
    // The + 1 skips the card before the strip, so cards 1 to 6 of the list get the ring. The upper
    // cards must be filled by now.
    f.focusRing = f.upperCards.at(f.focused + 1).adjusted(-2, -2, 2, 2);
    return f;
}
