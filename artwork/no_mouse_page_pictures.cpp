// The page shown while no mouse is connected.

#include <QPainterPath>
#include <QRadialGradient>

#include "mouse.h"
#include "sheet_kit.h"
#include "vx7/layout/windows.h"
#include "window_pictures.h"

namespace vx7::artwork {

// Paints from back to front: the page surface, which covers the whole sheet, then the glow, the
// mouse, the cable with its port, and the text. The page has a single look, so no paint state is
// passed in.
void DrawNoMousePage(QPainter& p)
{
    namespace no_mouse_page = layout::no_mouse_page;
    PageSurface(p, no_mouse_page::kSize);
    const double centreX = no_mouse_page::kSize.width / 2.0;

    p.save();
    QRadialGradient glow(QPointF(centreX, 210), 220);
    glow.setColorAt(0, QColor(253, 196, 21, 22));
    glow.setColorAt(1, QColor(253, 196, 21, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    // The ellipse is flatter than the gradient's radius of 220, so at its top and bottom the glow
    // is cut at about alpha 4 instead of reaching zero.
    p.drawEllipse(QPointF(centreX, 210), 220, 180);
    p.restore();

    const MouseAnchors m =
        DrawMouse(p, QRectF(centreX - 66, 132, 132, 226), MouseStyle{.dim = true, .lit = false});
    // The cable, pulled out: its plug hangs below the computer's port, with sparks between.
    p.save();
    // The cable and plug hang from the mouse as drawn, not from the bounds asked for. Here the
    // height is the tighter side, so top is 132, the plug's body spans 78 to 108 and its metal tip
    // starts at 66.
    const double top = m.body.top();
    QPainterPath cable;
    cable.moveTo(QPointF(centreX, top + 2));
    // Ends at top - 26, just inside the plug's lower edge at top - 24, so the plug drawn next
    // hides the cable's end.
    cable.cubicTo(QPointF(centreX, top - 12), QPointF(centreX + 5, top - 14),
                  QPointF(centreX + 2, top - 26));
    p.setPen(QPen(QColor(92, 92, 92), 4, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(cable);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(104, 104, 104));
    p.drawRoundedRect(QRectF(centreX - 11, top - 54, 24, 30), 4, 4);
    p.setBrush(QColor(168, 168, 168));
    p.drawRect(QRectF(centreX - 7, top - 66, 16, 12));
    p.setBrush(QColor(60, 60, 60));
    p.drawRect(QRectF(centreX - 3, top - 62, 8, 3));
    // The port.
    p.setPen(QPen(QColor(120, 120, 120), 2));
    p.setBrush(QColor(14, 14, 14));
    p.drawRoundedRect(QRectF(centreX - 21, 20, 44, 24), 4, 4);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(70, 70, 70));
    p.drawRect(QRectF(centreX - 10, 29, 22, 7));
    p.setPen(QPen(colour::kAccent, 2.2, Qt::SolidLine, Qt::RoundCap));
    // Halfway between the port's lower edge (44) and the plug's tip (top - 66): with top at 132
    // this is 55. The port itself is at a fixed height, so moving it means changing the 44 too.
    const double gap = (44 + top - 66) / 2;
    // The four sparks mirror each other about centreX + 1, the middle line of the plug and the
    // port.
    p.drawLine(QPointF(centreX - 22, gap - 7), QPointF(centreX - 12, gap - 3));
    p.drawLine(QPointF(centreX + 24, gap - 7), QPointF(centreX + 14, gap - 3));
    p.drawLine(QPointF(centreX - 20, gap + 7), QPointF(centreX - 10, gap + 4));
    p.drawLine(QPointF(centreX + 22, gap + 7), QPointF(centreX + 12, gap + 4));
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

}  // namespace vx7::artwork
