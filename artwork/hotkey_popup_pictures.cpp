// The custom hotkey popup: the key field and its four modifier boxes.

#include "sheet_kit.h"
#include "vx7/layout/windows.h"
#include "window_pictures.h"

namespace vx7::artwork {

// Takes the sheet's id instead of a state because the down sheet serves two purposes. KeyDown
// gives ticked boxes in their normal look with hovered buttons, KeyOver gives empty hovered boxes
// with hovered buttons, and any other id gives the normal look.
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
    // The caption above the field and the keyboard icon, 12 in from its right edge, are both
    // placed from this rectangle.
    const QRectF field = ControlRect(hotkey_popup::kKeyField);
    Caption(p, QRectF(field.left(), field.top() - 18, 200, 14), QStringLiteral("KEY"));
    Field(p, field, 6);
    IconKeyboard(p, QRectF(field.right() - 34, field.center().y() - 11, 22, 22),
                 QColor(86, 86, 86));
    struct Box {
        const layout::Control* control;
        const char* label;
    };
    const Box boxes[] = {{&hotkey_popup::kShift, "SHIFT"},
                         {&hotkey_popup::kCtrl, "CTRL"},
                         {&hotkey_popup::kAlt, "ALT"},
                         {&hotkey_popup::kWin, "WIN"}};
    for (const Box& box : boxes) {
        // The label is placed from the box's right edge and shares its height, so the two stay in
        // line.
        const QRectF rect = ControlRect(*box.control);
        CheckBox(p, rect, down, over ? Paint::Hover : Paint::Normal);
        Text(p, QRectF(rect.right() + 6, rect.top(), 60, rect.height()),
             QString::fromLatin1(box.label), Font(12, QFont::Bold, 1.2),
             down ? colour::kText : colour::kTextDim);
    }
    // Both sheets use the hover look for the buttons, so no picture here has a button in the
    // pressed look.
    const Paint buttons = down || over ? Paint::Hover : Paint::Normal;
    PrimaryButton(p, ControlRect(hotkey_popup::kSave), QStringLiteral("SAVE"), buttons);
    SecondaryButton(p, ControlRect(hotkey_popup::kCancel), QStringLiteral("CANCEL"), buttons);
}

}  // namespace vx7::artwork
