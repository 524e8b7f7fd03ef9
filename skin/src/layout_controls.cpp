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
    button.SetImages(skin.CutSkinImage(sheets.normal, rect), skin.CutSkinImage(sheets.hover, rect),
                     skin.CutSkinImage(sheets.pressed, rect));
}

}  // namespace vx7
