#include "pictures.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>
#include <functional>

#include "kit.h"
#include "mouse.h"
#include "vx7/layout/palette.h"
#include "vx7/layout/windows.h"

namespace vx7::artwork {

namespace {

using layout::Control;

QImage NewCanvas(layout::Size size)
{
    QImage image(size.width, size.height, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour::kSurface);
    return image;
}

void Prepare(QPainter& p)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
}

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

QRectF R(const Control& control)
{
    return ToRectF(control.rect);
}

// Small capitals used for section captions.
void Caption(QPainter& p, const QRectF& box, const QString& text,
             const QColor& c = colour::kTextMuted, int flags = Qt::AlignLeft | Qt::AlignVCenter)
{
    Text(p, box, text, Font(11, QFont::Bold, 1.4), c, flags);
}

void Body(QPainter& p, const QRectF& box, const QString& text, const QColor& c = colour::kTextDim,
          double px = 12)
{
    Text(p, box, text, Font(px), c, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap);
}

void Title(QPainter& p, const QRectF& box, const QString& text, double px = 22)
{
    Text(p, box, text, Font(px, QFont::Bold, 1.0), colour::kText, Qt::AlignLeft | Qt::AlignVCenter);
}

void Divider(QPainter& p, QPointF a, QPointF b)
{
    p.save();
    p.setPen(QPen(colour::kLine, 1));
    p.drawLine(a + QPointF(0.5, 0.5), b + QPointF(0.5, 0.5));
    p.restore();
}

// Page sheets share a quiet frame: a faint grid of dots in the corner and a hairline top.
void PageSurface(QPainter& p, layout::Size size)
{
    const QRectF all(0, 0, size.width, size.height);
    Surface(p, all);
    p.save();
    QRadialGradient glow(QPointF(size.width * 0.25, size.height * 0.55), size.width * 0.45);
    glow.setColorAt(0, QColor(255, 255, 255, 7));
    glow.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(all, glow);
    p.restore();
}

// ---------------------------------------------------------------------------------------------
// Main window

void DrawTab(QPainter& p, const Control& tab, const QString& caption,
             void (*icon)(QPainter&, const QRectF&, const QColor&), Paint state)
{
    const QRectF box = R(tab);
    p.save();
    QColor iconColour{150, 150, 150};
    QColor textColour{165, 165, 165};
    switch (state) {
        case Paint::Normal:
            break;
        case Paint::Hover: {
            QLinearGradient bg(box.topLeft(), box.bottomLeft());
            bg.setColorAt(0, QColor(48, 48, 48));
            bg.setColorAt(1, QColor(34, 34, 34));
            p.setPen(Qt::NoPen);
            p.setBrush(bg);
            p.drawRoundedRect(box.adjusted(1, 3, -1, 6), 6, 6);
            iconColour = colour::kText;
            textColour = colour::kText;
            p.fillRect(QRectF(box.left() + 14, box.bottom() - 3, box.width() - 28, 2),
                       QColor(150, 116, 18));
            break;
        }
        case Paint::Pressed: {
            QLinearGradient bg(box.topLeft(), box.bottomLeft());
            bg.setColorAt(0, QColor(62, 54, 28));
            bg.setColorAt(1, QColor(30, 30, 30));
            p.setPen(Qt::NoPen);
            p.setBrush(bg);
            p.drawRoundedRect(box.adjusted(1, 3, -1, 6), 6, 6);
            iconColour = colour::kAccent;
            textColour = colour::kText;
            QLinearGradient bar(box.bottomLeft(), box.bottomRight());
            bar.setColorAt(0, QColor(253, 196, 21, 0));
            bar.setColorAt(0.15, colour::kAccent);
            bar.setColorAt(0.85, colour::kAccent);
            bar.setColorAt(1, QColor(253, 196, 21, 0));
            p.fillRect(QRectF(box.left(), box.bottom() - 4, box.width(), 4), bar);
            break;
        }
        case Paint::Disabled:
            iconColour = QColor(72, 72, 72);
            textColour = QColor(80, 80, 80);
            break;
    }
    const double iconSide = 22;
    icon(p, QRectF(box.center().x() - iconSide / 2, box.top() + 8, iconSide, iconSide), iconColour);
    Text(p, QRectF(box.left(), box.top() + 34, box.width(), 16), caption,
         Font(11, QFont::Bold, 1.3), textColour, Qt::AlignCenter);
    p.restore();
}

void DrawWindowGlyph(QPainter& p, const Control& control, bool close, Paint state)
{
    const QRectF box = R(control);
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

void DrawMainWindow(QPainter& p, Paint state)
{
    namespace main_window = layout::main_window;
    const QRectF all(0, 0, main_window::kSize.width, main_window::kSize.height);
    Surface(p, all);

    // Title strip.
    p.fillRect(QRectF(0, 0, all.width(), 32), QColor(17, 17, 17));
    QLinearGradient top(QPointF(0, 0), QPointF(all.width(), 0));
    top.setColorAt(0, colour::kAccent);
    top.setColorAt(0.35, QColor(253, 196, 21, 120));
    top.setColorAt(1, QColor(253, 196, 21, 0));
    p.fillRect(QRectF(0, 0, all.width(), 2), top);
    QFont brand = Font(17, QFont::Black);
    brand.setItalic(true);
    Text(p, QRectF(14, 4, 60, 26), QStringLiteral("VX7"), brand, colour::kAccent);
    Text(p, QRectF(60, 4, 200, 26), QStringLiteral("QUORVEX"), Font(12, QFont::Bold, 2.2),
         colour::kText);
    Text(p, QRectF(155, 4, 300, 26), QStringLiteral("Configuration Software"), Font(12),
         colour::kTextMuted);

    // Tab bar.
    QLinearGradient bar(QPointF(0, 32), QPointF(0, 90));
    bar.setColorAt(0, QColor(31, 31, 31));
    bar.setColorAt(1, QColor(24, 24, 24));
    p.fillRect(QRectF(0, 32, all.width(), 58), bar);
    Divider(p, QPointF(0, 31), QPointF(all.width(), 31));
    Divider(p, QPointF(0, 89), QPointF(all.width(), 89));

    DrawTab(p, main_window::kButtonSetting, QStringLiteral("BUTTON SETTING"), IconMouse, state);
    DrawTab(p, main_window::kAdvanced, QStringLiteral("ADVANCED"), IconSensor, state);
    DrawTab(p, main_window::kSupport, QStringLiteral("SUPPORT"), IconSupport, state);
    DrawTab(p, main_window::kHelp, QStringLiteral("HELP"), IconHelp, state);
    DrawWindowGlyph(p, main_window::kMin, false, state);
    DrawWindowGlyph(p, main_window::kClose, true, state);

    // The page area is covered by the pages; a quiet mark shows through only while none is up.
    QFont mark = Font(180, QFont::Black);
    mark.setItalic(true);
    Text(p, ToRectF(main_window::kPageArea), QStringLiteral("VX7"), mark, QColor(31, 31, 31),
         Qt::AlignCenter);

    // The window's edge.
    p.save();
    p.setPen(QPen(QColor(64, 64, 64), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(all.adjusted(0.5, 0.5, -0.5, -0.5));
    p.restore();
}

// ---------------------------------------------------------------------------------------------
// Button assignment page

void DrawButtonPage(QPainter& p, Paint state)
{
    namespace button_page = layout::button_page;
    PageSurface(p, button_page::kSize);

    // The mouse, with numbered callouts to its five buttons.
    const MouseAnchors m = DrawMouse(p, QRectF(130, 62, 240, 432));
    struct Callout {
        QPointF from;
        QPointF to;
        int number;
    };
    const double leftX = 78;
    const double rightX = 440;
    const Callout callouts[] = {
        {m.left, QPointF(leftX, m.left.y()), 1},
        {m.right, QPointF(rightX, m.right.y()), 2},
        {m.wheel, QPointF(m.wheel.x(), 34), 3},
        {m.forward, QPointF(leftX, m.forward.y()), 4},
        {m.backward, QPointF(leftX, m.backward.y() + 22), 5},
    };
    p.save();
    for (const Callout& c : callouts) {
        QPainterPath leader;
        leader.moveTo(c.from);
        if (c.number == 5) {
            leader.lineTo(c.from.x() - 22, c.to.y());
            leader.lineTo(c.to);
        } else {
            leader.lineTo(c.to);
        }
        p.setPen(QPen(QColor(253, 196, 21, 150), 1.2, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawPath(leader);
        p.setPen(Qt::NoPen);
        p.setBrush(colour::kAccent);
        p.drawEllipse(c.from, 3.5, 3.5);
        p.setBrush(QColor(253, 196, 21, 60));
        p.drawEllipse(c.from, 7, 7);
        Badge(p, c.to, 13, c.number);
    }
    p.restore();

    // Heading.
    Title(p, QRectF(490, 30, 520, 30), QStringLiteral("BUTTON ASSIGNMENT"));
    Text(p, QRectF(490, 62, 520, 18), QStringLiteral("Choose what each button of your VX7 does."),
         Font(13), colour::kTextDim);
    Caption(p, QRectF(490, 106, 120, 16), QStringLiteral("BUTTON"));
    Caption(p, QRectF(button_page::kRow1.rect.left, 106, 200, 16), QStringLiteral("ACTION"));
    Divider(p, QPointF(490, 124), QPointF(button_page::kRow1.rect.right, 124));

    const QString names[] = {QStringLiteral("Left button"), QStringLiteral("Right button"),
                             QStringLiteral("Wheel button"), QStringLiteral("Forward button"),
                             QStringLiteral("Backward button")};
    for (std::size_t i = 0; i < button_page::kRows.size(); ++i) {
        const QRectF row = R(button_page::kRows[i]);
        Badge(p, QPointF(500, row.center().y()), 10, static_cast<int>(i + 1));
        Text(p, QRectF(516, row.top(), 104, row.height()), names[i], Font(13), colour::kText);
        ComboField(p, row, state, i < 2);
    }
    Divider(p, QPointF(490, 322), QPointF(button_page::kRow1.rect.right, 322));

    // Tip and apply.
    IconInfo(p, QRectF(490, 338, 16, 16), colour::kTextMuted);
    Body(p, QRectF(514, 338, 400, 40),
         QStringLiteral("Left and right button stay as they are. Pick Keyboard key to bind a "
                        "key with Ctrl, Shift, Alt or Win to buttons 3 to 5."),
         colour::kTextMuted);
    Text(p, QRectF(490, 396, button_page::kApply.rect.right - 490, 18),
         QStringLiteral("Apply stores the settings in the mouse's on-board memory."), Font(12),
         colour::kTextMuted, Qt::AlignRight | Qt::AlignVCenter);
    PrimaryButton(p, R(button_page::kApply), QStringLiteral("APPLY"), state, 17);
}

// ---------------------------------------------------------------------------------------------
// Sensor settings page

// The parts of a tile where its step colour shows: a ring round the tile and a light bar.
QPainterPath TileLedPath(const layout::sensor_page::CpiTile& tile)
{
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

void DrawTile(QPainter& p, const layout::sensor_page::CpiTile& tile, int step, Paint state)
{
    const QRectF bounds = ToRectF(tile.Bounds());
    const QRectF top = ToRectF(tile.frame[0].rect);
    const QRectF bottom = ToRectF(tile.frame[2].rect);
    const QRectF label = R(tile.stepLabel);

    // Heading above the tile, level with its switch.
    Text(p, QRectF(bounds.left(), label.top() - 4, 120, label.height() + 8),
         QStringLiteral("STEP %1").arg(step), Font(14, QFont::Bold, 1.2), colour::kText);

    Card(p, bounds.adjusted(0, 0, 0, 0), 11, colour::kPanel);
    // Large step number in the tile's corner.
    Text(p, QRectF(bounds.right() - 86, top.top() + 4, 70, 50), QStringLiteral("0%1").arg(step),
         Font(40, QFont::Black), QColor(46, 46, 46), Qt::AlignRight | Qt::AlignVCenter);
    Caption(p, QRectF(tile.edit.rect.left, top.bottom() - 22, 120, 14), QStringLiteral("CPI"),
            colour::kTextDim);

    Field(p, R(tile.edit));
    const Paint arrows = state;
    StepArrow(p, R(tile.up), true, arrows);
    StepArrow(p, R(tile.down), false, arrows);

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
    const QRectF mark = R(tile.enableMark);
    const double side = std::min(mark.width(), mark.height());
    const QRectF box(mark.left(), mark.bottom() - side, mark.width(), side);
    CheckBox(p, box, state == Paint::Pressed, state);
    Pill(p, label, state == Paint::Pressed, state == Paint::Disabled);
}

void DrawSensorPage(QPainter& p, Paint state, bool seeThrough)
{
    namespace sensor_page = layout::sensor_page;
    PageSurface(p, sensor_page::kSize);

    Title(p, QRectF(40, 22, 190, 30), QStringLiteral("CPI STEPS"));
    Text(p, QRectF(40, 50, 190, 16), QStringLiteral("Sensitivity levels"), Font(12),
         colour::kTextMuted);
    for (std::size_t i = 0; i < sensor_page::kTiles.size(); ++i) {
        DrawTile(p, sensor_page::kTiles[i], static_cast<int>(i + 1), state);
    }

    // Middle: where the CPI button sits on the mouse.
    const double midLeft = 520;
    const double midRight = 708;
    Divider(p, QPointF(midLeft - 8, 30), QPointF(midLeft - 8, 520));
    Divider(p, QPointF(midRight + 8, 30), QPointF(midRight + 8, 520));
    DrawMouse(p, QRectF(midLeft + 24, 74, 140, 252),
              MouseStyle{.dim = false, .highlightCpi = true, .lit = true});
    Caption(p, QRectF(midLeft + 4, 28, 180, 16), QStringLiteral("CPI BUTTON"), colour::kTextDim);
    Body(p, QRectF(midLeft + 4, 346, midRight - midLeft - 8, 120),
         QStringLiteral("The CPI button steps through the enabled levels. Its light takes the "
                        "colour of the active step."),
         colour::kTextMuted);

    // Right: sensor options.
    Title(p, QRectF(732, 22, 280, 30), QStringLiteral("SENSOR SETTINGS"));
    Text(p, QRectF(732, 50, 280, 16), QStringLiteral("Tracking behaviour"), Font(12),
         colour::kTextMuted);
    Caption(p, QRectF(732, 100, 200, 16), QStringLiteral("SMOOTHING"), colour::kTextDim);
    CheckBox(p, R(sensor_page::kSmoothing), state == Paint::Pressed, state);
    Pill(p, R(sensor_page::kSmoothingIndicator), state == Paint::Pressed, state == Paint::Disabled);
    Body(p, QRectF(820, 127, 180, 34), QStringLiteral("Evens out small jitters of the cursor."),
         colour::kTextMuted, 12);
    Divider(p, QPointF(732, 170), QPointF(998, 170));
    Caption(p, QRectF(733, 180, 220, 16), QStringLiteral("LIFT-OFF DISTANCE"), colour::kTextDim);
    ComboField(p, R(sensor_page::kLiftOff), state, false);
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
    PrimaryButton(p, R(sensor_page::kApply), QStringLiteral("APPLY"),
                  state == Paint::Disabled ? Paint::Normal : state, 17);

    if (seeThrough) {
        p.save();
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        for (const sensor_page::CpiTile& tile : sensor_page::kTiles) p.drawPath(TileLedPath(tile));
        p.restore();
    }
}

// ---------------------------------------------------------------------------------------------
// Support page

void DrawSupportPage(QPainter& p, Paint state)
{
    namespace support_page = layout::support_page;
    PageSurface(p, support_page::kSize);
    Title(p, QRectF(40, 18, 600, 34), QStringLiteral("SUPPORT & UPDATE"));

    // Versions and their actions.
    Card(p, QRectF(40, 66, 480, 160), 10);
    const QRectF fw = R(support_page::kFirmwareVersion);
    const QRectF sw = R(support_page::kSoftwareVersion);
    Text(p, QRectF(60, fw.center().y() - 16, 200, 16), QStringLiteral("FIRMWARE VERSION"),
         Font(12, QFont::Bold, 1.2), colour::kText);
    Text(p, QRectF(60, fw.center().y() + 2, 210, 16),
         QStringLiteral("The program inside your mouse"), Font(11), colour::kTextMuted);
    Text(p, QRectF(60, sw.center().y() - 16, 200, 16), QStringLiteral("SOFTWARE VERSION"),
         Font(12, QFont::Bold, 1.2), colour::kText);
    Text(p, QRectF(60, sw.center().y() + 2, 210, 16), QStringLiteral("This configuration program"),
         Font(11), colour::kTextMuted);
    for (const QRectF& value : {fw, sw}) {
        Field(p, QRectF(value.left() - 8, value.center().y() - 13, value.width() + 16, 26), 13);
    }
    Divider(p, QPointF(56, 145), QPointF(504, 145));
    PrimaryButton(p, R(support_page::kUpdate), QStringLiteral("UPDATE"), state, 15);
    SecondaryButton(p, R(support_page::kDownload), QStringLiteral("DOWNLOAD"), state, 14);

    // Restore defaults.
    Card(p, QRectF(552, 66, 478, 160), 10);
    IconRestore(p, QRectF(574, 88, 24, 24), colour::kAccent);
    Text(p, QRectF(608, 88, 300, 24), QStringLiteral("RESTORE DEFAULTS"),
         Font(12, QFont::Bold, 1.2), colour::kText);
    Body(p, QRectF(574, 122, 300, 80),
         QStringLiteral("Sets the buttons, CPI steps and sensor options of the active profile "
                        "back to their defaults and writes them to the mouse."),
         colour::kTextMuted);
    SecondaryButton(p, R(support_page::kDefault), QStringLiteral("DEFAULT"), state, 14);

    // How a firmware update goes.
    Caption(p, QRectF(40, 250, 400, 16), QStringLiteral("HOW TO UPDATE THE FIRMWARE"),
            colour::kTextDim);
    struct Step {
        QString title;
        QString text;
    };
    const Step steps[] = {
        {QStringLiteral("Keep the mouse connected"),
         QStringLiteral("Plug the VX7 straight into a USB port of this computer.")},
        {QStringLiteral("Press UPDATE"),
         QStringLiteral("The firmware update tool opens and finds the mouse by itself.")},
        {QStringLiteral("Wait for the result"),
         QStringLiteral("Do not unplug the mouse until the tool reports that it is done.")},
    };
    const double cardWidth = (1030 - 40 - 2 * 20) / 3.0;
    for (int i = 0; i < 3; ++i) {
        const QRectF card(40 + i * (cardWidth + 20), 276, cardWidth, 150);
        Card(p, card, 10, QColor(30, 30, 30));
        Text(p, QRectF(card.left() + 20, card.top() + 14, 60, 48), QString::number(i + 1),
             Font(40, QFont::Black), colour::kAccent);
        Text(p, QRectF(card.left() + 20, card.top() + 70, cardWidth - 40, 20), steps[i].title,
             Font(14, QFont::Bold), colour::kText);
        Body(p, QRectF(card.left() + 20, card.top() + 96, cardWidth - 40, 48), steps[i].text,
             colour::kTextMuted);
    }
    IconDownload(p, QRectF(40, 452, 18, 18), colour::kTextMuted);
    Text(p, QRectF(66, 452, 900, 18),
         QStringLiteral("DOWNLOAD opens the downloads page of our support site with the newest "
                        "software and firmware."),
         Font(12), colour::kTextMuted);
}

// ---------------------------------------------------------------------------------------------
// Help page

void DrawHelpPage(QPainter& p, Paint state)
{
    namespace help_page = layout::help_page;
    PageSurface(p, help_page::kSize);

    // Emblem.
    const QRectF emblem = R(help_page::kEmblem);
    Card(p, emblem, 14, QColor(32, 32, 32));
    p.save();
    QRadialGradient glow(emblem.center(), emblem.width() * 0.5);
    glow.setColorAt(0, QColor(253, 196, 21, 60));
    glow.setColorAt(1, QColor(253, 196, 21, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(emblem.center(), emblem.width() * 0.45, emblem.height() * 0.45);
    p.restore();
    IconHelp(p, QRectF(emblem.center().x() - 58, emblem.top() + 34, 116, 116), colour::kAccent);
    Text(p, QRectF(emblem.left(), emblem.bottom() - 48, emblem.width(), 24),
         QStringLiteral("VX7 HELP"), Font(14, QFont::Bold, 2), colour::kText, Qt::AlignCenter);

    Title(p, QRectF(256, 24, 320, 34), QStringLiteral("HELP"), 26);
    Text(p, QRectF(256, 62, 320, 18), QStringLiteral("Getting the most out of your VX7"), Font(13),
         colour::kTextDim);
    struct Hint {
        QString tab;
        QString text;
    };
    const Hint hints[] = {
        {QStringLiteral("BUTTON SETTING"),
         QStringLiteral("Choose what the wheel and side buttons do, or bind a key.")},
        {QStringLiteral("ADVANCED"),
         QStringLiteral("Set up to four CPI steps with their LED colours, the lift-off "
                        "distance and smoothing.")},
        {QStringLiteral("SUPPORT"),
         QStringLiteral("See the versions, update the firmware or restore the defaults.")},
        {QStringLiteral("APPLY"),
         QStringLiteral("Sends your changes to the mouse, which keeps them on board.")},
    };
    double y = 104;
    for (const Hint& hint : hints) {
        p.save();
        p.setPen(Qt::NoPen);
        p.setBrush(colour::kAccent);
        p.drawRoundedRect(QRectF(256, y + 3, 3, 14), 1.5, 1.5);
        p.restore();
        Text(p, QRectF(268, y, 300, 20), hint.tab, Font(12, QFont::Bold, 1.2), colour::kText);
        Body(p, QRectF(268, y + 21, 300, 40), hint.text, colour::kTextMuted);
        y += 74;
    }

    // The one thing people look for: how to really quit.
    Card(p, QRectF(256, 420, 774, 62), 10, QColor(30, 30, 30));
    IconInfo(p, QRectF(274, 441, 20, 20), colour::kAccent);
    Text(p, QRectF(308, 430, 700, 20),
         QStringLiteral("CLOSING THE WINDOW KEEPS THE PROGRAM RUNNING"), Font(12, QFont::Bold, 1.2),
         colour::kText);
    Text(p, QRectF(308, 452, 700, 18),
         QStringLiteral("It waits in the notification area. To end it, choose Exit Software in "
                        "the menu of its icon."),
         Font(12), colour::kTextMuted);

    // Contact card with the FAQ and e-mail links.
    Card(p, QRectF(596, 104, 434, 290), 12, QColor(31, 31, 31));
    Caption(p, QRectF(616, 124, 380, 16), QStringLiteral("FREQUENTLY ASKED QUESTIONS"),
            colour::kTextDim);
    Body(p, QRectF(616, 146, 390, 34),
         QStringLiteral("Quick answers about buttons, CPI, LED colours and firmware updates."),
         colour::kTextMuted);

    const QRectF faq = R(help_page::kFaq);
    {
        p.save();
        QColor border{72, 72, 72};
        QColor fill{42, 42, 42};
        QColor text = colour::kText;
        QColor glyph = colour::kAccent;
        if (state == Paint::Hover) {
            border = colour::kAccent;
            fill = QColor(56, 50, 30);
            text = colour::kAccentHover;
        } else if (state == Paint::Pressed) {
            border = colour::kAccentPressed;
            fill = colour::kAccent;
            text = colour::kOnAccent;
            glyph = colour::kOnAccent;
        } else if (state == Paint::Disabled) {
            border = colour::kLine;
            text = colour::kTextOff;
            glyph = colour::kTextOff;
        }
        const QRectF body = faq.adjusted(1.5, 1.5, -1.5, -1.5);
        p.setBrush(fill);
        p.setPen(QPen(border, state == Paint::Normal ? 1 : 1.6));
        p.drawRoundedRect(body, 8, 8);
        IconHelp(p, QRectF(body.left() + 14, body.center().y() - 11, 22, 22), glyph);
        Text(p, QRectF(body.left() + 48, body.top(), 300, body.height()),
             QStringLiteral("FAQ  \u2013  open the answers online"), Font(14, QFont::Bold, 0.8),
             text);
        p.setPen(QPen(glyph, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const QPointF c(body.right() - 22, body.center().y());
        p.drawLine(c + QPointF(-4, -6), c + QPointF(2, 0));
        p.drawLine(c + QPointF(2, 0), c + QPointF(-4, 6));
        p.restore();
    }

    Divider(p, QPointF(616, 262), QPointF(1010, 262));
    Caption(p, QRectF(616, 282, 380, 16), QStringLiteral("CONTACT"), colour::kTextDim);
    Body(p, QRectF(616, 304, 390, 20), QStringLiteral("Still stuck? Write to our support team."),
         colour::kTextMuted);
    const QRectF mail = R(help_page::kEmail);
    {
        QColor text = colour::kTextDim;
        if (state == Paint::Hover) text = colour::kAccentHover;
        if (state == Paint::Pressed) text = colour::kAccentPressed;
        if (state == Paint::Disabled) text = colour::kTextOff;
        if (state == Paint::Pressed) {
            p.save();
            p.setPen(Qt::NoPen);
            p.setBrush(colour::kAccentShade);
            p.drawRoundedRect(mail.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
            p.restore();
        }
        IconMail(p, QRectF(mail.left() + 4, mail.top() + 3, 17, 17), text);
        const QFont font = Font(13, QFont::Bold, 1.4);
        const QString caption = QStringLiteral("E-MAIL SUPPORT");
        Text(p, QRectF(mail.left() + 30, mail.top(), 240, mail.height()), caption, font, text);
        if (state == Paint::Hover) {
            p.fillRect(QRectF(mail.left() + 30, mail.bottom() - 3, TextWidth(font, caption), 1.5),
                       text);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// No-mouse page

void DrawNoMousePage(QPainter& p)
{
    namespace no_mouse_page = layout::no_mouse_page;
    PageSurface(p, no_mouse_page::kSize);
    const double cx = no_mouse_page::kSize.width / 2.0;

    p.save();
    QRadialGradient glow(QPointF(cx, 210), 220);
    glow.setColorAt(0, QColor(253, 196, 21, 22));
    glow.setColorAt(1, QColor(253, 196, 21, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(QPointF(cx, 210), 220, 180);
    p.restore();

    const MouseAnchors m =
        DrawMouse(p, QRectF(cx - 66, 132, 132, 226), MouseStyle{.dim = true, .lit = false});
    // The cable, pulled out: its plug hangs below the computer's port, with sparks between.
    p.save();
    const double top = m.body.top();
    QPainterPath cable;
    cable.moveTo(QPointF(cx, top + 2));
    cable.cubicTo(QPointF(cx, top - 12), QPointF(cx + 5, top - 14), QPointF(cx + 2, top - 26));
    p.setPen(QPen(QColor(92, 92, 92), 4, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(cable);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(104, 104, 104));
    p.drawRoundedRect(QRectF(cx - 11, top - 54, 24, 30), 4, 4);
    p.setBrush(QColor(168, 168, 168));
    p.drawRect(QRectF(cx - 7, top - 66, 16, 12));
    p.setBrush(QColor(60, 60, 60));
    p.drawRect(QRectF(cx - 3, top - 62, 8, 3));
    // The port.
    p.setPen(QPen(QColor(120, 120, 120), 2));
    p.setBrush(QColor(14, 14, 14));
    p.drawRoundedRect(QRectF(cx - 21, 20, 44, 24), 4, 4);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(70, 70, 70));
    p.drawRect(QRectF(cx - 10, 29, 22, 7));
    p.setPen(QPen(colour::kAccent, 2.2, Qt::SolidLine, Qt::RoundCap));
    const double gap = (44 + top - 66) / 2;
    p.drawLine(QPointF(cx - 22, gap - 7), QPointF(cx - 12, gap - 3));
    p.drawLine(QPointF(cx + 24, gap - 7), QPointF(cx + 14, gap - 3));
    p.drawLine(QPointF(cx - 20, gap + 7), QPointF(cx - 10, gap + 4));
    p.drawLine(QPointF(cx + 22, gap + 7), QPointF(cx + 12, gap + 4));
    p.restore();

    Text(p, QRectF(0, 384, no_mouse_page::kSize.width, 36), QStringLiteral("NO MOUSE DETECTED"),
         Font(28, QFont::Bold, 2), colour::kText, Qt::AlignCenter);
    Text(p, QRectF(0, 428, no_mouse_page::kSize.width, 22),
         QStringLiteral("Connect your VX7 gaming mouse to a USB port of this computer."), Font(15),
         colour::kTextDim, Qt::AlignCenter);
    Text(p, QRectF(0, 452, no_mouse_page::kSize.width, 22),
         QStringLiteral("Its settings appear here as soon as the mouse is found."), Font(15),
         colour::kTextMuted, Qt::AlignCenter);
}

// ---------------------------------------------------------------------------------------------
// Popups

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
    p.drawRect(all.adjusted(0.5, 0.5, -0.5, -0.5));
    p.restore();
}

enum class Message { RestoreDefaults, NoMouse, Error, ResetConfirm };

void DrawMessage(QPainter& p, Message message, Paint state)
{
    namespace message_popup = layout::message_popup;
    PopupFrame(p, message_popup::kSize);
    const QRectF icon(24, 32, 40, 40);
    QString title;
    QString text;
    switch (message) {
        case Message::RestoreDefaults:
            p.save();
            p.setPen(QPen(colour::kAccent, 1.5));
            p.setBrush(QColor(52, 44, 18));
            p.drawEllipse(icon);
            p.restore();
            IconRestore(p, icon.adjusted(9, 9, -9, -9), colour::kAccent);
            title = QStringLiteral("RESTORE DEFAULTS");
            text = QStringLiteral(
                "Restore the default settings of the active profile? Its "
                "buttons, CPI steps and sensor options are reset and written "
                "to the mouse.");
            break;
        case Message::NoMouse:
            p.save();
            p.setPen(QPen(colour::kAccent, 1.5));
            p.setBrush(QColor(52, 44, 18));
            p.drawEllipse(icon);
            IconMouse(p, icon.adjusted(9, 8, -9, -8), colour::kAccent);
            p.setPen(QPen(colour::kAccent, 2, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(icon.topLeft() + QPointF(10, 10), icon.bottomRight() - QPointF(10, 10));
            p.restore();
            title = QStringLiteral("NO MOUSE FOUND");
            text = QStringLiteral(
                "No VX7 mouse is connected. Connect the mouse to a USB port "
                "and try again.");
            break;
        case Message::ResetConfirm:
            p.save();
            p.setPen(QPen(colour::kAccent, 1.5));
            p.setBrush(QColor(52, 44, 18));
            p.drawEllipse(icon);
            p.restore();
            IconRestore(p, icon.adjusted(9, 9, -9, -9), colour::kAccent);
            title = QStringLiteral("RESET TO DEFAULT");
            text = QStringLiteral(
                "Reset the active profile to its default settings and write "
                "them to the mouse? Your changes to it are lost.");
            break;
        case Message::Error:
            IconWarning(p, icon.adjusted(2, 2, -2, -2), colour::kAccent, colour::kOnAccent);
            title = QStringLiteral("ERROR");
            text = QStringLiteral(
                "The mouse did not answer as expected. Reconnect it and try "
                "again.");
            break;
    }
    Text(p, QRectF(80, 34, 300, 24), title, Font(17, QFont::Bold, 1.2), colour::kText);
    Body(p, QRectF(80, 66, 300, 100), text, colour::kTextDim, 14);
    Divider(p, QPointF(16, 172), QPointF(message_popup::kSize.width - 16, 172));

    if (message == Message::RestoreDefaults) {
        PrimaryButton(p, R(message_popup::kDefaultConfirmYes), QStringLiteral("OK"), state, 13);
        SecondaryButton(p, R(message_popup::kDefaultConfirmNo), QStringLiteral("CANCEL"), state,
                        13);
    } else if (message == Message::NoMouse) {
        PrimaryButton(p, R(message_popup::kNoMouseYes), QStringLiteral("OK"), state, 13);
    } else if (message == Message::ResetConfirm) {
        // Here NO stands left of Yes, and a close box answers like NO.
        SecondaryButton(p, R(message_popup::kResetConfirmNo), QStringLiteral("CANCEL"), state, 13);
        PrimaryButton(p, R(message_popup::kResetConfirmYes), QStringLiteral("RESET"), state, 13);
        DrawWindowGlyph(p, message_popup::kResetConfirmClose, true, state);
    } else {
        PrimaryButton(p, R(layout::error_popup::kOk), QStringLiteral("OK"), state, 13);
    }
}

QColor PaletteColour(int index)
{
    // Palette entries as the LED shows them; the colour references are red in the low byte.
    const std::uint32_t ref = layout::palette::ColourRef(index);
    return QColor(static_cast<int>(ref & 0xFF), static_cast<int>((ref >> 8) & 0xFF),
                  static_cast<int>((ref >> 16) & 0xFF));
}

void DrawSwatch(QPainter& p, const QRectF& box, const QColor& c, Paint state)
{
    p.save();
    const QRectF chip = box.adjusted(6, 6, -6, -6);
    if (state == Paint::Hover || state == Paint::Pressed) {
        p.setPen(QPen(state == Paint::Pressed ? colour::kText : QColor(190, 190, 190),
                      state == Paint::Pressed ? 2.5 : 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box.adjusted(2.5, 2.5, -2.5, -2.5), 9, 9);
    }
    QLinearGradient fill(chip.topLeft(), chip.bottomLeft());
    fill.setColorAt(0, c.lighter(112));
    fill.setColorAt(1, c.darker(state == Paint::Pressed ? 125 : 110));
    p.setPen(QPen(QColor(0, 0, 0, 150), 1));
    p.setBrush(fill);
    p.drawRoundedRect(chip.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    if (state == Paint::Pressed) {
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

void DrawColourPopup(QPainter& p, Paint state)
{
    namespace colour_popup = layout::colour_popup;
    PopupFrame(p, colour_popup::kSize);
    Text(p, QRectF(16, 9, 300, 32), QStringLiteral("CPI LED COLOUR"), Font(16, QFont::Bold, 1.2),
         colour::kText);
    DrawWindowGlyph(p, colour_popup::kClose, true, state);
    for (const colour_popup::Swatch& swatch : colour_popup::kSwatches) {
        DrawSwatch(p, R(swatch.control), PaletteColour(swatch.paletteIndex), state);
    }
    PrimaryButton(p, R(colour_popup::kSave), QStringLiteral("SAVE"), state, 16);
    SecondaryButton(p, R(colour_popup::kCancel), QStringLiteral("CANCEL"), state, 16);
}

void DrawHotkeyPopup(QPainter& p, layout::SheetId sheet)
{
    namespace hotkey_popup = layout::hotkey_popup;
    // Key_Down gives both the hover and the pressed pictures, and the checked boxes.
    const bool down = sheet == layout::SheetId::KeyDown;
    const bool over = sheet == layout::SheetId::KeyOver;
    PopupFrame(p, hotkey_popup::kSize);
    Text(p, QRectF(43, 16, 380, 26), QStringLiteral("CUSTOM HOTKEY"), Font(17, QFont::Bold, 1.2),
         colour::kText);
    Text(p, QRectF(43, 44, 380, 18), QStringLiteral("Press a key, tick its modifiers, then save."),
         Font(12), colour::kTextDim);
    const QRectF field = R(hotkey_popup::kKeyField);
    Caption(p, QRectF(field.left(), field.top() - 18, 200, 14), QStringLiteral("KEY"));
    Field(p, field, 6);
    IconKeyboard(p, QRectF(field.right() - 34, field.center().y() - 11, 22, 22),
                 QColor(86, 86, 86));
    struct Box {
        const Control* control;
        const char* label;
    };
    const Box boxes[] = {{&hotkey_popup::kShift, "SHIFT"},
                         {&hotkey_popup::kCtrl, "CTRL"},
                         {&hotkey_popup::kAlt, "ALT"},
                         {&hotkey_popup::kWin, "WIN"}};
    for (const Box& b : boxes) {
        const QRectF r = R(*b.control);
        CheckBox(p, r, down, over ? Paint::Hover : Paint::Normal);
        Text(p, QRectF(r.right() + 6, r.top(), 60, r.height()), QString::fromLatin1(b.label),
             Font(12, QFont::Bold, 1.2), down ? colour::kText : colour::kTextDim);
    }
    const Paint buttons = down || over ? Paint::Hover : Paint::Normal;
    PrimaryButton(p, R(hotkey_popup::kSave), QStringLiteral("SAVE"), buttons);
    SecondaryButton(p, R(hotkey_popup::kCancel), QStringLiteral("CANCEL"), buttons);
}

}  // namespace

QImage RenderSheet(layout::SheetId id)
{
    const layout::SheetInfo& info = layout::Sheet(id);
    QImage image = NewCanvas(layout::SheetSize(id));
    QPainter p(&image);
    Prepare(p);
    const Paint state = PaintOf(info.state);
    switch (info.family) {
        case layout::Family::MainWindow:
            DrawMainWindow(p, state);
            break;
        case layout::Family::SensorPage:
            DrawSensorPage(p, state, id == layout::SheetId::MSensorNormal);
            break;
        case layout::Family::NoMouseMessage:
            DrawMessage(p, Message::NoMouse, state);
            break;
        case layout::Family::ButtonPage:
            DrawButtonPage(p, state);
            break;
        case layout::Family::SupportPage:
            DrawSupportPage(p, state);
            break;
        case layout::Family::MessagePopup:
            DrawMessage(p, Message::RestoreDefaults, state);
            break;
        case layout::Family::ColourPopup:
            DrawColourPopup(p, state);
            break;
        case layout::Family::HelpPage:
            DrawHelpPage(p, state);
            break;
        case layout::Family::ErrorMessage:
            DrawMessage(p, Message::Error, state);
            break;
        case layout::Family::NoMousePage:
            DrawNoMousePage(p);
            break;
        case layout::Family::HotkeyPopup:
            DrawHotkeyPopup(p, id);
            break;
        case layout::Family::ResetMessage:
            DrawMessage(p, Message::ResetConfirm, state);
            break;
    }
    p.end();
    return image;
}

QImage SensorPreview(const QImage& normalSheet)
{
    namespace sensor_page = layout::sensor_page;
    // The colours the page gives its frames before a profile is loaded.
    const QColor first[] = {QColor(255, 255, 0), QColor(0, 0, 255), QColor(255, 0, 0),
                            QColor(0, 128, 0)};
    QImage preview(normalSheet.size(), QImage::Format_ARGB32_Premultiplied);
    preview.fill(colour::kSurface);
    QPainter p(&preview);
    for (std::size_t i = 0; i < sensor_page::kTiles.size(); ++i) {
        for (const Control& bar : sensor_page::kTiles[i].frame) p.fillRect(R(bar), first[i]);
    }
    p.drawImage(0, 0, normalSheet);
    p.end();
    return preview;
}

// ---------------------------------------------------------------------------------------------
// The update program

namespace {

enum class Screen { Ready, Success, Failure };

// A faint rule under the place where a version label draws its value.
void ValueSlot(QPainter& p, const QRectF& value)
{
    p.fillRect(QRectF(value.left() - 3, value.bottom() + 3, value.width() + 6, 1),
               QColor(80, 80, 80));
}

void DrawUpdater(QPainter& p, Screen screen, Paint state)
{
    namespace updater_window = layout::updater_window;
    const QRectF all(0, 0, updater_window::kSize.width, updater_window::kSize.height);
    Surface(p, all);

    // The mouse fills the left part on a deeper panel.
    const QRectF left(0, 0, 172, all.height());
    QLinearGradient panel(left.topLeft(), left.topRight());
    panel.setColorAt(0, QColor(16, 16, 16));
    panel.setColorAt(1, QColor(22, 22, 22));
    p.fillRect(left, panel);
    p.save();
    QRadialGradient glow(QPointF(86, 150), 110);
    glow.setColorAt(0, QColor(253, 196, 21, screen == Screen::Failure ? 10 : 34));
    glow.setColorAt(1, QColor(253, 196, 21, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(QPointF(86, 150), 110, 130);
    p.restore();
    DrawMouse(p, QRectF(30, 40, 112, 204),
              MouseStyle{.dim = screen == Screen::Failure, .lit = screen != Screen::Failure});
    Divider(p, QPointF(172, 0), QPointF(172, all.height()));
    p.fillRect(QRectF(0, 0, all.width(), 3), colour::kAccent);

    Text(p, QRectF(187, 18, 260, 26), QStringLiteral("FIRMWARE UPDATE"), Font(18, QFont::Bold, 1.4),
         colour::kText);
    p.fillRect(QRectF(187, 47, 36, 3), colour::kAccent);

    const QColor label = colour::kTextDim;
    const QFont labelFont = Font(12);
    switch (screen) {
        case Screen::Ready: {
            const QRectF current = ToRectF(updater_window::kReadyCurrentVersion.rect);
            const QRectF latest = ToRectF(updater_window::kReadyLatestVersion.rect);
            Text(p, QRectF(180, current.center().y() - 9, current.left() - 184, 18),
                 QStringLiteral("Current firmware version:"), labelFont, label,
                 Qt::AlignRight | Qt::AlignVCenter);
            Text(p, QRectF(180, latest.center().y() - 9, latest.left() - 184, 18),
                 QStringLiteral("Latest firmware version:"), labelFont, label,
                 Qt::AlignRight | Qt::AlignVCenter);
            ValueSlot(p, current);
            ValueSlot(p, latest);

            const QRectF track = ToRectF(updater_window::kReadyProgress.rect);
            if (state == Paint::Pressed) {
                QLinearGradient fill(track.topLeft(), track.topRight());
                fill.setColorAt(0, colour::kAccentPressed);
                fill.setColorAt(1, colour::kAccentHover);
                p.fillRect(track, fill);
            } else {
                p.fillRect(track, QColor(10, 10, 10));
                p.fillRect(QRectF(track.left(), track.top(), track.width(), 1), QColor(6, 6, 6));
                p.fillRect(QRectF(track.left(), track.bottom() - 1, track.width(), 1),
                           QColor(48, 48, 48));
            }
            Text(p, QRectF(187, 158, 260, 30),
                 QStringLiteral("Keep the mouse connected until the update is done."), Font(11),
                 colour::kTextMuted, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap);
            PrimaryButton(p, ToRectF(updater_window::kReadyUpdate.rect), QStringLiteral("UPDATE"),
                          state, 13);
            SecondaryButton(p, ToRectF(updater_window::kReadyCancel.rect), QStringLiteral("CANCEL"),
                            state, 13);
            break;
        }
        case Screen::Success: {
            IconCheckCircle(p, QRectF(187, 66, 26, 26), colour::kSuccess);
            Text(p, QRectF(222, 66, 220, 26), QStringLiteral("UPDATE COMPLETE"),
                 Font(15, QFont::Bold, 1.2), colour::kSuccess);
            const QRectF current = ToRectF(updater_window::kSuccessCurrentVersion.rect);
            Text(p, QRectF(180, current.center().y() - 9, current.left() - 184, 18),
                 QStringLiteral("Current firmware version:"), labelFont, label,
                 Qt::AlignRight | Qt::AlignVCenter);
            ValueSlot(p, current);
            Text(p, QRectF(187, 140, 260, 40),
                 QStringLiteral("Your VX7 runs the new firmware and is ready to use."), Font(12),
                 colour::kTextMuted, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap);
            PrimaryButton(p, ToRectF(updater_window::kSuccessOk.rect), QStringLiteral("OK"), state,
                          13);
            break;
        }
        case Screen::Failure: {
            IconWarning(p, QRectF(187, 64, 30, 28), colour::kAccent, colour::kOnAccent);
            Text(p, QRectF(226, 66, 220, 26), QStringLiteral("UPDATE ERROR"),
                 Font(15, QFont::Bold, 1.2), colour::kAccent);
            Text(p, QRectF(187, 106, 255, 84), QStringLiteral("The update tool has met an error."),
                 Font(13), colour::kText, Qt::AlignLeft | Qt::AlignTop);
            Text(p, QRectF(187, 132, 255, 60),
                 QStringLiteral("Please reconnect the device\nand restart the tool."), Font(13),
                 colour::kTextDim, Qt::AlignLeft | Qt::AlignTop);
            PrimaryButton(p, ToRectF(updater_window::kFailureOk.rect), QStringLiteral("OK"), state,
                          13);
            break;
        }
    }
    p.save();
    p.setPen(QPen(QColor(70, 70, 70), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(all.adjusted(0.5, 0.5, -0.5, -0.5));
    p.restore();
}

}  // namespace

QImage RenderUpdaterPicture(int id)
{
    namespace updater_window = layout::updater_window;
    QImage image = NewCanvas(updater_window::kSize);
    QPainter p(&image);
    Prepare(p);
    for (const updater_window::Screen& screen : updater_window::kScreens) {
        const Screen which =
            screen.normalPicture == updater_window::kReady.normalPicture     ? Screen::Ready
            : screen.normalPicture == updater_window::kSuccess.normalPicture ? Screen::Success
                                                                             : Screen::Failure;
        if (id == screen.normalPicture) DrawUpdater(p, which, Paint::Normal);
        if (id == screen.hoverPicture) DrawUpdater(p, which, Paint::Hover);
        if (id == screen.pressedPicture) DrawUpdater(p, which, Paint::Pressed);
    }
    p.end();
    return image;
}

}  // namespace vx7::artwork
