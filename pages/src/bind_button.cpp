#include "vx7/pages/bind_button.h"

#include "vx7/pages/bind_menu.h"
#include "vx7/skin/skin_common.h"

namespace vx7 {

namespace {
constexpr int kCaptionFontHeight = 16;
// The menu is created this high; its layout gives it its real height when it shows.
constexpr int kInitialMenuHeight = 10;
}  // namespace

BindButton::BindButton(QWidget* parent, Clock* clock) : ComboButton(parent, clock)
{
    SetCaptionFont(SkinFont(kCaptionFontHeight, kFontWeightNormal));
    SetCaptionColor(kTextColor);
    SetHoverCaptionColor(kHoverTextColor);
    SetCaptionIndent(kCaptionIndent);
}

BindButton::~BindButton() = default;

void BindButton::AddMenuItem(int id, const QString& caption)
{
    if (!bindMenu_) {
        const QPoint corner = mapToGlobal(QPoint(0, 0));
        auto menu =
            std::make_unique<BindMenu>(this, QRect(corner, QSize(width() - 2, kInitialMenuHeight)));
        bindMenu_ = menu.get();
        // Direct: the pick is handled, and a hotkey popup it opens has run, before the menu
        // closes.
        connect(bindMenu_, &BindMenu::itemPicked, this, &BindButton::PickItem,
                Qt::DirectConnection);
        connect(bindMenu_, &BindMenu::menuClosed, this, &BindButton::ReportMenuClosed,
                Qt::DirectConnection);
        SetMenu(std::move(menu));
    }
    bindMenu_->AddEntry(id, caption);
}

void BindButton::SelectMenuItem(int id)
{
    if (!bindMenu_) return;
    const BindMenuItem* entry = bindMenu_->FindEntry(id);
    if (!entry) return;
    SetCaption(entry->caption);
    SetChosenItem(id);
}

void BindButton::SetBinding(const QString& caption, int id, int modifiers)
{
    SetCaption(caption);
    SetChosenItem(id);
    modifiers_ = modifiers;
    update();
}

void BindButton::AfterPress()
{
    ComboButton::AfterPress();
    // A press on the button itself closes its open menu; the reopen guard keeps the release
    // from opening it again.
    if (bindMenu_) bindMenu_->CloseMenu();
}

}  // namespace vx7
