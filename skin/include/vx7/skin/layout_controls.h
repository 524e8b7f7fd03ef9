#pragma once
// Building a skinned control from its layout entry: placed at its rectangle with its id and
// name, and dressed with its pictures cut from the sheets at that rectangle. Every window of the
// configuration program builds its controls this way.

#include <QRect>
#include <QString>
#include <type_traits>

#include "vx7/layout/geometry.h"
#include "vx7/layout/sheets.h"
#include "vx7/layout/windows.h"
#include "vx7/skin/skin_images.h"
#include "vx7/skin/skinned_button_base.h"

namespace vx7 {

[[nodiscard]] QRect ToQRect(const layout::Rect& r);

// The control's name in the layout, which is also its accessible name.
[[nodiscard]] QString NameOf(const layout::Control& control);

// The sheets a button's normal, hover and pressed pictures are cut from.
struct ButtonSheets {
    layout::SheetId normal;
    layout::SheetId hover;
    layout::SheetId pressed;
};

// Gives the control its id, its rectangle and its accessible name.
template <class Control>
Control* PlaceControl(Control* widget, const layout::Control& control)
{
    widget->setControlId(control.id);
    widget->setGeometry(ToQRect(control.rect));
    widget->setAccessibleName(NameOf(control));
    if constexpr (std::is_base_of_v<SkinnedButtonBase, Control>) {
        widget->SetControlLook(control.look);
    }
    return widget;
}

// Normal, hover and pressed pictures: each sheet cut at `rect`.
void DressButton(SkinImageSet& skin, SkinnedButtonBase& button, const layout::Rect& rect,
                 ButtonSheets sheets);

// A new button of type `Button` (a SkinnedButtonBase) placed and dressed from its layout entry.
template <class Button>
Button* BuildButton(QWidget* parent, SkinImageSet& skin, const layout::Control& control,
                    ButtonSheets sheets)
{
    auto* button = PlaceControl(new Button(parent), control);
    DressButton(skin, *button, control.rect, sheets);
    return button;
}

}  // namespace vx7
