// The sensor settings page: four CPI step tiles, the CPI button and the sensor options.

#include <QPainterPath>
#include <algorithm>

#include "mouse.h"
#include "pictures.h"
#include "sheet_kit.h"
#include "vx7/layout/windows.h"
#include "window_pictures.h"

namespace vx7::artwork {

namespace sensor_page = layout::sensor_page;

namespace {

// The parts of a tile where its step colour shows: a ring round the tile and a light bar.
QPainterPath TileLedPath(const sensor_page::CpiTile& tile)
{
    // The ring lies between two rounded rectangles inset by 1 and 4, so it is 3 wide; the radii 11
    // and 8 differ by the same 3, which keeps that width round the corners. The light bar runs
    // from the edit field's left edge to the start of frame[3]. DrawTile fills this path in grey
    // and DrawSensorPage later clears the same path, so both must go on using this function.
    const QRectF bounds = ToRectF(tile.Bounds());
    QPainterPath outer;
    outer.addRoundedRect(bounds.adjusted(1, 1, -1, -1), 11, 11);
    QPainterPath inner;
    inner.addRoundedRect(bounds.adjusted(4, 4, -4, -4), 8, 8);
    QPainterPath led = outer.subtracted(inner);
    const QRectF bottom = ToRectF(tile.frame[2].rect);
    const QRectF bar(tile.edit.rect.left, bottom.top() + 40,
                     tile.frame[3].rect.left - tile.edit.rect.left, 8);
    led.addRoundedRect(bar, 4, 4);
    return led;
}

// Control positions come from the layout's tile, and captions are placed relative to them, so a
// tile that moves in the layout takes its text along. The step is the number shown, counted from
// 1.
void DrawTile(QPainter& p, const sensor_page::CpiTile& tile, int step, Paint state)
{
    const QRectF bounds = ToRectF(tile.Bounds());
    const QRectF top = ToRectF(tile.frame[0].rect);
    const QRectF bottom = ToRectF(tile.frame[2].rect);
    const QRectF label = ControlRect(tile.stepLabel);

    // Heading above the tile, level with its switch.
    Text(p, QRectF(bounds.left(), label.top() - 4, 120, label.height() + 8),
         QStringLiteral("STEP %1").arg(step), Font(14, QFont::Bold, 1.2), colour::kText);

    // The card goes down before everything that lies on it: the large number, the captions, the
    // field, the arrows and the colour parts.
    Card(p, bounds.adjusted(0, 0, 0, 0), 11, colour::kPanel);
    // Large step number in the tile's corner.
    Text(p, QRectF(bounds.right() - 86, top.top() + 4, 70, 50), QStringLiteral("0%1").arg(step),
         Font(40, QFont::Black), QColor(46, 46, 46), Qt::AlignRight | Qt::AlignVCenter);
    Caption(p, QRectF(tile.edit.rect.left, top.bottom() - 22, 120, 14), QStringLiteral("CPI"),
            colour::kTextDim);

    Field(p, ControlRect(tile.edit));
    const Paint arrows = state;
    StepArrow(p, ControlRect(tile.up), true, arrows);
    StepArrow(p, ControlRect(tile.down), false, arrows);

    Caption(p, QRectF(tile.edit.rect.left, bottom.top() + 18, 120, 14),
            QStringLiteral("LED COLOUR"));
    Text(p, QRectF(tile.edit.rect.left, bottom.top() + 54, 180, 14),
         QStringLiteral("Click the frame to change it"), Font(11), colour::kTextMuted);

    // The colour parts stand in grey here; the normal sheet makes them see-through.
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(70, 70, 70));
    p.drawPath(TileLedPath(tile));
    p.restore();

    // Switch and its ON/OFF label.
    const QRectF mark = ControlRect(tile.enableMark);
    const double side = std::min(mark.width(), mark.height());
    // Uses the lower part of a mark that is higher than wide: a 20 x 30 mark gives a 20 x 20 box
    // resting on its bottom edge. A mark wider than high keeps its full size.
    const QRectF box(mark.left(), mark.bottom() - side, mark.width(), side);
    // The pressed sheet doubles as the switched-on picture: it alone passes true here and to the
    // pill. Normal, hover and disabled pass false.
    CheckBox(p, box, state == Paint::Pressed, state);
    Pill(p, label, state == Paint::Pressed, state == Paint::Disabled);
}

// Middle: where the CPI button sits on the mouse.
void DrawCpiButtonColumn(QPainter& p)
{
    // The column spans 520 to 708, with the dividers 8 outside it at 512 and 716. It takes no
    // paint state, so it looks the same on each of the page's sheets.
    const double midLeft = 520;
    const double midRight = 708;
    Divider(p, QPointF(midLeft - 8, 30), QPointF(midLeft - 8, 520));
    Divider(p, QPointF(midRight + 8, 30), QPointF(midRight + 8, 520));
    // 140 x 252 is the mouse's model box times 1.4, so the picture fills this rectangle exactly,
    // centred in the column at x = 614.
    DrawMouse(p, QRectF(midLeft + 24, 74, 140, 252),
              MouseStyle{.dim = false, .highlightCpi = true, .lit = true});
    Caption(p, QRectF(midLeft + 4, 28, 180, 16), QStringLiteral("CPI BUTTON"), colour::kTextDim);
    Body(p, QRectF(midLeft + 4, 346, midRight - midLeft - 8, 120),
         QStringLiteral("The CPI button steps through the enabled levels. Its light takes the "
                        "colour of the active step."),
         colour::kTextMuted);
}

// Right: the sensor options and Apply.
void DrawSensorOptions(QPainter& p, Paint state)
{
    // Captions and dividers here sit at fixed coordinates, while the check box, pill, combo field
    // and Apply take theirs from the layout. If a control moves there, the text beside it has to
    // be moved by hand.
    Title(p, QRectF(732, 22, 280, 30), QStringLiteral("SENSOR SETTINGS"));
    Text(p, QRectF(732, 50, 280, 16), QStringLiteral("Tracking behaviour"), Font(12),
         colour::kTextMuted);
    Caption(p, QRectF(732, 100, 200, 16), QStringLiteral("SMOOTHING"), colour::kTextDim);
    // As on the tiles, the pressed sheet carries the switched-on look for both the box and its
    // indicator.
    CheckBox(p, ControlRect(sensor_page::kSmoothing), state == Paint::Pressed, state);
    Pill(p, ControlRect(sensor_page::kSmoothingIndicator), state == Paint::Pressed,
         state == Paint::Disabled);
    Body(p, QRectF(820, 127, 180, 34), QStringLiteral("Evens out small jitters of the cursor."),
         colour::kTextMuted, 12);
    Divider(p, QPointF(732, 170), QPointF(998, 170));
    Caption(p, QRectF(733, 180, 220, 16), QStringLiteral("LIFT-OFF DISTANCE"), colour::kTextDim);
    ComboField(p, ControlRect(sensor_page::kLiftOff), state, false);
    Body(p, QRectF(733, 240, 265, 40),
         QStringLiteral("How high you can lift the mouse before the sensor stops tracking."),
         colour::kTextMuted, 12);

    Divider(p, QPointF(732, 290), QPointF(998, 290));
    Caption(p, QRectF(733, 302, 220, 16), QStringLiteral("CPI RANGE"), colour::kTextDim);
    Text(p, QRectF(733, 322, 265, 26), QStringLiteral("50 \u2013 16000"), Font(20, QFont::Bold),
         colour::kAccent);
    Body(p, QRectF(733, 352, 265, 40),
         QStringLiteral("In steps of 50. Use the arrows, type a value or turn the wheel over "
                        "it."),
         colour::kTextMuted, 12);

    Text(p, QRectF(733, 428, 265, 18), QStringLiteral("Stored in the mouse's on-board memory."),
         Font(12), colour::kTextMuted, Qt::AlignRight | Qt::AlignVCenter);
    // The page draws Apply's normal picture from the disabled sheet: there it stays usable.
    PrimaryButton(p, ControlRect(sensor_page::kApply), QStringLiteral("APPLY"),
                  state == Paint::Disabled ? Paint::Normal : state, 17);
}

}  // namespace

// Tiles, the middle column and the options are painted the same way for either value of
// seeThrough; the holes are cut afterwards.
void DrawSensorPage(QPainter& p, Paint state, bool seeThrough)
{
    PageSurface(p, sensor_page::kSize);
    Title(p, QRectF(40, 22, 190, 30), QStringLiteral("CPI STEPS"));
    Text(p, QRectF(40, 50, 190, 16), QStringLiteral("Sensitivity levels"), Font(12),
         colour::kTextMuted);
    for (std::size_t i = 0; i < sensor_page::kTiles.size(); ++i) {
        DrawTile(p, sensor_page::kTiles[i], static_cast<int>(i + 1), state);
    }
    DrawCpiButtonColumn(p);
    DrawSensorOptions(p, state);
    // Has to stay last, since painting over the holes would fill them again.
    if (seeThrough) {
        p.save();
        // Clear mode sets the covered pixels to transparent whatever the brush's colour; black
        // merely provides a solid fill. It needs a target with an alpha channel, as NewCanvas
        // provides.
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        for (const sensor_page::CpiTile& tile : sensor_page::kTiles) p.drawPath(TileLedPath(tile));
        p.restore();
    }
}

// Lays the step colours under the sheet so that they show through its holes. Expects the sheet at
// scale 1, because the layout's rectangles are used directly as pixels of the preview.
QImage SensorPreview(const QImage& normalSheet)
{
    // The colours the page gives its frames before a profile is loaded.
    const QColor first[] = {QColor(255, 255, 0), QColor(0, 0, 255), QColor(255, 0, 0),
                            QColor(0, 128, 0)};
    QImage preview(normalSheet.size(), QImage::Format_ARGB32_Premultiplied);
    preview.fill(colour::kSurface);
    QPainter p(&preview);
    // Colours are matched to tiles by index, so the list above needs at least as many entries as
    // there are tiles.
    for (std::size_t i = 0; i < sensor_page::kTiles.size(); ++i) {
        for (const layout::Control& bar : sensor_page::kTiles[i].frame)
            p.fillRect(ControlRect(bar), first[i]);
    }
    // The frame bars were filled as plain rectangles, larger than the holes. The sheet's opaque
    // parts now hide the excess, leaving the colour in the ring and light bar.
    p.drawImage(0, 0, normalSheet);
    p.end();
    return preview;
}

}  // namespace vx7::artwork
