/*
 * Paints a top view of the mouse from gradients and paths and returns the points where callouts
 * attach. DrawMouse fits a 100 x 180 model box into the caller's bounds, sets the painter's
 * transform and runs the helpers from back to front, so later parts cover earlier ones. The
 * helpers work in model units and leave their pen and brush behind, so each sets its own before
 * drawing. The dim flag travels through them into Shade, which turns colours grey. AnchorsFor
 * repeats the transform by hand once the painter is restored.
 */
#include "mouse.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>

#include "kit.h"

namespace vx7::artwork {

namespace {

// The mouse is modelled in a 100 x 180 box: front (the buttons) at the top.
constexpr double kModelWidth = 100;
constexpr double kModelHeight = 180;

// Runs clockwise from the front centre. The left half mirrors the right about x = 50: (88, 40)
// pairs with (12, 40) and (93, 130) with (7, 130). When a point on one side moves, its partner has
// to follow.
QPainterPath BodyPath()
{
    QPainterPath body;
    body.moveTo(50, 0);
    body.cubicTo(72, 0, 86, 12, 88, 40);
    body.cubicTo(90, 70, 95, 100, 93, 130);
    body.cubicTo(91, 164, 73, 180, 50, 180);
    body.cubicTo(27, 180, 9, 164, 7, 130);
    body.cubicTo(5, 100, 10, 70, 12, 40);
    body.cubicTo(14, 12, 28, 0, 50, 0);
    body.closeSubpath();
    return body;
}

// A rough cutter, not the button's final shape: it overshoots the model box (x = -5 or 105, y =
// -5) because DrawMainButtons intersects it with the body, which supplies the outer edge. The
// inner edges at 49 and 51 leave a slit 2 units wide between the buttons.
QPainterPath ButtonArea(bool left)
{
    QPainterPath area;
    const double inner = left ? 49 : 51;
    const double outer = left ? -5 : 105;
    area.moveTo(inner, -5);
    area.lineTo(outer, -5);
    area.lineTo(outer, 76);
    // The buttons end in a gentle curve that dips toward the middle.
    area.cubicTo(left ? 20 : 80, 70, left ? 38 : 62, 66, inner, 66);
    area.closeSubpath();
    return area;
}

// Dimming averages the channels, then squeezes the grey into 12 to 165 with integer maths: 130
// becomes 90, while 14 becomes 20, so very dark parts get slightly lighter. The dimmed result is
// opaque whatever the alpha of base, so translucent colours must not go through here.
QColor Shade(const QColor& base, bool dim)
{
    if (!dim) return base;
    const int grey = (base.red() + base.green() + base.blue()) / 3;
    return QColor(grey * 6 / 10 + 12, grey * 6 / 10 + 12, grey * 6 / 10 + 12);
}

// Shadow on the desk, scaled so the soft edge ends just outside the body.
void DrawDeskShadow(QPainter& p)
{
    // The stretch turns the circle of radius 56 into an ellipse 98 units high on either side of y
    // = 100. It reaches y = 198, a little past the model box, so the shadow can spill below the
    // caller's bounds.
    p.save();
    p.translate(55, 100);
    p.scale(1.0, 1.75);
    QRadialGradient shadow(QPointF(0, 0), 56);
    shadow.setColorAt(0, QColor(0, 0, 0, 120));
    shadow.setColorAt(0.75, QColor(0, 0, 0, 70));
    shadow.setColorAt(1, QColor(0, 0, 0, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(shadow);
    p.drawEllipse(QPointF(0, 0), 56, 56);
    p.restore();
}

// Palm and sides, with darker rubber grips along both flanks.
void DrawShell(QPainter& p, const QPainterPath& body, bool dim)
{
    QRadialGradient shell(QPointF(42, 108), 95);
    shell.setColorAt(0, Shade(QColor(66, 66, 66), dim));
    shell.setColorAt(0.6, Shade(QColor(40, 40, 40), dim));
    shell.setColorAt(1, Shade(QColor(22, 22, 22), dim));
    p.setPen(Qt::NoPen);
    p.setBrush(shell);
    p.drawPath(body);

    for (bool left : {true, false}) {
        QPainterPath grip;
        const double edgeX = left ? 0 : 100;
        const double innerX = left ? 20 : 80;
        grip.moveTo(edgeX, 70);
        // With both control points at innerX the curve gets three quarters of the way there: the
        // left grip bulges to x = 15, not 20.
        grip.cubicTo(innerX, 80, innerX, 140, edgeX, 160);
        grip.closeSubpath();
        QLinearGradient fade(QPointF(edgeX, 0), QPointF(innerX, 0));
        fade.setColorAt(0, Shade(QColor(14, 14, 14), dim));
        // Left out of Shade, which would make this stop opaque and give the grip a hard inner
        // edge.
        fade.setColorAt(1, QColor(14, 14, 14, 0));
        p.setBrush(fade);
        // The grip starts at the box edge, outside the body, so it is cut to the outline here.
        p.drawPath(grip.intersected(body));
    }
}

void DrawMainButtons(QPainter& p, const QPainterPath& body, bool dim)
{
    for (bool left : {true, false}) {
        const QPainterPath button = body.intersected(ButtonArea(left));
        QLinearGradient fill(QPointF(0, 0), QPointF(0, 70));
        fill.setColorAt(0, Shade(QColor(74, 74, 74), dim));
        fill.setColorAt(1, Shade(QColor(44, 44, 44), dim));
        p.setBrush(fill);
        p.setPen(QPen(Shade(QColor(14, 14, 14), dim), 1.2));
        p.drawPath(button);
        // Sheen on the front of each button.
        QPainterPath sheen;
        sheen.moveTo(left ? 22 : 78, 8);
        sheen.cubicTo(left ? 30 : 70, 4, left ? 42 : 58, 4, left ? 45 : 55, 6);
        p.setPen(QPen(QColor(255, 255, 255, dim ? 25 : 60), 1.5, Qt::SolidLine, Qt::RoundCap));
        // The sheen is an open curve; with the button's brush still set, the area under it would
        // be filled too.
        p.setBrush(Qt::NoBrush);
        p.drawPath(sheen);
    }
}

// Wheel in its slot, with ridges across the tread.
void DrawWheel(QPainter& p, bool dim)
{
    p.setPen(Qt::NoPen);
    p.setBrush(Shade(QColor(10, 10, 10), dim));
    p.drawRoundedRect(QRectF(43, 10, 14, 32), 6, 6);
    QLinearGradient wheel(QPointF(45, 0), QPointF(55, 0));
    wheel.setColorAt(0, Shade(QColor(40, 40, 40), dim));
    wheel.setColorAt(0.5, Shade(QColor(92, 92, 92), dim));
    wheel.setColorAt(1, Shade(QColor(40, 40, 40), dim));
    p.setBrush(wheel);
    p.drawRoundedRect(QRectF(45, 13, 10, 26), 4.5, 4.5);
    p.setPen(QPen(Shade(QColor(24, 24, 24), dim), 0.8));
    // Gives nine ridges, from y = 16 to 36.8, which stay inside the wheel's 13 to 39.
    for (double ridgeY = 16; ridgeY < 38; ridgeY += 2.6) {
        p.drawLine(QPointF(45.8, ridgeY), QPointF(54.2, ridgeY));
    }
}

// CPI button behind the wheel; lit, it glows in the accent colour.
void DrawCpiButton(QPainter& p, bool highlight, bool dim)
{
    // Dim wins over highlight, so a muted mouse never shows a lit button.
    const bool glowing = highlight && !dim;
    const QColor fill = glowing ? colour::kAccent : Shade(QColor(58, 58, 58), dim);
    p.setPen(QPen(Shade(QColor(16, 16, 16), dim), 0.8));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(45.5, 46, 9, 11), 3, 3);
    if (!glowing) return;
    QRadialGradient glow(QPointF(50, 51.5), 14);
    glow.setColorAt(0, QColor(253, 196, 21, 120));
    glow.setColorAt(1, QColor(253, 196, 21, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(QPointF(50, 51.5), 14, 14);
}

// Forward and backward buttons on the thumb side.
void DrawSideButtons(QPainter& p, bool dim)
{
    // Each button is 21 high, so the centres lie at 89.5 and 112.5, the heights AnchorsFor uses
    // for forward and backward. Change them together.
    for (double top : {79.0, 102.0}) {
        QLinearGradient fill(QPointF(2, 0), QPointF(11, 0));
        fill.setColorAt(0, Shade(QColor(96, 96, 96), dim));
        fill.setColorAt(1, Shade(QColor(52, 52, 52), dim));
        p.setBrush(fill);
        p.setPen(QPen(Shade(QColor(12, 12, 12), dim), 0.9));
        p.drawRoundedRect(QRectF(2.5, top, 8, 21), 3.5, 3.5);
    }
}

// Outline with a light edge toward the top left.
void DrawRim(QPainter& p, const QPainterPath& body, bool dim)
{
    QLinearGradient rim(QPointF(0, 0), QPointF(100, 180));
    rim.setColorAt(0, Shade(QColor(130, 130, 130), dim));
    rim.setColorAt(1, Shade(QColor(40, 40, 40), dim));
    p.setPen(QPen(QBrush(rim), 1.1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(body);
}

// Rear light strip: a soft halo in widening strokes under a bright line.
void DrawLightStrip(QPainter& p)
{
    QPainterPath strip;
    strip.moveTo(24, 163);
    strip.cubicTo(36, 172, 64, 172, 76, 163);
    p.setBrush(Qt::NoBrush);
    // The widest, faintest stroke goes first: alpha 25 at width 4.8, then 50 at 3.4, then 75 at
    // 2.0. They overlap, so the halo grows brighter toward the middle.
    for (int i = 3; i >= 1; --i) {
        p.setPen(QPen(QColor(253, 196, 21, 50 * (4 - i) / 2), 1.4 * i + 0.6, Qt::SolidLine,
                      Qt::RoundCap));
        p.drawPath(strip);
    }
    p.setPen(QPen(colour::kAccentHover, 1.2, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(strip);
}

void DrawLogo(QPainter& p, bool dim)
{
    QFont logo = Font(13, QFont::Black);
    logo.setItalic(true);
    logo.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    p.setFont(logo);
    p.setPen(dim ? Shade(QColor(120, 120, 120), true) : colour::kAccent);
    p.drawText(QRectF(20, 118, 60, 20), Qt::AlignCenter, QStringLiteral("VX7"));
}

// Where the callouts point, from model coordinates to the painter's.
MouseAnchors AnchorsFor(const QPointF& origin, double scale)
{
    // Must match the translate and scale in DrawMouse, or the callouts drift off the picture. With
    // origin (10, 20) and scale 2, the wheel's centre (50, 26) lands on (110, 72).
    auto toPainter = [&](double modelX, double modelY) {
        return QPointF(origin.x() + modelX * scale, origin.y() + modelY * scale);
    };
    MouseAnchors anchors;
    anchors.left = toPainter(27, 36);
    anchors.right = toPainter(73, 36);
    anchors.wheel = toPainter(50, 26);
    anchors.forward = toPainter(5, 89.5);
    anchors.backward = toPainter(5, 112.5);
    anchors.cpi = toPainter(50, 51.5);
    anchors.body = QRectF(toPainter(0, 0), toPainter(kModelWidth, kModelHeight));
    return anchors;
}

}  // namespace

MouseAnchors DrawMouse(QPainter& p, const QRectF& bounds, const MouseStyle& style)
{
    // The tighter side decides: 132 x 226 gives min(1.32, 1.256), so the height is filled and the
    // spare width is split evenly by origin.
    const double scale = std::min(bounds.width() / kModelWidth, bounds.height() / kModelHeight);
    const QPointF origin(bounds.center().x() - kModelWidth * scale / 2,
                         bounds.center().y() - kModelHeight * scale / 2);

    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Translate has to come before scale; the other way round, the origin itself would be scaled.
    p.translate(origin);
    p.scale(scale, scale);

    const QPainterPath body = BodyPath();
    const bool dim = style.dim;
    if (!dim) DrawDeskShadow(p);
    DrawShell(p, body, dim);
    DrawMainButtons(p, body, dim);
    DrawWheel(p, dim);
    DrawCpiButton(p, style.highlightCpi, dim);
    DrawSideButtons(p, dim);
    DrawRim(p, body, dim);
    if (style.lit && !dim) DrawLightStrip(p);
    DrawLogo(p, dim);
    // Gives the caller back its transform, render hints, pen, brush and font, all of which may
    // have changed above.
    p.restore();

    return AnchorsFor(origin, scale);
}

}  // namespace vx7::artwork
