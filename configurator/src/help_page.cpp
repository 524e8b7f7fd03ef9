#include "help_page.h"

#include <QMouseEvent>

#include "desktop_links.h"
#include "vx7/layout/windows.h"
#include "vx7/skin/layout_controls.h"
#include "vx7/skin/skin_images.h"
#include "vx7/skin/skinned_button.h"
#include "vx7/skin/skinned_label.h"

namespace vx7 {

namespace help_page = layout::help_page;

HelpPage::HelpPage(SkinImageSet& skin, QString supportHost, QWidget* parent)
    : SkinnedPanel(parent, Qt::Widget),
      skin_(skin),
      supportHost_(std::move(supportHost)),
      emblem_(new SkinnedLabel(this)),
      faq_(new SkinnedButton(this)),
      email_(new SkinnedButton(this))
{
    setAccessibleName(QStringLiteral("Help"));
    skin_.Require(layout::SheetId::SupportNormal);
    SetBackgroundSource(QSize(layout::help_page::kSize.width, layout::help_page::kSize.height),
                        [&skin = skin_](QPainter& painter, const QRect& area) {
                            skin.PaintSheet(painter, layout::SheetId::SupportNormal, area,
                                            area.topLeft());
                        });

    PlaceControl(emblem_, help_page::kEmblem);
    emblem_->SetBackgroundImage(
        skin_.CutSkinImage(layout::SheetId::SupportNormal, help_page::kEmblem.rect));
    for (auto [button, control] :
         {std::pair{faq_, help_page::kFaq}, std::pair{email_, help_page::kEmail}}) {
        PlaceControl(button, control);
        DressButton(skin_, *button, control.rect,
                    {layout::SheetId::SupportNormal, layout::SheetId::SupportOver,
                     layout::SheetId::SupportDown});
    }
    connect(faq_, &SkinnedButton::clicked, this, &HelpPage::OpenFaq);
    connect(email_, &SkinnedButton::clicked, this, &HelpPage::WriteSupportMail);
}

HelpPage::~HelpPage() = default;

void HelpPage::OpenFaq()
{
    OpenUrl(SupportSiteUrl(supportHost_, QStringLiteral("/faq")), this);
}

void HelpPage::WriteSupportMail()
{
    OpenUrl(SupportMailUrl(supportHost_), this);
}

void HelpPage::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}

}  // namespace vx7
