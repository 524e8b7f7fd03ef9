// The message popups: restore defaults, no mouse, error and the reset confirmation.

#include "sheet_kit.h"
#include "vx7/layout/windows.h"
#include "window_pictures.h"

namespace vx7::artwork {

namespace message_popup = layout::message_popup;

namespace {

// The accent ring the friendly messages put their icon in.
void IconRing(QPainter& p, const QRectF& icon)
{
    // Pen and brush stay changed on return, so callers wrap this in save and restore.
    p.setPen(QPen(colour::kAccent, 1.5));
    p.setBrush(QColor(52, 44, 18));
    p.drawEllipse(icon);
}

// The insets are meant for the 40 by 40 box DrawMessage passes; the glyphs shrink with the box,
// but the margins around them do not.
void DrawMessageIcon(QPainter& p, Message message, const QRectF& icon)
{
    switch (message) {
        case Message::RestoreDefaults:
        case Message::ResetConfirm:
            p.save();
            IconRing(p, icon);
            p.restore();
            // Nine pixels off each side of the 40 pixel box leave a 22 pixel glyph inside the
            // ring.
            IconRestore(p, icon.adjusted(9, 9, -9, -9), colour::kAccent);
            break;
        case Message::NoMouse:
            p.save();
            IconRing(p, icon);
            IconMouse(p, icon.adjusted(9, 8, -9, -8), colour::kAccent);
            p.setPen(QPen(colour::kAccent, 2, Qt::SolidLine, Qt::RoundCap));
            // Drawn after the mouse so that the stroke crosses it out. For the box at 24, 32 it
            // runs from 34, 42 to 54, 62, about 14 pixels from the centre at each end and so well
            // within the ring's radius of 20.
            p.drawLine(icon.topLeft() + QPointF(10, 10), icon.bottomRight() - QPointF(10, 10));
            p.restore();
            break;
        case Message::Error:
            // The warning icon gets no ring and fills 36 of the 40 pixels itself.
            IconWarning(p, icon.adjusted(2, 2, -2, -2), colour::kAccent, colour::kOnAccent);
            break;
    }
}

struct Wording {
    QString title;
    QString text;
};

Wording WordingOf(Message message)
{
    switch (message) {
        case Message::RestoreDefaults:
            return {QStringLiteral("RESTORE DEFAULTS"),
                    QStringLiteral("Restore the default settings of the active profile? Its "
                                   "buttons, CPI steps and sensor options are reset and written "
                                   "to the mouse.")};
        case Message::NoMouse:
            return {QStringLiteral("NO MOUSE FOUND"),
                    QStringLiteral("No VX7 mouse is connected. Connect the mouse to a USB port "
                                   "and try again.")};
        case Message::ResetConfirm:
            return {QStringLiteral("RESET TO DEFAULT"),
                    QStringLiteral("Reset the active profile to its default settings and write "
                                   "them to the mouse? Your changes to it are lost.")};
        // Error leaves the switch for the return below it, which also gives a value outside the
        // enum a wording. With no default label, compilers can warn when a new message is not
        // handled here.
        case Message::Error:
            break;
    }
    return {QStringLiteral("ERROR"),
            QStringLiteral("The mouse did not answer as expected. Reconnect it and try again.")};
}

// Each message takes its button boxes from its own layout controls, so a button moves with the
// layout table and not with numbers here. All buttons of a popup share the one state.
void DrawMessageButtons(QPainter& p, Message message, Paint state)
{
    switch (message) {
        case Message::RestoreDefaults:
            PrimaryButton(p, ControlRect(message_popup::kDefaultConfirmYes), QStringLiteral("OK"),
                          state, 13);
            SecondaryButton(p, ControlRect(message_popup::kDefaultConfirmNo),
                            QStringLiteral("CANCEL"), state, 13);
            break;
        case Message::NoMouse:
            PrimaryButton(p, ControlRect(message_popup::kNoMouseYes), QStringLiteral("OK"), state,
                          13);
            break;
        case Message::ResetConfirm:
            // Here NO stands left of Yes, and a close box answers like NO.
            SecondaryButton(p, ControlRect(message_popup::kResetConfirmNo),
                            QStringLiteral("CANCEL"), state, 13);
            PrimaryButton(p, ControlRect(message_popup::kResetConfirmYes), QStringLiteral("RESET"),
                          state, 13);
            WindowGlyph(p, message_popup::kResetConfirmClose, true, state);
            break;
        case Message::Error:
            // This box comes from the error popup's layout, yet DrawMessage sizes the frame from
            // message_popup, so the two layouts have to agree.
            PrimaryButton(p, ControlRect(layout::error_popup::kOk), QStringLiteral("OK"), state,
                          13);
            break;
    }
}

}  // namespace

// The frame goes first, as everything else is painted over it. Icon, text and divider use fixed
// positions shared by all four messages; only the buttons are placed by the layout.
void DrawMessage(QPainter& p, Message message, Paint state)
{
    PopupFrame(p, message_popup::kSize);
    DrawMessageIcon(p, message, QRectF(24, 32, 40, 40));
    const Wording wording = WordingOf(message);
    // The text column starts at 80, 16 to the right of the icon's edge at 64.
    Text(p, QRectF(80, 34, 300, 24), wording.title, Font(17, QFont::Bold, 1.2), colour::kText);
    // The body box ends at 166, 6 above the divider at 172, so a longer wording has to fit within
    // its 100 pixels of height.
    Body(p, QRectF(80, 66, 300, 100), wording.text, colour::kTextDim, 14);
    Divider(p, QPointF(16, 172), QPointF(message_popup::kSize.width - 16, 172));
    DrawMessageButtons(p, message, state);
}

}  // namespace vx7::artwork
