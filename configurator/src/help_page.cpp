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
    SetBackgroundSource(QSize(layout::help_page::kSize.width, layout::help_page::kSize.height),
                        [&skin = skin_] { return skin.Sheet(layout::SheetId::SupportNormal); });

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

    // What the page's picture says, word for word, for screen readers.
    const auto lines = [](std::initializer_list<QString> texts) {
        return QStringList(texts).join(QLatin1Char('\n'));
    };
    setAccessibleDescription(lines(
        {QStringLiteral("HELP"), QStringLiteral("Getting the most out of your VX7"),
         QStringLiteral("BUTTON SETTING"),
         QStringLiteral("Choose what the wheel and side buttons do, or bind a key."),
         QStringLiteral("ADVANCED"),
         QStringLiteral("Set up to four CPI steps with their LED colours, the lift-off distance "
                        "and smoothing."),
         QStringLiteral("SUPPORT"),
         QStringLiteral("See the versions, update the firmware or restore the defaults."),
         QStringLiteral("APPLY"),
         QStringLiteral("Sends your changes to the mouse, which keeps them on board."),
         QStringLiteral("CLOSING THE WINDOW KEEPS THE PROGRAM RUNNING"),
         QStringLiteral("It waits in the notification area. To end it, choose Exit Software in "
                        "the menu of its icon.")}));
    emblem_->setAccessibleDescription(QStringLiteral("VX7 HELP"));
    faq_->setAccessibleDescription(lines(
        {QStringLiteral("FREQUENTLY ASKED QUESTIONS"),
         QStringLiteral("Quick answers about buttons, CPI, LED colours and firmware updates."),
         QStringLiteral("FAQ  \u2013  open the answers online")}));
    email_->setAccessibleDescription(
        lines({QStringLiteral("CONTACT"), QStringLiteral("Still stuck? Write to our support team."),
               QStringLiteral("E-MAIL SUPPORT")}));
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
