/*
 * Fills a child page with one background picture, fetched from the skin set at construction, and
 * accepts mouse presses so that Qt does not pass them to the parent.
 */
#include "no_mouse.h"

#include <QMouseEvent>

#include "skin_images.h"
#include "vx7/layout/windows.h"

namespace vx7 {

CNoMouse::CNoMouse(SkinImageSet& skin, QWidget* parent)
    : CSknImageDialog(parent, Qt::Widget), skin_(skin)
{
    setAccessibleName(QStringLiteral("No mouse connected"));
    SetBackgroundImage(
        skin_.GetSkinImage(layout::no_mouse_page::kBackgroundElement, kSkinNormal, 0, 0, 0, 0));
}

CNoMouse::~CNoMouse() = default;

void CNoMouse::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}

}  // namespace vx7
