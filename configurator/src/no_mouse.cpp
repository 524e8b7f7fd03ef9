#include "no_mouse.h"

#include "skin_images.h"

namespace vx7 {

CNoMouse::CNoMouse(SkinImageSet& skin, QWidget* parent)
    : CSknImageDialog(parent, Qt::Widget), skin_(skin)
{
}

CNoMouse::~CNoMouse() = default;

}  // namespace vx7
