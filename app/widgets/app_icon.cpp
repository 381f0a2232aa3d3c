/*
 * Draws named line icons in one colour at whatever size the item has. Each icon is a function that
 * paints on a grid of 24 by 24 units, kept in a table by name; paint() finds the function, maps
 * the grid onto the item and sets the pen before calling it. Glyphs rely on that state: a round
 * pen 2 units wide and no brush, which the filling helpers put back when they finish. A hidden
 * item skips its painting and makes up for it when it is shown.
 */
#include "app/widgets/app_icon.h"

#include "app/widgets/player_glyphs.h"

#include <QPainter>
#include <QPolygonF>

#include <QPainterPath>
#include <cmath>

#include <functional>
#include <map>

namespace {

using Glyph = std::function<void(QPainter&)>;

// Fills a disc of radius 1.3, a little wider than the 2-unit line so that it reads as a point. The
// pen is switched off meanwhile, since its outline would add another unit all round; pen and brush
// are then restored for the strokes that follow.
void dot(QPainter& p, qreal x, qreal y)
{
    QPen pen = p.pen();
    p.setBrush(pen.color());
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(x, y), 1.3, 1.3);
    p.setBrush(Qt::NoBrush);
    p.setPen(pen);
}

// The shape stays open unless the caller repeats the first point at the end, as the warning
// triangle and the folder do.
void polyline(QPainter& p, std::initializer_list<QPointF> points)
{
    p.drawPath(glyphPolyline(points));
}

// Fills with the pen's colour and also strokes the edge, so the shape grows by one unit on each
// side and gets round corners. The brush is cleared afterwards, or later shapes of the same glyph
// would be filled too.
void appIconFilled(QPainter& p, const QPolygonF& polygon)
{
    p.setBrush(p.pen().color());
    p.drawPolygon(polygon);
    p.setBrush(Qt::NoBrush);
}

// A calendar's page with its rings; the day marks are each glyph's own.
void appIconCalendarPage(QPainter& p)
{
    p.drawRoundedRect(QRectF(3.5, 5, 17, 15.5), 2, 2);
    // This line ends the page's header. The free area below it runs from y 9.5 to 20.5, and that
    // is where callers put their marks.
    p.drawLine(QPointF(3.5, 9.5), QPointF(20.5, 9.5));
    p.drawLine(QPointF(8, 3), QPointF(8, 6.5));
    p.drawLine(QPointF(16, 3), QPointF(16, 6.5));
}

// A five-pointed star on the 24-unit grid.
QPolygonF appIconStar()
{
    QPolygonF star;
    for (int i = 0; i < 10; ++i) {
        // Even steps give the five tips and odd steps the notches between them.
        const qreal radius = i % 2 == 0 ? 9.5 : 4.2;
        // Starts straight up and turns 36 degrees a step, clockwise because y grows downwards: i =
        // 0 gives the tip at (12, 3.3), i = 5 the notch at (12, 17).
        const qreal angle = -M_PI / 2 + i * M_PI / 5;
        // The centre sits at 12.8 and not 12 because a star reaches less far down than up: its
        // tips span y from 3.3 to about 20.5, which is nearly centred in the grid.
        star << QPointF(12 + radius * std::cos(angle), 12.8 + radius * std::sin(angle));
    }
    return star;
}

// A bell with its clapper; the reminders' glyphs add their marks around it.
void appIconBell(QPainter& p)
{
    QPainterPath bell;
    bell.moveTo(5, 17.5);
    bell.lineTo(19, 17.5);
    bell.lineTo(17.5, 15);
    bell.lineTo(17.5, 10.5);
    // The dome. Its control points at y 4.5 are not reached: halfway along, the curve is at (10.5
    // + 3 * 4.5 + 3 * 4.5 + 10.5) / 8 = 6.
    bell.cubicTo(17.5, 4.5, 6.5, 4.5, 6.5, 10.5);
    bell.lineTo(6.5, 15);
    bell.closeSubpath();
    p.drawPath(bell);
    // QPainter takes angles in sixteenths of a degree, counted counter-clockwise from three
    // o'clock. From 180 over another 180 degrees is the lower half of the ellipse, so the clapper
    // hangs below the rim.
    p.drawArc(QRectF(10, 18, 4, 3.5), 180 * 16, 180 * 16);
    p.drawLine(QPointF(12, 3), QPointF(12, 4.5));
}

// The table is a local static, built on the first call and constant from then on. C++ makes that
// first call thread-safe, which matters because the scene graph may call paint() on its render
// thread while names() runs on another. The map also keeps the names sorted.
const std::map<QString, Glyph>& glyphs()
{
    static const std::map<QString, Glyph> table = {
        {QStringLiteral("info"),
         [](QPainter& p) {
             p.drawEllipse(QPointF(12, 12), 9, 9);
             p.drawLine(QPointF(12, 11), QPointF(12, 16.5));
             dot(p, 12, 7.8);
         }},
        {QStringLiteral("qr-code"),
         [](QPainter& p) {
             // Three finder squares and a few modules.
             for (const QPointF corner : {QPointF(4, 4), QPointF(14, 4), QPointF(4, 14)}) {
                 p.drawRect(QRectF(corner, QSizeF(6, 6)));
                 // The square is 6 units wide, so 3 units in from its corner is the middle.
                 dot(p, corner.x() + 3, corner.y() + 3);
             }
             dot(p, 15, 15);
             dot(p, 19, 15);
             dot(p, 15, 19);
             dot(p, 19, 19);
         }},
        {QStringLiteral("phone-signal"),
         [](QPainter& p) {
             // A phone with waves beside it.
             p.drawRoundedRect(QRectF(5.5, 3, 9, 18), 1.8, 1.8);
             p.drawLine(QPointF(8.5, 18), QPointF(11.5, 18));
             // Both waves run from -60 to +60 degrees, the right-hand side of their ellipses, so
             // they open towards the phone. Their outermost points are at x 18 and x 21.5.
             p.drawArc(QRectF(13, 8, 5, 8), -60 * 16, 120 * 16);
             p.drawArc(QRectF(13.5, 5, 8, 14), -60 * 16, 120 * 16);
         }},
        {QStringLiteral("error"),
         [](QPainter& p) {
             p.drawEllipse(QPointF(12, 12), 9, 9);
             p.drawLine(QPointF(12, 7), QPointF(12, 13));
             dot(p, 12, 16.5);
         }},
        {QStringLiteral("warning"),
         [](QPainter& p) {
             polyline(p, {{12, 3.5}, {21.5, 20}, {2.5, 20}, {12, 3.5}});
             p.drawLine(QPointF(12, 9.5), QPointF(12, 14));
             dot(p, 12, 17);
         }},
        {QStringLiteral("check"),
         [](QPainter& p) {
             p.drawEllipse(QPointF(12, 12), 9, 9);
             polyline(p, {{7.8, 12.3}, {10.6, 15.1}, {16.4, 9.3}});
         }},
        {QStringLiteral("add"),
         [](QPainter& p) {
             p.drawLine(QPointF(12, 5), QPointF(12, 19));
             p.drawLine(QPointF(5, 12), QPointF(19, 12));
         }},
        {QStringLiteral("edit"),
         [](QPainter& p) {
             polyline(p, {{4.5, 19.5}, {5.2, 15.6}, {15.6, 5.2}, {18.8, 8.4}, {8.4, 18.8}, {4.5, 19.5}});
             p.drawLine(QPointF(13.4, 7.4), QPointF(16.6, 10.6));
         }},
        {QStringLiteral("playlist-add"),
         [](QPainter& p) {
             p.drawLine(QPointF(3.5, 6.5), QPointF(15, 6.5));
             p.drawLine(QPointF(3.5, 11.5), QPointF(15, 11.5));
             // Shorter than the two lines above to leave room for the plus, whose left arm starts
             // at x 13.5.
             p.drawLine(QPointF(3.5, 16.5), QPointF(10.5, 16.5));
             p.drawLine(QPointF(17.5, 12.5), QPointF(17.5, 20.5));
             p.drawLine(QPointF(13.5, 16.5), QPointF(21.5, 16.5));
         }},
        {QStringLiteral("play-circle"),
         [](QPainter& p) {
             p.drawEllipse(QPointF(12, 12), 9, 9);
             appIconFilled(p, QPolygonF({QPointF(10, 8.3), QPointF(16, 12), QPointF(10, 15.7)}));
         }},
        {QStringLiteral("delete"),
         [](QPainter& p) {
             p.drawLine(QPointF(4, 6.5), QPointF(20, 6.5));
             polyline(p, {{9, 6.5}, {9, 4}, {15, 4}, {15, 6.5}});
             polyline(p, {{6, 6.5}, {7, 20}, {17, 20}, {18, 6.5}});
             p.drawLine(QPointF(10, 10.5), QPointF(10, 16));
             p.drawLine(QPointF(14, 10.5), QPointF(14, 16));
         }},
        {QStringLiteral("lock"),
         [](QPainter& p) {
             p.drawRoundedRect(QRectF(5, 10.5, 14, 10), 2, 2);
             polyline(p, {{8, 10.5}, {8, 7.5}});
             polyline(p, {{16, 10.5}, {16, 7.5}});
             // The upper half of a circle centred on (12, 7.5) with radius 4, so its ends meet the
             // tops of the two legs at x 8 and x 16. Moving the legs means moving this rectangle
             // too.
             p.drawArc(QRectF(8, 3.5, 8, 8), 0, 180 * 16);
             dot(p, 12, 15.5);
         }},
        {QStringLiteral("download"),
         [](QPainter& p) {
             p.drawLine(QPointF(12, 4), QPointF(12, 15));
             polyline(p, {{7, 10}, {12, 15}, {17, 10}});
             p.drawLine(QPointF(5, 19.5), QPointF(19, 19.5));
         }},
        {QStringLiteral("folder"),
         [](QPainter& p) {
             polyline(p, {{3.5, 18.5}, {3.5, 6}, {9.5, 6}, {11.5, 8.5}, {20.5, 8.5}, {20.5, 18.5}, {3.5, 18.5}});
         }},
        {QStringLiteral("stop"), [](QPainter& p) { p.drawRoundedRect(QRectF(6.5, 6.5, 11, 11), 1.5, 1.5); }},
        {QStringLiteral("speed"),
         [](QPainter& p) {
             // Starts at -30 degrees and sweeps 240, leaving a gap of 120 degrees at the bottom.
             // The rectangle's centre is (12, 14), where the needle and its hub below are placed.
             p.drawArc(QRectF(3, 5, 18, 18), -30 * 16, 240 * 16);
             p.drawLine(QPointF(12, 14), QPointF(16.5, 9));
             dot(p, 12, 14);
         }},
        {QStringLiteral("link"),
         [](QPainter& p) {
             // The corner radius is half the height of 7, which makes each link a pill. The two
             // overlap between x 11.5 and 12.5, so they look joined.
             p.drawRoundedRect(QRectF(2.5, 8.5, 10, 7), 3.5, 3.5);
             p.drawRoundedRect(QRectF(11.5, 8.5, 10, 7), 3.5, 3.5);
         }},
        {QStringLiteral("server"),
         [](QPainter& p) {
             p.drawRoundedRect(QRectF(3.5, 4, 17, 7), 1.5, 1.5);
             p.drawRoundedRect(QRectF(3.5, 13, 17, 7), 1.5, 1.5);
             dot(p, 7, 7.5);
             dot(p, 7, 16.5);
         }},
        {QStringLiteral("playlist-check"),
         [](QPainter& p) {
             p.drawLine(QPointF(3.5, 6), QPointF(16, 6));
             p.drawLine(QPointF(3.5, 11), QPointF(16, 11));
             p.drawLine(QPointF(3.5, 16), QPointF(10, 16));
             polyline(p, {{13, 16.5}, {15.5, 19}, {20.5, 13.5}});
         }},
        {QStringLiteral("timeline"),
         [](QPainter& p) {
             p.drawRoundedRect(QRectF(3, 4.5, 18, 15), 2, 2);
             p.drawLine(QPointF(3, 9), QPointF(21, 9));
             p.drawLine(QPointF(6.5, 13), QPointF(13, 13));
             p.drawLine(QPointF(10, 16.5), QPointF(17.5, 16.5));
         }},
        {QStringLiteral("sparkle"),
         [](QPainter& p) {
             QPainterPath star;
             star.moveTo(10, 3);
             // Each of the four curves has its control point close to the middle of the star,
             // which pulls the sides inwards and leaves four thin points.
             star.quadTo(10, 11, 17, 11.5);
             star.quadTo(10, 12, 10, 20);
             star.quadTo(10, 12, 3, 11.5);
             star.quadTo(10, 11, 10, 3);
             p.drawPath(star);
             p.drawLine(QPointF(18.5, 3), QPointF(18.5, 7.5));
             p.drawLine(QPointF(16.25, 5.25), QPointF(20.75, 5.25));
         }},
        {QStringLiteral("memory"),
         [](QPainter& p) {
             p.drawRoundedRect(QRectF(6, 6, 12, 12), 1.5, 1.5);
             p.drawRect(QRectF(9.5, 9.5, 5, 5));
             // One loop value places a pin on all four sides: with at = 9 there is one at x 9
             // above and below the chip and one at y 9 to its left and right.
             for (const qreal at : {9.0, 12.0, 15.0}) {
                 p.drawLine(QPointF(at, 2.5), QPointF(at, 6));
                 p.drawLine(QPointF(at, 18), QPointF(at, 21.5));
                 p.drawLine(QPointF(2.5, at), QPointF(6, at));
                 p.drawLine(QPointF(18, at), QPointF(21.5, at));
             }
         }},
        {QStringLiteral("language"),
         [](QPainter& p) {
             p.drawEllipse(QPointF(12, 12), 9, 9);
             p.drawEllipse(QRectF(8, 3, 8, 18));
             p.drawLine(QPointF(3, 12), QPointF(21, 12));
         }},
        {QStringLiteral("settings"),
         [](QPainter& p) {
             p.drawEllipse(QPointF(12, 12), 3, 3);
             for (int i = 0; i < 8; ++i) {
                 // Saved and restored for each tooth, since translate and rotate add to the
                 // current transform. The painter must also be back on the plain grid for the ring
                 // drawn after the loop.
                 p.save();
                 p.translate(12, 12);
                 p.rotate(45.0 * i);
                 // A tooth pointing up from the ring of radius 6; the rotation carries it round.
                 // For i = 2 it is turned 90 degrees clockwise and runs from (18, 12) to (21.5,
                 // 12).
                 p.drawLine(QPointF(0, -6), QPointF(0, -9.5));
                 p.restore();
             }
             p.drawEllipse(QPointF(12, 12), 6, 6);
         }},
        {QStringLiteral("visibility"),
         [](QPainter& p) {
             QPainterPath eye;
             eye.moveTo(2.5, 12);
             // A quadratic curve passes halfway to its control point, so this lid peaks at y 7.25
             // and the lower one at 16.75. That leaves space around the iris of radius 3.
             eye.quadTo(12, 2.5, 21.5, 12);
             eye.quadTo(12, 21.5, 2.5, 12);
             p.drawPath(eye);
             p.drawEllipse(QPointF(12, 12), 3, 3);
         }},
        {QStringLiteral("visibility-off"),
         [](QPainter& p) {
             QPainterPath eye;
             eye.moveTo(2.5, 12);
             eye.quadTo(12, 2.5, 21.5, 12);
             eye.quadTo(12, 21.5, 2.5, 12);
             p.drawPath(eye);
             p.drawEllipse(QPointF(12, 12), 3, 3);
             p.drawLine(QPointF(4, 4), QPointF(20, 20));
         }},
        {QStringLiteral("close"),
         [](QPainter& p) {
             p.drawLine(QPointF(6, 6), QPointF(18, 18));
             p.drawLine(QPointF(18, 6), QPointF(6, 18));
         }},
        {QStringLiteral("check-mark"),
         [](QPainter& p) {
             polyline(p, {{5, 12.5}, {9.5, 17}, {19, 7.5}});
         }},
        {QStringLiteral("star"), [](QPainter& p) { p.drawPolygon(appIconStar()); }},
        {QStringLiteral("star-filled"), [](QPainter& p) { appIconFilled(p, appIconStar()); }},
        {QStringLiteral("movie"),
         [](QPainter& p) {
             p.drawRoundedRect(QRectF(3, 5, 18, 14), 2, 2);
             p.drawLine(QPointF(3, 9), QPointF(21, 9));
             p.drawLine(QPointF(8, 5), QPointF(6.5, 9));
             p.drawLine(QPointF(13, 5), QPointF(11.5, 9));
             p.drawLine(QPointF(18, 5), QPointF(16.5, 9));
         }},
        {QStringLiteral("video-collection"),
         [](QPainter& p) {
             p.drawRoundedRect(QRectF(7, 3, 14, 14), 2, 2);
             polyline(p, {{3.5, 7}, {3.5, 20.5}, {17, 20.5}});
             appIconFilled(p, QPolygonF({QPointF(12, 7), QPointF(12, 13), QPointF(16.5, 10)}));
         }},
        {QStringLiteral("tv"),
         [](QPainter& p) {
             p.drawRoundedRect(QRectF(3, 5, 18, 12), 2, 2);
             p.drawLine(QPointF(8, 20.5), QPointF(16, 20.5));
         }},
        {QStringLiteral("search"),
         [](QPainter& p) {
             p.drawEllipse(QPointF(10, 10), 6, 6);
             // The circle's edge at 45 degrees is at about 14.24 on both axes, so the handle
             // starts right at the rim.
             p.drawLine(QPointF(14.5, 14.5), QPointF(20, 20));
         }},
        {QStringLiteral("list"),
         [](QPainter& p) {
             for (const qreal y : {6.5, 12.0, 17.5}) {
                 dot(p, 5, y);
                 p.drawLine(QPointF(9, y), QPointF(20, y));
             }
         }},
        {QStringLiteral("grid"),
         [](QPainter& p) {
             // Tiles cover 4 to 10.5 and 13.5 to 20 on each axis, with equal margins. The gap of 3
             // units shrinks to 1 once the pen has taken a unit from either side.
             for (const qreal x : {4.0, 13.5})
                 for (const qreal y : {4.0, 13.5})
                     p.drawRoundedRect(QRectF(x, y, 6.5, 6.5), 1.5, 1.5);
         }},
        {QStringLiteral("sort"),
         [](QPainter& p) {
             p.drawLine(QPointF(4, 7), QPointF(20, 7));
             p.drawLine(QPointF(4, 12), QPointF(15, 12));
             p.drawLine(QPointF(4, 17), QPointF(10, 17));
         }},
        {QStringLiteral("calendar"),
         [](QPainter& p) {
             appIconCalendarPage(p);
             for (const qreal x : {8.0, 12.0, 16.0})
                 dot(p, x, 14.5);
         }},
        {QStringLiteral("calendar-busy"),
         [](QPainter& p) {
             appIconCalendarPage(p);
             // The cross is centred on (12, 15), the middle of the area below the page's header.
             p.drawLine(QPointF(9.5, 12.5), QPointF(14.5, 17.5));
             p.drawLine(QPointF(14.5, 12.5), QPointF(9.5, 17.5));
         }},
        {QStringLiteral("chevron-left"),
         [](QPainter& p) {
             polyline(p, {{15, 5.5}, {8.5, 12}, {15, 18.5}});
         }},
        {QStringLiteral("chevron-right"),
         [](QPainter& p) {
             // The left chevron mirrored about x 12: 15 becomes 9 and 8.5 becomes 15.5. Change the
             // two together.
             polyline(p, {{9, 5.5}, {15.5, 12}, {9, 18.5}});
         }},
        {QStringLiteral("arrow-drop-down"),
         [](QPainter& p) {
             appIconFilled(p, QPolygonF({QPointF(7.5, 10), QPointF(16.5, 10), QPointF(12, 14.5)}));
         }},
        {QStringLiteral("bell"), appIconBell},
        {QStringLiteral("cloud-off"),
         [](QPainter& p) {
             QPainterPath cloud;
             cloud.moveTo(7, 18.5);
             cloud.cubicTo(2.5, 18.5, 2.5, 11.5, 7, 11.5);
             cloud.cubicTo(7.5, 5.5, 16, 5, 17.5, 10.5);
             cloud.cubicTo(22, 10.5, 22.5, 18.5, 17, 18.5);
             cloud.closeSubpath();
             p.drawPath(cloud);
             p.drawLine(QPointF(3.5, 3.5), QPointF(20.5, 20.5));
         }},
        {QStringLiteral("lock-open"),
         [](QPainter& p) {
             p.drawRoundedRect(QRectF(5, 10.5, 14, 10), 2, 2);
             polyline(p, {{8, 10.5}, {8, 7.5}});
             // Unlike the closed lock, the arc starts at 30 degrees and there is no right leg. It
             // still ends at 180 degrees on top of the left leg, so the shackle hangs open on the
             // right.
             p.drawArc(QRectF(8, 3.5, 8, 8), 30 * 16, 150 * 16);
             dot(p, 12, 15.5);
         }},
        {QStringLiteral("history"),
         [](QPainter& p) {
             p.drawArc(QRectF(4, 4, 16, 16), -60 * 16, 290 * 16);
             polyline(p, {{3, 9}, {4.6, 12.2}, {7.6, 10.4}});
             polyline(p, {{12, 8}, {12, 12.5}, {15, 14.5}});
         }},
        {QStringLiteral("menu"),
         [](QPainter& p) {
             p.drawLine(QPointF(4, 6.5), QPointF(20, 6.5));
             p.drawLine(QPointF(4, 12), QPointF(20, 12));
             p.drawLine(QPointF(4, 17.5), QPointF(20, 17.5));
         }},
        {QStringLiteral("refresh"),
         [](QPainter& p) {
             // The arc starts at 60 degrees, near (15.75, 5.5) on the upright of the arrowhead
             // drawn next, and sweeps 280, leaving a gap of 80 degrees.
             p.drawArc(QRectF(4.5, 4.5, 15, 15), 60 * 16, 280 * 16);
             polyline(p, {{15.8, 3.5}, {15.8, 7.3}, {19.6, 7.3}});
         }},
        {QStringLiteral("wifi-off"),
         [](QPainter& p) {
             // The three rectangles share the centre (12, 15), with radii 10, 6.5 and 3. Each arc
             // covers the quarter from 45 to 135 degrees, so the waves are evenly spaced, 3.5
             // units apart.
             p.drawArc(QRectF(2, 5, 20, 20), 45 * 16, 90 * 16);
             p.drawArc(QRectF(5.5, 8.5, 13, 13), 45 * 16, 90 * 16);
             p.drawArc(QRectF(9, 12, 6, 6), 45 * 16, 90 * 16);
             dot(p, 12, 19);
             p.drawLine(QPointF(3.5, 3.5), QPointF(20.5, 20.5));
         }},
        {QStringLiteral("bell-off"),
         [](QPainter& p) {
             appIconBell(p);
             p.drawLine(QPointF(3.5, 3.5), QPointF(20.5, 20.5));
         }},
        {QStringLiteral("bell-ringing"),
         [](QPainter& p) {
             appIconBell(p);
             // The left sides of one ellipse here and the right sides of its mirror image below,
             // reaching x 1.5 and x 22.5, equally far from the bell's axis at x 12.
             p.drawArc(QRectF(1.5, 5, 6, 10), 120 * 16, 120 * 16);
             p.drawArc(QRectF(16.5, 5, 6, 10), -60 * 16, 120 * 16);
         }},
    };
    return table;
}

} // namespace

AppIcon::AppIcon(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setImplicitSize(24, 24);
}

QStringList AppIcon::names()
{
    QStringList list;
    for (const auto& [name, glyph] : glyphs())
        list.append(name);
    for (const auto& [name, glyph] : playerGlyphs())
        if (!glyphs().contains(name)) list.append(name);
    return list;
}

void AppIcon::setName(const QString& name)
{
    if (m_name == name) return;
    m_name = name;
    // Only asks for a repaint; the drawing happens later in updatePaintNode(), so several changes
    // in a row cost one painting.
    update();
    emit nameChanged();
}

void AppIcon::setColor(const QColor& color)
{
    if (m_color == color) return;
    m_color = color;
    update();
    emit colorChanged();
}

QSGNode* AppIcon::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData* data)
{
    // Screens keep many icons hidden until needed (a reminder bell per guide block): painting
    // those would fill and upload a texture each for nothing.
    if (!isVisible()) {
        // Returning the old node uses up the pending update without painting, so the flag records
        // that one is still owed. Qt Quick blocks the GUI thread while it calls this method, so
        // sharing the flag with itemChange() needs no lock.
        m_paintDeferred = true;
        return oldNode;
    }
    m_paintDeferred = false;
    return QQuickPaintedItem::updatePaintNode(oldNode, data);
}

void AppIcon::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickPaintedItem::itemChange(change, value);
    // Requests the painting that was skipped while the item was hidden. Without this the icon
    // would appear blank or with its former name and colour. An item whose picture is current is
    // not painted again.
    if (change == ItemVisibleHasChanged && value.boolValue && m_paintDeferred) update();
}

void AppIcon::paint(QPainter* painter)
{
    auto glyph = glyphs().find(m_name);
    if (glyph == glyphs().end()) {
        // The player's glyphs are the fallback, reached only when the first table lacks the name.
        // A name in neither table draws nothing.
        glyph = playerGlyphs().find(m_name);
        if (glyph == playerGlyphs().end()) return;
    }
    const qreal side = std::min(width(), height());
    // An item without area has nothing to show, and a scale of zero would leave a transform that
    // cannot be inverted.
    if (side <= 0) return;
    painter->setRenderHint(QPainter::Antialiasing);
    // The largest centred square is used, so icons are never stretched. The shift comes before the
    // scale because it is in item units: at 48 by 30 the side is 30, the shift is (9, 0) and the
    // scale 1.25.
    painter->translate((width() - side) / 2, (height() - side) / 2);
    painter->scale(side / 24, side / 24);
    // The width is in grid units and grows with the icon: 2 units at a scale of 1.25 are 2.5 item
    // units.
    painter->setPen(QPen(m_color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter->setBrush(Qt::NoBrush);
    glyph->second(*painter);
}
