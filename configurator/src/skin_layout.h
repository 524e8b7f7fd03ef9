#pragma once
// Placing the pages' skinned controls at their layout rectangles and cutting their pictures.

#include <QRect>
#include <QString>

#include "skin_images.h"
#include "vx7/layout/windows.h"
#include "vx7/skin/skinned_button.h"
#include "vx7/skin/skinned_label.h"

namespace vx7 {

[[nodiscard]] inline QRect ToQRect(const layout::Rect& r)
{
    return QRect(r.left, r.top, r.Width(), r.Height());
}

// The control's name in the layout, which is also its accessible name.
[[nodiscard]] inline QString NameOf(const layout::Control& control)
{
    return QString::fromUtf8(control.name.data(), static_cast<qsizetype>(control.name.size()));
}

template <class Control>
void PlaceControl(Control* widget, const layout::Control& control)
{
    widget->SetDlgCtrlID(control.id);
    widget->setGeometry(ToQRect(control.rect));
    widget->setAccessibleName(NameOf(control));
}

// Normal, hover and pressed pictures: each sheet cut at the button's own rectangle.
inline void DressButton(SkinImageSet& skin, SkinnedButton* button, const layout::Rect& rect,
                        layout::SheetId normal, layout::SheetId hover, layout::SheetId pressed)
{
    button->SetImages(skin.CutSkinImage(normal, rect), skin.CutSkinImage(hover, rect),
                      skin.CutSkinImage(pressed, rect));
}

}  // namespace vx7
