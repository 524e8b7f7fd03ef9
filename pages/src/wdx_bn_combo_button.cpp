#include "vx7/pages/wdx_bn_combo_button.h"

#include <QAccessible>
#include <QAccessibleWidget>

#include "vx7/base/clock.h"
#include "vx7/pages/wdx_bn_menu.h"
#include "vx7/skin/skin_common.h"

namespace vx7 {

namespace {
constexpr int kCaptionFontHeight = 16;
// The menu is created this high; its layout gives it its real height when it shows.
constexpr int kInitialMenuHeight = 10;

// A screen reader reads the row's name ("Button 3") and, as its value, the binding it shows.
class BnComboAccessible : public QAccessibleWidget {
public:
    explicit BnComboAccessible(CWdxBnComboButton* button)
        : QAccessibleWidget(button, QAccessible::ComboBox)
    {}
    [[nodiscard]] QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value) {
            return static_cast<const CWdxBnComboButton*>(widget())->Caption();
        }
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* BnComboFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String(CWdxBnComboButton::staticMetaObject.className()) &&
        object->isWidgetType()) {
        return new BnComboAccessible(static_cast<CWdxBnComboButton*>(object));
    }
    return nullptr;
}

// The menu's id is the tick count at its creation. A pick report carrying 2234 would read as
// the closing notice and the pick would be lost: that one tick takes the next id.
int MenuIdFromTick(std::uint32_t tick)
{
    const int id = static_cast<int>(tick);
    return id == SC_MENU_CLOSING ? id + 1 : id;
}

void InstallAccessibleFactory()
{
    static const bool installed = [] {
        QAccessible::installFactory(&BnComboFactory);
        return true;
    }();
    (void)installed;
}
}  // namespace

CWdxBnComboButton::CWdxBnComboButton(QWidget* parent, Clock* clock) : CWdxComboButton(parent, clock)
{
    InstallAccessibleFactory();
    SetCaptionFont(CreateSkinFont(kCaptionFontHeight, kFontWeightNormal));
    SetCaptionColor(kTextColor);
    SetHoverCaptionColor(kHoverTextColor);
    SetCaptionIndent(kCaptionIndent);
}

CWdxBnComboButton::~CWdxBnComboButton() = default;

void CWdxBnComboButton::AddMenuItem(int id, const QString& caption)
{
    if (!bnMenu_) {
        const QPoint corner = mapToGlobal(QPoint(0, 0));
        auto menu = std::make_unique<CWdxBnMenu>(
            this, QRect(corner, QSize(width() - 2, kInitialMenuHeight)),
            MenuIdFromTick(GetClock().TickCount()));
        bnMenu_ = menu.get();
        // Direct: the pick is handled before the menu goes on, as a sent message is.
        connect(bnMenu_, &CWdxBnMenu::notice, this, &CWdxBnComboButton::OnSysCommand,
                Qt::DirectConnection);
        SetMenu(std::move(menu));
    }
    bnMenu_->AddEntry(id, caption);
}

void CWdxBnComboButton::SelectMenuItem(int id)
{
    if (!bnMenu_) return;
    const WdxMenuItem* entry = bnMenu_->FindEntry(id);
    if (!entry) return;
    SetCaption(entry->caption);
    SetChosenItem(id);
    CaptionChanged();
}

void CWdxBnComboButton::SetBinding(const QString& caption, int id, int modifiers)
{
    SetCaption(caption);
    SetChosenItem(id);
    modifiers_ = modifiers;
    update();
    CaptionChanged();
}

void CWdxBnComboButton::AfterPress()
{
    CWdxComboButton::AfterPress();
    // A press on the button itself closes its open menu; the reopen guard keeps the release
    // from opening it again.
    if (bnMenu_) bnMenu_->CloseMenu();
}

void CWdxBnComboButton::CaptionChanged()
{
    if (!QAccessible::isActive()) return;
    QAccessibleValueChangeEvent event(this, Caption());
    QAccessible::updateAccessibility(&event);
}

}  // namespace vx7
