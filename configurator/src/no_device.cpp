/*
 * Builds a child page whose pictures all come from one family of skin sheets: the normal sheet is
 * the background, with an emblem and two buttons placed over it. A click on either button turns
 * the stored support host into a URL and passes it to OpenUrl.
 */
#include "no_device.h"

#include <QMouseEvent>

#include "desktop_links.h"
#include "skin_images.h"
#include "skin_layout.h"
#include "vx7/layout/windows.h"
#include "vx7/skin/skn_button.h"
#include "vx7/skin/skn_static.h"

namespace vx7 {

namespace help_page = layout::help_page;

CNoDevice::CNoDevice(SkinImageSet& skin, QString supportHost, QWidget* parent)
    : CSknImageDialog(parent, Qt::Widget),
      skin_(skin),
      supportHost_(std::move(supportHost)),
      emblem_(new CSknStatic(this)),
      faq_(new CSknButton(this)),
      email_(new CSknButton(this))
{
    setAccessibleName(QStringLiteral("Help"));
    SetBackgroundImage(skin_.Sheet(layout::SheetId::SupportNormal));

    PlaceControl(emblem_, help_page::kEmblem);
    // Cut from the same rectangle the emblem occupies, so its picture continues the background
    // without a visible seam.
    emblem_->SetBackgroundImage(
        skin_.CutSkinImage(layout::SheetId::SupportNormal, help_page::kEmblem.rect));
    for (auto [button, control] :
         {std::pair{faq_, help_page::kFaq}, std::pair{email_, help_page::kEmail}}) {
        PlaceControl(button, control);
        DressButton(skin_, button, control.rect, layout::SheetId::SupportNormal,
                    layout::SheetId::SupportOver, layout::SheetId::SupportDown);
    }
    connect(faq_, &CSknButton::clicked, this, &CNoDevice::OpenFaq);
    connect(email_, &CSknButton::clicked, this, &CNoDevice::WriteSupportMail);
}

CNoDevice::~CNoDevice() = default;

void CNoDevice::OpenFaq()
{
    OpenUrl(SupportSiteUrl(supportHost_, QStringLiteral("/faq")), this);
}

void CNoDevice::WriteSupportMail()
{
    OpenUrl(SupportMailUrl(supportHost_), this);
}

void CNoDevice::mousePressEvent(QMouseEvent* event)
{
    // An accepted press stops here; Qt would otherwise offer an ignored one to the parent widget.
    event->accept();
}

}  // namespace vx7
