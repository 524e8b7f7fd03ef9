#include "no_mouse_page.h"

#include <QMouseEvent>

#include "vx7/layout/windows.h"
#include "vx7/skin/skin_images.h"

namespace vx7 {

NoMousePage::NoMousePage(SkinImageSet& skin, QWidget* parent)
    : SkinnedPanel(parent, Qt::Widget), skin_(skin)
{
    setAccessibleName(QStringLiteral("No mouse connected"));
    if (const auto sheet = SkinImageSet::WholeSheetOf(layout::no_mouse_page::kBackgroundElement))
        skin_.Require(*sheet);
    SetBackgroundSource(
        QSize(layout::no_mouse_page::kSize.width, layout::no_mouse_page::kSize.height),
        [&skin = skin_](QPainter& painter, const QRect& area) {
            if (const auto sheet =
                    SkinImageSet::WholeSheetOf(layout::no_mouse_page::kBackgroundElement))
                skin.PaintSheet(painter, *sheet, area, area.topLeft());
        });
}

NoMousePage::~NoMousePage() = default;

void NoMousePage::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}

}  // namespace vx7
