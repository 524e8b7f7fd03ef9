// The button assignment page: the mouse with its numbered buttons and one row a button.

#include <QPainterPath>

#include "mouse.h"
#include "sheet_kit.h"
#include "vx7/layout/windows.h"
#include "window_pictures.h"

namespace vx7::artwork {

namespace button_page = layout::button_page;

namespace {

// The mouse, with numbered callouts to its five buttons.
void DrawMouseWithCallouts(QPainter& p)
{
    // DrawMouse hands back the points where the leaders start. The badge columns at x 78 and 440
    // are fixed numbers outside the rectangle, which spans x 130 to 370, so they need moving by
    // hand if it changes.
    const MouseAnchors mouse = DrawMouse(p, QRectF(130, 62, 240, 432));
    struct Callout {
        QPointF from;
        QPointF to;
        int number;
    };
    const double leftX = 78;
    const double rightX = 440;
    // The numbers match the rows drawn by DrawButtonRows. Four of the leaders are straight,
    // because the badge shares its anchor's height or, for the wheel, its x.
    const Callout callouts[] = {
        {mouse.left, QPointF(leftX, mouse.left.y()), 1},
        {mouse.right, QPointF(rightX, mouse.right.y()), 2},
        {mouse.wheel, QPointF(mouse.wheel.x(), 34), 3},
        {mouse.forward, QPointF(leftX, mouse.forward.y()), 4},
        {mouse.backward, QPointF(leftX, mouse.backward.y() + 22), 5},
    };
    p.save();
    for (const Callout& callout : callouts) {
        QPainterPath leader;
        leader.moveTo(callout.from);
        // The badge of button 5 sits 22 below its anchor, so its leader goes 22 left and 22 down
        // at 45 degrees, then runs level to the badge.
        if (callout.number == 5) {
            leader.lineTo(callout.from.x() - 22, callout.to.y());
            leader.lineTo(callout.to);
        } else {
            leader.lineTo(callout.to);
        }
        p.setPen(QPen(QColor(253, 196, 21, 150), 1.2, Qt::SolidLine, Qt::RoundCap));
        // The brush of the previous turn's halo is still set here and would fill the bent leader.
        p.setBrush(Qt::NoBrush);
        p.drawPath(leader);
        p.setPen(Qt::NoPen);
        p.setBrush(colour::kAccent);
        p.drawEllipse(callout.from, 3.5, 3.5);
        p.setBrush(QColor(253, 196, 21, 60));
        p.drawEllipse(callout.from, 7, 7);
        // Drawn after the leader, which runs to the badge's centre, so the disc lies over the end
        // of the line.
        Badge(p, callout.to, 13, callout.number);
    }
    p.restore();
}

// The heading and one row a button: its number, its name and its action.
void DrawButtonRows(QPainter& p, Paint state)
{
    Title(p, QRectF(490, 30, 520, 30), QStringLiteral("BUTTON ASSIGNMENT"));
    Text(p, QRectF(490, 62, 520, 18), QStringLiteral("Choose what each button of your VX7 does."),
         Font(13), colour::kTextDim);
    Caption(p, QRectF(490, 106, 120, 16), QStringLiteral("BUTTON"));
    Caption(p, QRectF(button_page::kRow1.rect.left, 106, 200, 16), QStringLiteral("ACTION"));
    Divider(p, QPointF(490, 124), QPointF(button_page::kRow1.rect.right, 124));

    const QString names[] = {QStringLiteral("Left button"), QStringLiteral("Right button"),
                             QStringLiteral("Wheel button"), QStringLiteral("Forward button"),
                             QStringLiteral("Backward button")};
    // The names are picked by row index, so kRows must not hold more rows than there are names.
    for (std::size_t i = 0; i < button_page::kRows.size(); ++i) {
        const QRectF row = ControlRect(button_page::kRows[i]);
        Badge(p, QPointF(500, row.center().y()), 10, static_cast<int>(i + 1));
        Text(p, QRectF(516, row.top(), 104, row.height()), names[i], Font(13), colour::kText);
        // Rows 0 and 1, the left and right button, are locked and show a padlock in place of the
        // arrow.
        ComboField(p, row, state, i < 2);
    }
    Divider(p, QPointF(490, 322), QPointF(button_page::kRow1.rect.right, 322));
}

// Only the Apply button depends on the state; the two texts look the same on each sheet.
void DrawTipAndApply(QPainter& p, Paint state)
{
    IconInfo(p, QRectF(490, 338, 16, 16), colour::kTextMuted);
    Body(p, QRectF(514, 338, 400, 40),
         QStringLiteral("Left and right button stay as they are. Pick Keyboard key to bind a "
                        "key with Ctrl, Shift, Alt or Win to buttons 3 to 5."),
         colour::kTextMuted);
    // The width is worked out from the Apply button's right edge, so the right-aligned line ends
    // flush with the button.
    Text(p, QRectF(490, 396, button_page::kApply.rect.right - 490, 18),
         QStringLiteral("Apply stores the settings in the mouse's on-board memory."), Font(12),
         colour::kTextMuted, Qt::AlignRight | Qt::AlignVCenter);
    PrimaryButton(p, ControlRect(button_page::kApply), QStringLiteral("APPLY"), state, 17);
}

}  // namespace

// The surface goes first because it fills the whole page and would cover anything drawn before it.
void DrawButtonPage(QPainter& p, Paint state)
{
    PageSurface(p, button_page::kSize);
    DrawMouseWithCallouts(p);
    DrawButtonRows(p, state);
    DrawTipAndApply(p, state);
}

}  // namespace vx7::artwork
