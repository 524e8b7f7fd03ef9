/*
 * Supplies the canvas, backgrounds, text styles and window buttons that the sheets are built from.
 * A sheet starts with NewCanvas and Prepare, PaintOf reduces its layout state to a paint state,
 * and PageSurface or PopupFrame then covers the whole area, so these two must run before other
 * drawing. The text helpers differ just in the font and alignment they hand to Text.
 */
#include "sheet_kit.h"

#include <QLinearGradient>
#include <QRadialGradient>

namespace vx7::artwork {

QImage NewCanvas(layout::Size size, int scale)
{
    QImage image(size.width * scale, size.height * scale, QImage::Format_ARGB32_Premultiplied);
    // The ratio makes painters work in window units: a 400 x 300 window at scale 2 has 800 x 600
    // pixels but is still drawn as 400 x 300.
    image.setDevicePixelRatio(scale);
    image.fill(colour::kSurface);
    return image;
}

void Prepare(QPainter& p)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
}

// Background sheets are painted like normal ones. The switch has no default, so compilers can warn
// when a new state is not handled; the return after it covers values outside the enum.
Paint PaintOf(layout::SheetState state)
{
    switch (state) {
        case layout::SheetState::Background:
        case layout::SheetState::Normal:
            return Paint::Normal;
        case layout::SheetState::Hover:
            return Paint::Hover;
        case layout::SheetState::Pressed:
            return Paint::Pressed;
        case layout::SheetState::Disabled:
            return Paint::Disabled;
    }
    return Paint::Normal;
}

QRectF ControlRect(const layout::Control& control)
{
    return ToRectF(control.rect);
}

void Caption(QPainter& p, const QRectF& box, const QString& text, const QColor& c, int flags)
{
    Text(p, box, text, Font(11, QFont::Bold, 1.4), c, flags);
}

void Body(QPainter& p, const QRectF& box, const QString& text, const QColor& c, double px)
{
    Text(p, box, text, Font(px), c, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap);
}

void Title(QPainter& p, const QRectF& box, const QString& text, double px)
{
    Text(p, box, text, Font(px, QFont::Bold, 1.0), colour::kText, Qt::AlignLeft | Qt::AlignVCenter);
}

void Divider(QPainter& p, QPointF a, QPointF b)
{
    p.save();
    p.setPen(QPen(colour::kLine, 1));
    // The half-unit shift centres the line on a row of pixels: y = 170 becomes 170.5 and fills 170
    // to 171. Unshifted, smoothing would spread it faintly over two rows.
    p.drawLine(a + QPointF(0.5, 0.5), b + QPointF(0.5, 0.5));
    p.restore();
}

// A faint glow to the left of centre lifts the page off the window behind it.
void PageSurface(QPainter& p, layout::Size size)
{
    const QRectF all(0, 0, size.width, size.height);
    Surface(p, all);
    p.save();
    QRadialGradient glow(QPointF(size.width * 0.25, size.height * 0.55), size.width * 0.45);
    glow.setColorAt(0, QColor(255, 255, 255, 7));
    glow.setColorAt(1, QColor(255, 255, 255, 0));
    // Filling the whole page is harmless, since beyond the glow's radius the gradient continues
    // with its last, fully transparent stop.
    p.fillRect(all, glow);
    p.restore();
}

void PopupFrame(QPainter& p, layout::Size size)
{
    const QRectF all(0, 0, size.width, size.height);
    QLinearGradient bg(all.topLeft(), all.bottomLeft());
    bg.setColorAt(0, QColor(36, 36, 36));
    bg.setColorAt(1, QColor(24, 24, 24));
    p.fillRect(all, bg);
    p.fillRect(QRectF(0, 0, all.width(), 3), colour::kAccent);
    p.save();
    p.setPen(QPen(QColor(76, 76, 76), 1));
    p.setBrush(Qt::NoBrush);
    // Drawn after the accent bar, so the grey edge also runs round the bar's outer side.
    p.drawRect(all.adjusted(0.5, 0.5, -0.5, -0.5));
    p.restore();
}

// Hover and pressed put a plate behind the glyph; normal and disabled change the glyph's grey
// alone.
void WindowGlyph(QPainter& p, const layout::Control& control, bool close, Paint state)
{
    const QRectF box = ControlRect(control);
    p.save();
    QColor glyph{150, 150, 150};
    if (state == Paint::Hover) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(64, 64, 64));
        p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
        glyph = colour::kText;
    } else if (state == Paint::Pressed) {
        p.setPen(Qt::NoPen);
        p.setBrush(colour::kAccent);
        p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
        glyph = colour::kOnAccent;
    } else if (state == Paint::Disabled) {
        glyph = QColor(80, 80, 80);
    }
    p.setPen(QPen(glyph, 1.8, Qt::SolidLine, Qt::RoundCap));
    const QPointF c = box.center();
    if (close) {
        p.drawLine(c + QPointF(-4.5, -4.5), c + QPointF(4.5, 4.5));
        p.drawLine(c + QPointF(-4.5, 4.5), c + QPointF(4.5, -4.5));
    } else {
        p.drawLine(c + QPointF(-5.5, 0), c + QPointF(5.5, 0));
    }
    p.restore();
}

}  // namespace vx7::artwork
