// The message popups: restore defaults, no mouse, error and the reset confirmation.

#include "sheet_kit.h"
#include "vx7/layout/windows.h"
#include "window_pictures.h"

namespace vx7::artwork {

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
        PrimaryButton(p, ControlRect(message_popup::kDefaultConfirmYes), QStringLiteral("OK"),
                      state, 13);
        SecondaryButton(p, ControlRect(message_popup::kDefaultConfirmNo), QStringLiteral("CANCEL"),
                        state, 13);
    } else if (message == Message::NoMouse) {
        PrimaryButton(p, ControlRect(message_popup::kNoMouseYes), QStringLiteral("OK"), state, 13);
    } else if (message == Message::ResetConfirm) {
        // Here NO stands left of Yes, and a close box answers like NO.
        SecondaryButton(p, ControlRect(message_popup::kResetConfirmNo), QStringLiteral("CANCEL"),
                        state, 13);
        PrimaryButton(p, ControlRect(message_popup::kResetConfirmYes), QStringLiteral("RESET"),
                      state, 13);
        WindowGlyph(p, message_popup::kResetConfirmClose, true, state);
    } else {
        PrimaryButton(p, ControlRect(layout::error_popup::kOk), QStringLiteral("OK"), state, 13);
    }
}

}  // namespace vx7::artwork
