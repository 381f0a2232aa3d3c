/*
 * Draws the player's icons with QPainter and keeps them in a table from name to draw function.
 * Coordinates lie in a 24 by 24 square, so the caller scales the painter to the size it needs.
 * Lines use the current pen and solid shapes take their brush from the pen's colour, so one pen
 * colours a whole icon. Helpers that change the brush, font or transform put it back afterwards.
 */
#include "app/widgets/player_glyphs.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <functional>
#include <map>

// The first point starts the path and the others extend it; an empty list gives an empty path. The
// path is left open, and playerIconFill closes it.
QPainterPath glyphPolyline(std::initializer_list<QPointF> points)
{
    QPainterPath path;
    bool first = true;
    for (const QPointF& point : points) {
        if (first)
            path.moveTo(point);
        else
            path.lineTo(point);
        first = false;
    }
    return path;
}

namespace {

void playerIconFill(QPainter& p, std::initializer_list<QPointF> points)
{
    QPainterPath path = glyphPolyline(points);
    // Filling would close the shape by itself, but the pen's outline would lack its last edge.
    path.closeSubpath();
    p.save();
    p.setBrush(p.pen().color());
    p.drawPath(path);
    p.restore();
}

// drawPath also fills with the current brush, so the caller must have set no brush for a bent line
// to stay a line.
void playerIconLine(QPainter& p, std::initializer_list<QPointF> points)
{
    p.drawPath(glyphPolyline(points));
}

void playerIconSpeaker(QPainter& p)
{
    playerIconFill(p, {{3.5, 9.5}, {7.5, 9.5}, {12, 5}, {12, 19}, {7.5, 14.5}, {3.5, 14.5}});
}

// A circular arrow with a small number inside: back or forward.
void playerIconSkip(QPainter& p, bool forward)
{
    p.save();
    // Mirrors the drawing, x becoming 24 - x: the arrow's tip moves from 6.5 to 17.5 and points
    // the other way.
    if (forward) {
        p.translate(24, 0);
        p.scale(-1, 1);
    }
    // Qt counts arcs in sixteenths of a degree, anticlockwise from three o'clock. This one starts
    // at 100 degrees, just left of the top, and sweeps 280, which leaves a gap at the upper right.
    // The arrowhead's base sits on the start, near (10.5, 4.1).
    p.drawArc(QRectF(3.5, 4, 17, 17), 100 * 16, 280 * 16);
    playerIconFill(p, {{10.5, 1.5}, {10.5, 7.5}, {6.5, 4.5}});
    // The mirroring ends before the text is drawn; otherwise the forward icon's number would read
    // backwards.
    p.restore();
    QFont font = p.font();
    font.setPixelSize(7);
    font.setBold(true);
    p.save();
    p.setFont(font);
    p.drawText(QRectF(4, 8, 16, 10), Qt::AlignCenter, QStringLiteral("10"));
    p.restore();
}

void playerIconStar(QPainter& p, bool filled)
{
    QPainterPath star;
    for (int i = 0; i < 10; ++i) {
        // Ten points 36 degrees apart alternate between the outer and inner radius. The first is
        // at -90 degrees, which is up because y grows downwards: i = 0 gives the tip at (12, 3.3),
        // and i = 5 the inner notch at (12, 17).
        const double radius = i % 2 == 0 ? 9.5 : 4.2;
        const double angle = -M_PI / 2 + i * M_PI / 5;
        const QPointF point(12 + radius * std::cos(angle), 12.8 + radius * std::sin(angle));
        if (i == 0)
            star.moveTo(point);
        else
            star.lineTo(point);
    }
    star.closeSubpath();
    p.save();
    if (filled) p.setBrush(p.pen().color());
    p.drawPath(star);
    p.restore();
}

void playerIconCaptions(QPainter& p)
{
    p.drawRoundedRect(QRectF(2.5, 5, 19, 14), 2.5, 2.5);
    QFont font = p.font();
    font.setPixelSize(8);
    font.setBold(true);
    p.save();
    p.setFont(font);
    // The text uses the frame's own rectangle, so it is centred in it.
    p.drawText(QRectF(2.5, 5, 19, 14), Qt::AlignCenter, QStringLiteral("CC"));
    p.restore();
}

} // namespace

const std::map<QString, PlayerGlyph>& playerGlyphs()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::map<QString, PlayerGlyph> table = {
        {QStringLiteral("play"),
         [](QPainter& p) {
             playerIconFill(p, {{7, 4.5}, {19.5, 12}, {7, 19.5}});
         }},
        {QStringLiteral("pause"),
         [](QPainter& p) {
             playerIconFill(p, {{6, 5}, {10, 5}, {10, 19}, {6, 19}});
             playerIconFill(p, {{14, 5}, {18, 5}, {18, 19}, {14, 19}});
         }},
        {QStringLiteral("replay"),
         [](QPainter& p) {
             // The same arc and arrowhead as the back skip, with a play triangle in place of the
             // number.
             p.drawArc(QRectF(3.5, 4, 17, 17), 100 * 16, 280 * 16);
             playerIconFill(p, {{10.5, 1.5}, {10.5, 7.5}, {6.5, 4.5}});
             playerIconFill(p, {{10, 9.5}, {15, 12.5}, {10, 15.5}});
         }},
        {QStringLiteral("replay-10"), [](QPainter& p) { playerIconSkip(p, false); }},
        {QStringLiteral("forward-10"), [](QPainter& p) { playerIconSkip(p, true); }},
        {QStringLiteral("volume-off"),
         [](QPainter& p) {
             playerIconSpeaker(p);
             p.drawLine(QPointF(15, 9), QPointF(21, 15));
             p.drawLine(QPointF(21, 9), QPointF(15, 15));
         }},
        {QStringLiteral("volume-down"),
         [](QPainter& p) {
             playerIconSpeaker(p);
             // From -50 degrees over 100 the wave is even above and below three o'clock, bulging
             // away from the speaker.
             p.drawArc(QRectF(10, 8, 8, 8), -50 * 16, 100 * 16);
         }},
        {QStringLiteral("volume-up"),
         [](QPainter& p) {
             playerIconSpeaker(p);
             p.drawArc(QRectF(10, 8, 8, 8), -50 * 16, 100 * 16);
             // The outer wave reaches x = 23 where the inner one ends at 18; both are centred on y
             // = 12.
             p.drawArc(QRectF(9, 4, 14, 16), -55 * 16, 110 * 16);
         }},
        {QStringLiteral("captions"), [](QPainter& p) { playerIconCaptions(p); }},
        {QStringLiteral("captions-off"),
         [](QPainter& p) {
             playerIconCaptions(p);
             p.drawLine(QPointF(3, 3), QPointF(21, 21));
         }},
        {QStringLiteral("aspect-ratio"),
         [](QPainter& p) {
             p.drawRoundedRect(QRectF(2.5, 5, 19, 14), 2.5, 2.5);
             // The two corner marks are each other's half turn about (12, 12): (6, 8.5) answers
             // (18, 15.5).
             playerIconLine(p, {{6, 11}, {6, 8.5}, {9, 8.5}});
             playerIconLine(p, {{18, 13}, {18, 15.5}, {15, 15.5}});
         }},
        {QStringLiteral("open-in-new"),
         [](QPainter& p) {
             // The frame stays open between (11, 4) and (20, 13), leaving the corner free for the
             // arrow.
             playerIconLine(p, {{11, 4}, {4, 4}, {4, 20}, {20, 20}, {20, 13}});
             playerIconLine(p, {{14, 4}, {20, 4}, {20, 10}});
             p.drawLine(QPointF(20, 4), QPointF(11, 13));
         }},
        {QStringLiteral("pip"),
         [](QPainter& p) {
             p.drawRoundedRect(QRectF(2.5, 4.5, 19, 15), 2, 2);
             playerIconFill(p, {{12, 11.5}, {19, 11.5}, {19, 17}, {12, 17}});
         }},
        {QStringLiteral("fullscreen"),
         [](QPainter& p) {
             playerIconLine(p, {{4, 9}, {4, 4}, {9, 4}});
             playerIconLine(p, {{15, 4}, {20, 4}, {20, 9}});
             playerIconLine(p, {{20, 15}, {20, 20}, {15, 20}});
             playerIconLine(p, {{9, 20}, {4, 20}, {4, 15}});
         }},
        {QStringLiteral("fullscreen-exit"),
         [](QPainter& p) {
             // The same four corners as fullscreen, bent inwards: the first bend is at (9, 9)
             // instead of (4, 4).
             playerIconLine(p, {{4, 9}, {9, 9}, {9, 4}});
             playerIconLine(p, {{15, 4}, {15, 9}, {20, 9}});
             playerIconLine(p, {{20, 15}, {15, 15}, {15, 20}});
             playerIconLine(p, {{9, 20}, {9, 15}, {4, 15}});
         }},
        {QStringLiteral("arrow-back"),
         [](QPainter& p) {
             p.drawLine(QPointF(20, 12), QPointF(4.5, 12));
             playerIconLine(p, {{11, 5}, {4, 12}, {11, 19}});
         }},
        {QStringLiteral("star"), [](QPainter& p) { playerIconStar(p, false); }},
        {QStringLiteral("star-filled"), [](QPainter& p) { playerIconStar(p, true); }},
        {QStringLiteral("check-mark"),
         [](QPainter& p) {
             playerIconLine(p, {{5, 12.5}, {9.5, 17}, {19, 7.5}});
         }},
    };
    return table;
}
