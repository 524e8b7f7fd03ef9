// The CPI LED colour popup: the palette swatches, Save and Cancel.

#include <QLinearGradient>
#include <QPainterPath>

#include "sheet_kit.h"
#include "vx7/layout/palette.h"
#include "vx7/layout/windows.h"
#include "window_pictures.h"

namespace vx7::artwork {

namespace {

QColor PaletteColour(int index)
{
    // Palette entries as the LED shows them; the colour references are red in the low byte.
    const std::uint32_t ref = layout::palette::ColourRef(index);
    // For example, 0x00FF8000 gives red 0, green 128 and blue 255.
    return QColor(static_cast<int>(ref & 0xFF), static_cast<int>((ref >> 8) & 0xFF),
                  static_cast<int>((ref >> 16) & 0xFF));
}

// Paints one swatch as a colour chip with a margin around it. Hover and pressed put a ring in that
// margin, and pressed also adds a tick.
void DrawSwatch(QPainter& p, const QRectF& box, const QColor& c, Paint state)
{
    p.save();
    const QRectF chip = box.adjusted(6, 6, -6, -6);
    // The ring lies 2.5 inside the box and is at most 2.5 wide, so it covers 1.25 to 3.75 and
    // touches neither the box's edge nor the chip, which starts at 6.
    if (state == Paint::Hover || state == Paint::Pressed) {
        p.setPen(QPen(state == Paint::Pressed ? colour::kText : QColor(190, 190, 190),
                      state == Paint::Pressed ? 2.5 : 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box.adjusted(2.5, 2.5, -2.5, -2.5), 9, 9);
    }
    QLinearGradient fill(chip.topLeft(), chip.bottomLeft());
    fill.setColorAt(0, c.lighter(112));
    // Pressed deepens the lower end: darker(125) divides the brightness by 1.25, so 200 becomes
    // 160.
    fill.setColorAt(1, c.darker(state == Paint::Pressed ? 125 : 110));
    p.setPen(QPen(QColor(0, 0, 0, 150), 1));
    p.setBrush(fill);
    p.drawRoundedRect(chip.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    if (state == Paint::Pressed) {
        // The disc of radius 9 is centred 13 in from the chip's top right corner, which leaves 4
        // pixels to both edges. Its dark fill gives the tick the same background on any swatch
        // colour.
        const QPointF mark(chip.right() - 13, chip.top() + 13);
        p.setPen(Qt::NoPen);
        p.setBrush(colour::kSurfaceDeep);
        p.drawEllipse(mark, 9, 9);
        QPainterPath tick;
        tick.moveTo(mark + QPointF(-4.5, 0));
        tick.lineTo(mark + QPointF(-1, 3.5));
        tick.lineTo(mark + QPointF(5, -3.5));
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(colour::kAccent, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(tick);
    }
    p.restore();
}

}  // namespace

// One state applies to the whole picture, so the swatches, both buttons and the close glyph change
// together.
void DrawColourPopup(QPainter& p, Paint state)
{
    namespace colour_popup = layout::colour_popup;
    PopupFrame(p, colour_popup::kSize);
    Text(p, QRectF(16, 9, 300, 32), QStringLiteral("CPI LED COLOUR"), Font(16, QFont::Bold, 1.2),
         colour::kText);
    WindowGlyph(p, colour_popup::kClose, true, state);
    // A swatch brings its own palette index, so its place in the popup need not follow the
    // palette's order.
    for (const colour_popup::Swatch& swatch : colour_popup::kSwatches) {
        DrawSwatch(p, ControlRect(swatch.control), PaletteColour(swatch.paletteIndex), state);
    }
    PrimaryButton(p, ControlRect(colour_popup::kSave), QStringLiteral("SAVE"), state, 16);
    SecondaryButton(p, ControlRect(colour_popup::kCancel), QStringLiteral("CANCEL"), state, 16);
}

}  // namespace vx7::artwork
