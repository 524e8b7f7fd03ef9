/*
 * Holds the drawing helpers for text, surfaces, buttons, fields and icons, which paint straight
 * onto the caller's QPainter and keep no state of their own. Helpers that change the pen, brush or
 * font save the painter first and restore it at the end, so calls can be nested and mixed with the
 * caller's own drawing. The controls follow one pattern: choose colours from the state, shrink the
 * box to a body, paint it, then add a label or glyph. The icons place their points as fractions of
 * their box through At and take their line width from IconPen.
 */
#include "kit.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>

namespace vx7::artwork {

// The size is in pixels, not points, so text does not depend on the device's resolution. It is cut
// to a whole number: 14.95 becomes 14.
QFont Font(double pixelSize, QFont::Weight weight, double letterSpacing)
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(static_cast<int>(pixelSize));
    font.setWeight(weight);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferAntialias);
    // The spacing is an absolute number of pixels added between letters; zero leaves the font's
    // own spacing.
    if (letterSpacing != 0) font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return font;
}

QRectF ToRectF(const layout::Rect& rect)
{
    return QRectF(rect.left, rect.top, rect.Width(), rect.Height());
}

// Sets its own font and pen and puts the old ones back, so callers can go on drawing shapes with
// the pen they had.
void Text(QPainter& p, const QRectF& box, const QString& text, const QFont& font,
          const QColor& colour, int flags)
{
    p.save();
    p.setFont(font);
    p.setPen(colour);
    p.drawText(box, flags, text);
    p.restore();
}

// Measures with the given font, letter spacing included, so it has to be the font the text is
// drawn with.
double TextWidth(const QFont& font, const QString& text)
{
    return QFontMetricsF(font).horizontalAdvance(text);
}

// Needs no save and restore because fillRect takes its brush as an argument and leaves the
// painter's settings alone.
void Surface(QPainter& p, const QRectF& area)
{
    QLinearGradient shade(area.topLeft(), area.bottomLeft());
    shade.setColorAt(0, QColor(29, 29, 29));
    shade.setColorAt(1, QColor(23, 23, 23));
    p.fillRect(area, shade);
}

void Card(QPainter& p, const QRectF& box, double radius, const QColor& fill)
{
    p.save();
    QLinearGradient shade(box.topLeft(), box.bottomLeft());
    shade.setColorAt(0, fill.lighter(108));
    shade.setColorAt(1, fill);
    p.setBrush(shade);
    p.setPen(QPen(colour::kLine, 1));
    // The half-pixel inset centres the one-pixel outline on whole pixels, which keeps it sharp and
    // inside the box.
    p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    p.restore();
}

namespace {

QFont CaptionFont(double px)
{
    return Font(px, QFont::Bold, 1.2);
}

// A soft outer glow for lit controls, kept inside the box so cuts stay clean.
void Glow(QPainter& p, const QRectF& box, double radius, const QColor& c)
{
    p.save();
    p.setBrush(Qt::NoBrush);
    // Draws three rings from the inside out: inset 2.5 with alpha 28, 1.5 with 56 and 0.5 with 84.
    // The corner radius grows by one with each ring, so the corners stay parallel.
    for (int i = 3; i >= 1; --i) {
        QColor ring = c;
        ring.setAlpha(28 * (4 - i));
        p.setPen(QPen(ring, 1));
        const QRectF r = box.adjusted(i - 0.5, i - 0.5, -i + 0.5, -i + 0.5);
        p.drawRoundedRect(r, radius + 3 - i, radius + 3 - i);
    }
    p.restore();
}

}  // namespace

// Paints a filled button whose caption is centred on the body. The caller's box includes a margin
// of 3 on each side, so the visible button is smaller than the box.
void PrimaryButton(QPainter& p, const QRectF& box, const QString& caption, Paint state,
                   double fontPx)
{
    p.save();
    // Low buttons get smaller corners: a height of 20 gives 5, and from 24 up it stays at 6.
    const double radius = std::min(6.0, box.height() / 4);
    // The margin is where Glow draws on hover. It is kept in each state so that the button does
    // not change size between pictures.
    const QRectF body = box.adjusted(3, 3, -3, -3);
    // These two have no starting colour, so a new state needs a case of its own in the switch.
    QColor top;
    QColor bottom;
    QColor text = colour::kOnAccent;
    switch (state) {
        case Paint::Normal:
            top = colour::kAccent.lighter(106);
            bottom = colour::kAccent.darker(108);
            break;
        case Paint::Hover:
            top = colour::kAccentHover.lighter(104);
            bottom = colour::kAccentHover;
            Glow(p, box, radius, colour::kAccent);
            break;
        case Paint::Pressed:
            top = colour::kAccentPressed.darker(112);
            bottom = colour::kAccentPressed;
            break;
        case Paint::Disabled:
            top = QColor(58, 58, 58);
            bottom = QColor(50, 50, 50);
            text = colour::kTextMuted;
            break;
    }
    QLinearGradient fill(body.topLeft(), body.bottomLeft());
    fill.setColorAt(0, top);
    fill.setColorAt(1, bottom);
    p.setBrush(fill);
    p.setPen(state == Paint::Pressed ? QPen(QColor(150, 110, 0), 1) : Qt::NoPen);
    p.drawRoundedRect(body, radius, radius);
    // The highlight starts and ends one corner radius in, so it stays on the straight part of the
    // edge.
    if (state == Paint::Normal || state == Paint::Hover) {
        // A thin highlight along the top edge gives the button some depth.
        p.setPen(QPen(QColor(255, 255, 255, 90), 1));
        p.drawLine(QPointF(body.left() + radius, body.top() + 1.5),
                   QPointF(body.right() - radius, body.top() + 1.5));
    }
    // The caption moves down by one pixel when pressed, which makes the button look pushed in.
    const QRectF label = state == Paint::Pressed ? body.translated(0, 1) : body;
    Text(p, label, caption, CaptionFont(fontPx), text, Qt::AlignCenter);
    p.restore();
}

// The outlined partner of PrimaryButton, with the same corner rule and the same shift of the
// caption when pressed. The starting colours are the normal look.
void SecondaryButton(QPainter& p, const QRectF& box, const QString& caption, Paint state,
                     double fontPx)
{
    p.save();
    const double radius = std::min(6.0, box.height() / 4);
    // With the normal one-pixel outline the outer edge lies 3 inside the box, the same as the body
    // of PrimaryButton, so the two look equally large side by side.
    const QRectF body = box.adjusted(3.5, 3.5, -3.5, -3.5);
    QColor border = colour::kLineStrong;
    QColor fill = colour::kPanelRaised;
    QColor text = colour::kText;
    switch (state) {
        case Paint::Normal:
            break;
        case Paint::Hover:
            border = colour::kAccent;
            fill = QColor(54, 50, 36);
            text = colour::kAccentHover;
            break;
        case Paint::Pressed:
            border = colour::kAccentPressed;
            fill = colour::kAccentShade;
            text = colour::kAccent;
            break;
        case Paint::Disabled:
            border = colour::kLine;
            fill = colour::kPanel;
            text = colour::kTextOff;
            break;
    }
    p.setBrush(fill);
    p.setPen(QPen(border, state == Paint::Normal ? 1 : 1.6));
    p.drawRoundedRect(body, radius, radius);
    const QRectF label = state == Paint::Pressed ? body.translated(0, 1) : body;
    Text(p, label, caption, CaptionFont(fontPx), text, Qt::AlignCenter);
    p.restore();
}

// Draws a square centred in the box, 4 smaller than its shorter side, so a box of 20 by 24 gives a
// square of 16. Pressed has no look of its own and is drawn like normal.
void CheckBox(QPainter& p, const QRectF& box, bool checked, Paint state)
{
    p.save();
    const double side = std::min(box.width(), box.height()) - 4;
    const QRectF square(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
    const double radius = 4;
    if (checked) {
        p.setBrush(state == Paint::Disabled ? QColor(70, 70, 70) : colour::kAccent);
        p.setPen(QPen(state == Paint::Hover ? colour::kAccentHover : colour::kAccentPressed, 1));
        p.drawRoundedRect(square.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
        QPainterPath tick;
        tick.moveTo(square.left() + side * 0.24, square.top() + side * 0.52);
        tick.lineTo(square.left() + side * 0.43, square.top() + side * 0.70);
        tick.lineTo(square.left() + side * 0.77, square.top() + side * 0.32);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(colour::kOnAccent, side / 8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(tick);
    } else {
        QColor border = colour::kLineStrong.lighter(120);
        QColor fill = colour::kField;
        if (state == Paint::Hover) {
            border = colour::kAccent;
            fill = QColor(36, 32, 20);
        } else if (state == Paint::Disabled) {
            border = colour::kLine;
        }
        p.setBrush(fill);
        p.setPen(QPen(border, 1.4));
        // 0.7 is half the pen width, which keeps the outline within the square.
        p.drawRoundedRect(square.adjusted(0.7, 0.7, -0.7, -0.7), radius, radius);
    }
    p.restore();
}

// Draws an ON or OFF switch. Disabled wins over on for the colours, but the word still tells the
// setting, so a disabled pill that is on reads ON in the dimmed colour.
void Pill(QPainter& p, const QRectF& box, bool on, bool disabled)
{
    p.save();
    const QRectF body = box.adjusted(0.5, 1.5, -0.5, -1.5);
    // Half the height as the corner radius makes both ends round.
    const double r = body.height() / 2;
    if (on && !disabled) {
        p.setBrush(colour::kAccent);
        p.setPen(Qt::NoPen);
    } else {
        p.setBrush(colour::kField);
        p.setPen(QPen(disabled ? colour::kLine : colour::kLineStrong, 1));
    }
    p.drawRoundedRect(body, r, r);
    const QColor text = on && !disabled ? colour::kOnAccent
                        : disabled      ? colour::kTextOff
                                        : colour::kTextMuted;
    // The text follows the height but does not go below 8: a box of 20 gives a body of 17 and text
    // of 11, while a box of 12 would give 3 and is raised to 8.
    const double px = std::max(8.0, body.height() - 6);
    Text(p, body, on ? QStringLiteral("ON") : QStringLiteral("OFF"), Font(px, QFont::Bold), text,
         Qt::AlignCenter);
    p.restore();
}

// The fill runs from darker at the top to lighter at the bottom, the reverse of Card, which makes
// the field look sunken.
void Field(QPainter& p, const QRectF& box, double radius)
{
    p.save();
    QLinearGradient fill(box.topLeft(), box.bottomLeft());
    fill.setColorAt(0, QColor(11, 11, 11));
    fill.setColorAt(1, QColor(19, 19, 19));
    p.setBrush(fill);
    p.setPen(QPen(QColor(66, 66, 66), 1));
    p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    p.restore();
}

// Draws an empty drop-down field; no value text is painted. A locked field still takes its colours
// from the state but shows a padlock instead of the arrow.
void ComboField(QPainter& p, const QRectF& box, Paint state, bool locked)
{
    p.save();
    // These starting colours are the normal look. Disabled changes just the border and the glyph
    // and keeps the dark fill.
    QColor border{66, 66, 66};
    QColor glyph = colour::kTextMuted;
    QColor top{20, 20, 20};
    QColor bottom{14, 14, 14};
    switch (state) {
        case Paint::Normal:
            break;
        case Paint::Hover:
            border = colour::kAccent;
            glyph = colour::kAccent;
            top = QColor(30, 28, 22);
            bottom = QColor(22, 21, 17);
            break;
        case Paint::Pressed:
            border = colour::kAccentPressed;
            glyph = colour::kAccentHover;
            top = QColor(56, 45, 12);
            bottom = QColor(40, 33, 10);
            break;
        case Paint::Disabled:
            border = colour::kLine;
            glyph = colour::kTextOff;
            break;
    }
    const QRectF body = box.adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient fill(body.topLeft(), body.bottomLeft());
    fill.setColorAt(0, top);
    fill.setColorAt(1, bottom);
    p.setBrush(fill);
    p.setPen(QPen(border, state == Paint::Normal ? 1 : 1.4));
    p.drawRoundedRect(body, 5, 5);
    // Button well on the right.
    const double well = box.height();
    // The well is a square as wide as the field is high, so the glyph stays centred in it at any
    // height.
    const QRectF glyphBox(box.right() - well, box.top(), well, box.height());
    // Outside the normal state the separator is a darker shade of the border, so it changes along
    // with it.
    p.setPen(QPen(state == Paint::Normal ? QColor(44, 44, 44) : border.darker(140), 1));
    p.drawLine(QPointF(glyphBox.left() + 0.5, box.top() + 6),
               QPointF(glyphBox.left() + 0.5, box.bottom() - 6));
    const QPointF c = glyphBox.center();
    if (locked) {
        IconLock(p, QRectF(c.x() - 7, c.y() - 7, 14, 14), glyph);
    } else {
        const double w = 5;
        // The sign turns the arrow over. With 3 its ends are 2 above the centre and the tip 3
        // below, pointing down; with -3 it points up.
        const double h = state == Paint::Pressed ? -3 : 3;
        QPainterPath chevron;
        chevron.moveTo(c.x() - w, c.y() - h / 1.5);
        chevron.lineTo(c.x(), c.y() + h);
        chevron.lineTo(c.x() + w, c.y() - h / 1.5);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(glyph, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(chevron);
    }
    p.restore();
}

// Draws one half of an up and down pair. The starting colours are the normal look, and the other
// states replace both the fill and the glyph.
void StepArrow(QPainter& p, const QRectF& box, bool up, Paint state)
{
    p.save();
    QColor fill = QColor(46, 46, 46);
    QColor glyph = colour::kTextDim;
    if (state == Paint::Hover) {
        fill = QColor(70, 62, 34);
        glyph = colour::kAccentHover;
    } else if (state == Paint::Pressed) {
        fill = colour::kAccent;
        glyph = colour::kOnAccent;
    } else if (state == Paint::Disabled) {
        fill = QColor(34, 34, 34);
        glyph = colour::kTextOff;
    }
    // The side facing the partner arrow is inset by 0.5 and the outer side by 1, so two halves
    // stacked without a gap show one pixel between them.
    const QRectF body = box.adjusted(1, up ? 1 : 0.5, -1, up ? -0.5 : -1);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(body, 2, 2);
    const QPointF c = body.center();
    // The caps keep the triangle small in a large box: it reaches at most 3.92 to each side of the
    // centre, and 2.64 up and down.
    const double w = std::min(body.width(), 14.0) * 0.28;
    const double h = std::min(body.height(), 12.0) * 0.22;
    QPainterPath tri;
    if (up) {
        tri.moveTo(c.x() - w, c.y() + h);
        tri.lineTo(c.x(), c.y() - h);
        tri.lineTo(c.x() + w, c.y() + h);
    } else {
        tri.moveTo(c.x() - w, c.y() - h);
        tri.lineTo(c.x(), c.y() + h);
        tri.lineTo(c.x() + w, c.y() - h);
    }
    tri.closeSubpath();
    p.setBrush(glyph);
    p.drawPath(tri);
    p.restore();
}

// Draws a number in a circle around the given centre. The text box is the square around the
// circle, so centring the text also centres it on the point.
void Badge(QPainter& p, const QPointF& centre, double radius, int number, bool lit)
{
    p.save();
    p.setPen(QPen(lit ? colour::kAccent : colour::kLineStrong, 1.5));
    p.setBrush(lit ? QColor(40, 34, 14) : colour::kPanel);
    p.drawEllipse(centre, radius, radius);
    // The number's size follows the radius: 13 gives 14.95, which Font cuts to 14.
    Text(p, QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius),
         QString::number(number), Font(radius * 1.15, QFont::Bold),
         lit ? colour::kAccent : colour::kTextDim, Qt::AlignCenter);
    p.restore();
}

// ---------------------------------------------------------------------------------------------
// Icons. Each works in its box's own units so it scales with the box.

namespace {

// The line width is a share of the box's width but at least 1.2, so small icons stay readable: a
// box of 10 would give 0.9 and is raised, while one of 22 gives 1.98.
QPen IconPen(const QColor& c, const QRectF& box, double weight = 0.09)
{
    return QPen(c, std::max(1.2, box.width() * weight), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Turns fractions of the box into a point, with (0, 0) at the top left and (1, 1) at the bottom
// right. In a box that starts at x 100 and is 20 wide, 0.25 gives 105.
QPointF At(const QRectF& box, double x, double y)
{
    return QPointF(box.left() + box.width() * x, box.top() + box.height() * y);
}

}  // namespace

void IconMouse(QPainter& p, const QRectF& box, const QColor& c)
{
    p.save();
    p.setPen(IconPen(c, box));
    p.setBrush(Qt::NoBrush);
    const QRectF body(At(box, 0.26, 0.06), At(box, 0.74, 0.94));
    // A radius just under half the width makes the top and bottom almost half circles.
    p.drawRoundedRect(body, body.width() * 0.48, body.width() * 0.48);
    p.drawLine(At(box, 0.5, 0.08), At(box, 0.5, 0.40));
    p.drawLine(At(box, 0.28, 0.40), At(box, 0.72, 0.40));
    p.restore();
}

void IconSensor(QPainter& p, const QRectF& box, const QColor& c)
{
    p.save();
    p.setPen(IconPen(c, box));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(box.center(), box.width() * 0.36, box.height() * 0.36);
    p.drawEllipse(box.center(), box.width() * 0.12, box.height() * 0.12);
    // The four ticks run from the box's edge across the outer ring, which lies 0.14 in, and stop
    // at 0.22, short of the inner circle at 0.38.
    p.drawLine(At(box, 0.5, 0.0), At(box, 0.5, 0.22));
    p.drawLine(At(box, 0.5, 0.78), At(box, 0.5, 1.0));
    p.drawLine(At(box, 0.0, 0.5), At(box, 0.22, 0.5));
    p.drawLine(At(box, 0.78, 0.5), At(box, 1.0, 0.5));
    p.restore();
}

void IconSupport(QPainter& p, const QRectF& box, const QColor& c)
{
    // A circular arrow around a download mark: update and restore.
    p.save();
    p.setPen(IconPen(c, box));
    p.setBrush(Qt::NoBrush);
    const QRectF ring = box.adjusted(box.width() * 0.08, box.height() * 0.08, -box.width() * 0.08,
                                     -box.height() * 0.08);
    // Qt counts arcs in sixteenths of a degree, anticlockwise from three o'clock. The arc starts
    // at 60 degrees and covers 300, so the gap is at the upper right, where the arrow head is
    // drawn.
    p.drawArc(ring, 60 * 16, 300 * 16);
    QPainterPath head;
    head.moveTo(At(box, 0.62, 0.02));
    head.lineTo(At(box, 0.76, 0.14));
    head.lineTo(At(box, 0.58, 0.24));
    p.drawPath(head);
    p.drawLine(At(box, 0.5, 0.30), At(box, 0.5, 0.64));
    QPainterPath arrow;
    arrow.moveTo(At(box, 0.36, 0.52));
    arrow.lineTo(At(box, 0.5, 0.66));
    arrow.lineTo(At(box, 0.64, 0.52));
    p.drawPath(arrow);
    p.restore();
}

void IconHelp(QPainter& p, const QRectF& box, const QColor& c)
{
    p.save();
    p.setPen(IconPen(c, box));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(box.adjusted(box.width() * 0.06, box.height() * 0.06, -box.width() * 0.06,
                               -box.height() * 0.06));
    // Raising the top edge by 2 percent of the height moves the centred question mark up by half
    // of that.
    Text(p, box.adjusted(0, -box.height() * 0.02, 0, 0), QStringLiteral("?"),
         Font(box.height() * 0.62, QFont::Bold), c, Qt::AlignCenter);
    p.restore();
}

void IconInfo(QPainter& p, const QRectF& box, const QColor& c)
{
    p.save();
    p.setPen(IconPen(c, box));
    p.setBrush(Qt::NoBrush);
    // The circle's inset is a fixed pixel, while the stem and the dot are placed as fractions of
    // the box.
    p.drawEllipse(box.adjusted(1, 1, -1, -1));
    p.drawLine(At(box, 0.5, 0.44), At(box, 0.5, 0.74));
    // The dot is filled without an outline, because the pen's width would make it larger.
    p.setBrush(c);
    p.setPen(Qt::NoPen);
    p.drawEllipse(At(box, 0.5, 0.29), box.width() * 0.06, box.width() * 0.06);
    p.restore();
}

void IconWarning(QPainter& p, const QRectF& box, const QColor& fill, const QColor& mark)
{
    p.save();
    QPainterPath tri;
    tri.moveTo(At(box, 0.5, 0.04));
    tri.lineTo(At(box, 0.97, 0.92));
    tri.lineTo(At(box, 0.03, 0.92));
    tri.closeSubpath();
    // The outline has the same colour as the fill and round joins, which is what rounds the
    // triangle's corners.
    p.setPen(QPen(fill, box.width() * 0.06, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(fill);
    p.drawPath(tri);
    // The mark comes after the triangle and brings its own colour, so it stays visible on the
    // fill.
    p.setPen(QPen(mark, box.width() * 0.09, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(At(box, 0.5, 0.34), At(box, 0.5, 0.62));
    p.setPen(Qt::NoPen);
    p.setBrush(mark);
    p.drawEllipse(At(box, 0.5, 0.77), box.width() * 0.055, box.width() * 0.055);
    p.restore();
}

// Only the disc takes the colour passed in; the tick is drawn in kOnAccent.
void IconCheckCircle(QPainter& p, const QRectF& box, const QColor& c)
{
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(box);
    QPainterPath tick;
    tick.moveTo(At(box, 0.27, 0.52));
    tick.lineTo(At(box, 0.44, 0.68));
    tick.lineTo(At(box, 0.74, 0.36));
    p.setBrush(Qt::NoBrush);
    p.setPen(
        QPen(colour::kOnAccent, box.width() * 0.1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(tick);
    p.restore();
}

void IconRestore(QPainter& p, const QRectF& box, const QColor& c)
{
    p.save();
    p.setPen(IconPen(c, box));
    p.setBrush(Qt::NoBrush);
    const QRectF ring = box.adjusted(box.width() * 0.12, box.height() * 0.12, -box.width() * 0.12,
                                     -box.height() * 0.12);
    // Starts at 110 degrees and covers 290, ending at 40, so the ring is open at the top.
    p.drawArc(ring, 110 * 16, 290 * 16);
    QPainterPath head;
    head.moveTo(At(box, 0.16, 0.10));
    head.lineTo(At(box, 0.22, 0.36));
    head.lineTo(At(box, 0.46, 0.28));
    p.drawPath(head);
    // The two lines inside the ring meet near its centre like the hands of a clock.
    p.drawLine(At(box, 0.5, 0.34), At(box, 0.5, 0.52));
    p.drawLine(At(box, 0.5, 0.52), At(box, 0.64, 0.62));
    p.restore();
}

void IconMail(QPainter& p, const QRectF& box, const QColor& c)
{
    p.save();
    p.setPen(IconPen(c, box, 0.08));
    p.setBrush(Qt::NoBrush);
    const QRectF env(At(box, 0.06, 0.2), At(box, 0.94, 0.8));
    p.drawRoundedRect(env, 2, 2);
    QPainterPath flap;
    // The flap starts one pixel inside the envelope's corners, clear of their rounding, and meets
    // just below the middle.
    flap.moveTo(env.topLeft() + QPointF(1, 1));
    flap.lineTo(At(box, 0.5, 0.55));
    flap.lineTo(env.topRight() + QPointF(-1, 1));
    p.drawPath(flap);
    p.restore();
}

void IconKeyboard(QPainter& p, const QRectF& box, const QColor& c)
{
    p.save();
    p.setPen(IconPen(c, box, 0.07));
    p.setBrush(Qt::NoBrush);
    const QRectF body(At(box, 0.02, 0.22), At(box, 0.98, 0.78));
    p.drawRoundedRect(body, 3, 3);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    const double key = box.width() * 0.09;
    // Two rows of five keys. The steps of 0.17 are wider than a key at 0.09, which leaves a gap
    // between them.
    for (int row = 0; row < 2; ++row) {
        for (int col = 0; col < 5; ++col) {
            p.drawRect(QRectF(body.left() + box.width() * (0.1 + col * 0.17),
                              body.top() + box.height() * (0.1 + row * 0.17), key, key));
        }
    }
    // The space bar runs from 0.27 to 0.73 of the width, so it is centred under the keys.
    p.drawRect(QRectF(At(box, 0.27, 0.62), QSizeF(box.width() * 0.46, key)));
    p.restore();
}

void IconLock(QPainter& p, const QRectF& box, const QColor& c)
{
    p.save();
    p.setPen(IconPen(c, box, 0.11));
    p.setBrush(Qt::NoBrush);
    // The upper half of an oval whose middle lies at 0.34, where the two straight legs below take
    // over.
    p.drawArc(QRectF(At(box, 0.28, 0.06), At(box, 0.72, 0.62)), 0, 180 * 16);
    p.drawLine(At(box, 0.28, 0.34), At(box, 0.28, 0.46));
    p.drawLine(At(box, 0.72, 0.34), At(box, 0.72, 0.46));
    p.setBrush(c);
    p.setPen(Qt::NoPen);
    // The body starts at 0.44 and is drawn last, so it covers the ends of the legs at 0.46.
    p.drawRoundedRect(QRectF(At(box, 0.16, 0.44), At(box, 0.84, 0.96)), 2, 2);
    p.restore();
}

void IconDownload(QPainter& p, const QRectF& box, const QColor& c)
{
    p.save();
    p.setPen(IconPen(c, box));
    p.setBrush(Qt::NoBrush);
    p.drawLine(At(box, 0.5, 0.08), At(box, 0.5, 0.62));
    QPainterPath arrow;
    arrow.moveTo(At(box, 0.28, 0.42));
    arrow.lineTo(At(box, 0.5, 0.64));
    arrow.lineTo(At(box, 0.72, 0.42));
    p.drawPath(arrow);
    // The tray is left open at the top. It relies on the empty brush set above, since a filled
    // path would be closed and painted solid.
    QPainterPath tray;
    tray.moveTo(At(box, 0.1, 0.68));
    tray.lineTo(At(box, 0.1, 0.9));
    tray.lineTo(At(box, 0.9, 0.9));
    tray.lineTo(At(box, 0.9, 0.68));
    p.drawPath(tray);
    p.restore();
}

}  // namespace vx7::artwork
