#include "vx7/skin/layout_controls.h"

namespace vx7 {

QRect ToQRect(const layout::Rect& r)
{
    return QRect(r.left, r.top, r.Width(), r.Height());
}

QString NameOf(const layout::Control& control)
{
    return QString::fromUtf8(control.name.data(), static_cast<qsizetype>(control.name.size()));
}

void DressButton(SkinImageSet& skin, SkinnedButtonBase& button, const layout::Rect& rect,
                 ButtonSheets sheets)
{
    // The hover and pressed sheets are opened now, so a missing one is told while the window is
    // built; their cuts are made when first shown.
    skin.Require(sheets.hover);
    skin.Require(sheets.pressed);
    button.SetImages(
        skin.CutSkinImage(sheets.normal, rect),
        [&skin, sheet = sheets.hover, rect] { return skin.CutSkinImage(sheet, rect); },
        [&skin, sheet = sheets.pressed, rect] { return skin.CutSkinImage(sheet, rect); });
}

}  // namespace vx7
