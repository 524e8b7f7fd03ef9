/*
 * Shows a picture with a text equivalent for screen readers. The constructor asks the skin set for
 * the sheet, then registers a painter callback that draws from that set on demand, so the page
 * holds no image itself.
 */
#include "no_mouse_page.h"

#include <QMouseEvent>

#include "vx7/layout/windows.h"
#include "vx7/skin/skin_images.h"

namespace vx7 {

NoMousePage::NoMousePage(SkinImageSet& skin, QWidget* parent)
    : SkinnedPanel(parent, Qt::Widget), skin_(skin)
{
    setAccessibleName(QStringLiteral("No mouse connected"));
    // What the page's picture says.
    setAccessibleDescription(
        QStringList{QStringLiteral("NO MOUSE DETECTED"),
                    QStringLiteral("Connect your VX7 gaming mouse to a USB port of this computer."),
                    QStringLiteral("Its settings appear here as soon as the mouse is found.")}
            .join(QLatin1Char('\n')));
    // The lookup may give no sheet; then nothing is required here and the callback paints nothing.
    if (const auto sheet = SkinImageSet::WholeSheetOf(layout::no_mouse_page::kBackgroundElement))
        skin_.Require(*sheet);
    // The callback holds a reference to the skin set, which must therefore outlive its use.
    SetBackgroundSource(
        QSize(layout::no_mouse_page::kSize.width, layout::no_mouse_page::kSize.height),
        [&skin = skin_](QPainter& painter, const QRegion& area) {
            if (const auto sheet =
                    SkinImageSet::WholeSheetOf(layout::no_mouse_page::kBackgroundElement))
                skin.PaintSheet(painter, *sheet, area);
        });
}

NoMousePage::~NoMousePage() = default;

void NoMousePage::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}

}  // namespace vx7
