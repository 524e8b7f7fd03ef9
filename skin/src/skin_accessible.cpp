/*
 * Answers a screen reader's questions about the custom-drawn widgets through Qt's accessibility
 * framework. InstallSkinAccessibility registers SkinAccessibleFactory, which picks an adapter by
 * class name when Qt needs one for a widget. The adapters hold no copy of a control's state: role,
 * value, text and children are read from the live widget at every query. News travels the other
 * way through NotifyCheckedChanged and NotifyValueChanged, which post events while an
 * accessibility client is active.
 */
#include "vx7/skin/skin_accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>
#include <algorithm>

#include "vx7/layout/palette.h"
#include "vx7/skin/combo_button.h"
#include "vx7/skin/skin_common.h"
#include "vx7/skin/skinned_button.h"
#include "vx7/skin/skinned_label.h"
#include "vx7/skin/skinned_panel.h"
#include "vx7/skin/skinned_progress_bar.h"
#include "vx7/skin/title_tip.h"

namespace vx7 {

namespace {

using layout::Look;

// A text that a screen reader reads but nobody edits: a label's text, a combo's caption.
class ReadOnlyText : public QAccessibleTextInterface {
public:
    // The one thing a derived class must supply. It is fetched anew by text() and
    // characterCount(), so offsets count against the text as it is at that call.
    [[nodiscard]] virtual QString WholeText() const = 0;

    void selection(int, int* startOffset, int* endOffset) const override
    {
        *startOffset = 0;
        *endOffset = 0;
    }
    [[nodiscard]] int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    [[nodiscard]] int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    // Offsets are clamped, not refused, and a negative end means the end of the text. With
    // "Volume" (6 characters), (-2, 4) gives "Volu", (4, 99) gives "me" and (0, -1) gives the
    // whole word.
    [[nodiscard]] QString text(int startOffset, int endOffset) const override
    {
        const QString all = WholeText();
        if (startOffset < 0) startOffset = 0;
        if (endOffset < 0 || endOffset > all.size()) endOffset = static_cast<int>(all.size());
        // Also catches a start beyond the text: start 9 in 6 characters meets an end already cut
        // to 6, so the result is empty.
        if (startOffset >= endOffset) return {};
        return all.mid(startOffset, endOffset - startOffset);
    }
    [[nodiscard]] int characterCount() const override
    {
        return static_cast<int>(WholeText().size());
    }
    // No character geometry is offered: an empty rectangle here, and -1 below for "no character at
    // this point".
    [[nodiscard]] QRect characterRect(int) const override { return {}; }
    [[nodiscard]] int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    // Reports an empty run at the asked offset, since the text carries no formatting.
    [[nodiscard]] QString attributes(int offset, int* startOffset, int* endOffset) const override
    {
        *startOffset = offset;
        *endOffset = offset;
        return {};
    }
};

// RoleOf turns these looks into the CheckBox role, and state(), text() and actionNames() branch on
// that role, so adding a look here changes what all of them report.
bool IsCheckLook(Look look)
{
    return look == Look::CheckBox || look == Look::Toggle || look == Look::Indicator;
}

// Push buttons, check boxes, toggles, indicators, tabs and combo buttons.
class SkinButtonAccessible : public QAccessibleWidget, public ReadOnlyText {
public:
    explicit SkinButtonAccessible(SkinnedButtonBase* button)
        : QAccessibleWidget(button, RoleOf(*button))
    {}
    using ReadOnlyText::text;

    // Asked each time: the object may be made while the control is still being built (a
    // running screen reader hears of the name being set), before its look is known.
    [[nodiscard]] QAccessible::Role role() const override { return RoleOf(*Button()); }

    // The class is tested before the look, so a ComboButton is a combo box whatever look it has.
    // Static, because the constructor needs the answer before the base class is built.
    static QAccessible::Role RoleOf(const SkinnedButtonBase& button)
    {
        if (qobject_cast<const ComboButton*>(&button)) return QAccessible::ComboBox;
        if (qobject_cast<const SkinnedCheckBox*>(&button)) return QAccessible::CheckBox;
        if (IsCheckLook(button.ControlLook())) return QAccessible::CheckBox;
        if (button.ControlLook() == Look::Tab) return QAccessible::PageTab;
        return QAccessible::Button;
    }

    // The unchecked cast relies on SkinAccessibleFactory making this adapter for the button
    // classes alone.
    [[nodiscard]] SkinnedButtonBase* Button() const
    {
        return static_cast<SkinnedButtonBase*>(widget());
    }
    [[nodiscard]] ComboButton* Combo() const { return qobject_cast<ComboButton*>(widget()); }
    // Null for a control that is no combo, and for a combo whose Menu() is null or not a widget.
    // The child methods and state() take null as "no drop-down".
    [[nodiscard]] QWidget* MenuWidget() const
    {
        const ComboButton* combo = Combo();
        return combo ? dynamic_cast<QWidget*>(combo->Menu()) : nullptr;
    }

    // The mark lives in a different place for each kind of control, so the order of the tests
    // matters: a real check box has its own flag, an indicator uses its drawn state, and the rest
    // fall through to the selected flag.
    [[nodiscard]] bool Checked() const
    {
        const SkinnedButtonBase* button = Button();
        if (const auto* box = qobject_cast<const SkinnedCheckBox*>(button)) {
            return box->IsChecked();
        }
        // Indicators are drawn on (pressed) or off by their page.
        if (button->ControlLook() == Look::Indicator) {
            return button->State() == SkinnedButtonBase::kStatePressed;
        }
        // Toggles and tabs that are SkinnedButtons end here; a control of another class counts as
        // not checked.
        const auto* skinned = qobject_cast<const SkinnedButton*>(button);
        return skinned && skinned->IsSelected();
    }

    [[nodiscard]] QAccessible::State state() const override
    {
        QAccessible::State st = QAccessibleWidget::state();
        switch (role()) {
            case QAccessible::CheckBox:
                st.checkable = true;
                st.checked = Checked();
                break;
            case QAccessible::PageTab:
                st.selectable = true;
                st.selected = Checked();
                break;
            case QAccessible::ComboBox:
                st.hasPopup = true;
                st.expandable = true;
                // Without a menu neither flag is touched, so the combo is not claimed to be open
                // or closed.
                if (const QWidget* menu = MenuWidget()) {
                    st.expanded = menu->isVisible();
                    st.collapsed = !menu->isVisible();
                }
                break;
            default:
                break;
        }
        return st;
    }

    // An on/off control gives "1" or "0" as its value; names, descriptions and the values of other
    // buttons come from the base class.
    [[nodiscard]] QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value) {
            if (const ComboButton* combo = Combo()) return combo->Caption();
            if (role() == QAccessible::CheckBox) {
                return Checked() ? QStringLiteral("1") : QStringLiteral("0");
            }
        }
        return QAccessibleWidget::text(t);
    }

    // The combo's drop-down menu is its one child, as a combo box's list is.
    [[nodiscard]] int childCount() const override { return MenuWidget() ? 1 : 0; }
    [[nodiscard]] QAccessibleInterface* child(int index) const override
    {
        QWidget* menu = MenuWidget();
        return index == 0 && menu ? QAccessible::queryAccessibleInterface(menu) : nullptr;
    }
    // Compares the widgets behind the interfaces, not the interface pointers, and must agree with
    // child(), where the menu is index 0.
    [[nodiscard]] int indexOfChild(const QAccessibleInterface* child) const override
    {
        QWidget* menu = MenuWidget();
        return child && menu && child->object() == menu ? 0 : -1;
    }

    // Empty for anything but a combo, which does no harm because interface_cast offers the text
    // interface for combos alone.
    [[nodiscard]] QString WholeText() const override
    {
        const ComboButton* combo = Combo();
        return combo ? combo->Caption() : QString();
    }

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TextInterface && Combo()) {
            // The cast to the exact interface is needed: the caller turns the void pointer
            // straight back into that type, and with several base classes a plain "this" would be
            // a different address.
            return static_cast<QAccessibleTextInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(t);
    }

    // A screen reader's press acts as a click; a check box turns its mark first, as a click of
    // the mouse does.
    [[nodiscard]] QStringList actionNames() const override
    {
        if (!widget()->isEnabled() || Combo()) return QAccessibleWidget::actionNames();
        return {role() == QAccessible::CheckBox ? toggleAction() : pressAction()};
    }
    void doAction(const QString& actionName) override
    {
        SkinnedButtonBase* button = Button();
        // Press and toggle are both accepted for every enabled button; other names, such as the
        // focus action, and disabled controls go to the base class.
        if (!button->isEnabled() || (actionName != pressAction() && actionName != toggleAction())) {
            QAccessibleWidget::doAction(actionName);
            return;
        }
        // The mark is turned before the click so that a click handler reading IsChecked() sees the
        // new value. Buttons that merely look like a check box get just the click.
        if (auto* box = qobject_cast<SkinnedCheckBox*>(button)) box->SetChecked(!box->IsChecked());
        button->click();
    }
};

// Labels: their shown text (a version, a captured key) is their value and their text; a
// label without text that shows a colour has the colour's name as its value.
class SkinLabelAccessible : public QAccessibleWidget, public ReadOnlyText {
public:
    explicit SkinLabelAccessible(SkinnedLabel* label)
        : QAccessibleWidget(label, QAccessible::StaticText)
    {}
    using ReadOnlyText::text;
    [[nodiscard]] const SkinnedLabel* Label() const
    {
        return static_cast<const SkinnedLabel*>(widget());
    }
    // Text wins over colour. A fill with alpha 0 counts as no colour, so such a label without text
    // reads as empty.
    [[nodiscard]] QString WholeText() const override
    {
        const QString shown = Label()->GetText();
        if (!shown.isEmpty()) return shown;
        const QRgb fill = Label()->FillColor();
        return qAlpha(fill) != 0 ? ColourName(fill) : QString();
    }
    [[nodiscard]] QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value) return WholeText();
        return QAccessibleWidget::text(t);
    }
    void* interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }
};

// Offers the position twice: as raw numbers through the value interface and as a percentage in the
// Value text. Attempts to set the value are ignored.
class SkinProgressAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit SkinProgressAccessible(SkinnedProgressBar* bar)
        : QAccessibleWidget(bar, QAccessible::ProgressBar)
    {}
    [[nodiscard]] const SkinnedProgressBar* Bar() const
    {
        return static_cast<const SkinnedProgressBar*>(widget());
    }
    [[nodiscard]] QVariant currentValue() const override { return Bar()->Position(); }
    void setCurrentValue(const QVariant&) override {}
    [[nodiscard]] QVariant maximumValue() const override { return Bar()->RangeMax(); }
    [[nodiscard]] QVariant minimumValue() const override { return Bar()->RangeMin(); }
    [[nodiscard]] QVariant minimumStepSize() const override { return 1; }
    [[nodiscard]] QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value) {
            const int span = Bar()->RangeMax() - Bar()->RangeMin();
            const int done = Bar()->Position() - Bar()->RangeMin();
            // Counted from the minimum and rounded down: range 50 to 250 at position 100 gives 50
            // * 100 / 200 = 25. An empty or reversed range gives 0 instead of dividing by zero,
            // and a position outside the range is held to 0 or 100.
            const int percent = span > 0 ? std::clamp(done * 100 / span, 0, 100) : 0;
            return QStringLiteral("%1%").arg(percent);
        }
        return QAccessibleWidget::text(t);
    }
    void* interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }
};

// A window is a dialog (a popup, or a window of its own); a page inside a window is a pane.
class SkinPanelAccessible : public QAccessibleWidget {
public:
    explicit SkinPanelAccessible(SkinnedPanel* panel)
        : QAccessibleWidget(panel, panel->isWindow() ? QAccessible::Dialog : QAccessible::Pane)
    {}
    // Overrides the role fixed in the constructor, because a panel's parent, window flag or
    // modality can change after the adapter is made.
    [[nodiscard]] QAccessible::Role role() const override
    {
        if (!widget()->isWindow()) return QAccessible::Pane;
        return widget()->parentWidget() || widget()->isModal() ? QAccessible::Dialog
                                                               : QAccessible::Window;
    }
    // A popup window opened over the panel (the colour popup) is one of its children: Qt lists
    // no popup among the application's windows, so a screen reader would not find it else.
    [[nodiscard]] int childCount() const override
    {
        // Popups are numbered after the ordinary children, and child() and indexOfChild() must
        // keep the same order. With 3 children and 2 open popups, indexes 3 and 4 are the popups
        // and 5 gives null.
        return QAccessibleWidget::childCount() + static_cast<int>(OpenPopups().size());
    }
    [[nodiscard]] QAccessibleInterface* child(int index) const override
    {
        const int own = QAccessibleWidget::childCount();
        if (index < own) return QAccessibleWidget::child(index);
        const QList<QWidget*> popups = OpenPopups();
        return index - own < popups.size()
                   ? QAccessible::queryAccessibleInterface(popups.at(index - own))
                   : nullptr;
    }
    [[nodiscard]] int indexOfChild(const QAccessibleInterface* child) const override
    {
        const int own = QAccessibleWidget::indexOfChild(child);
        // The null test must come before the next line, which reads the child's object.
        if (own >= 0 || child == nullptr) return own;
        const qsizetype at = OpenPopups().indexOf(qobject_cast<QWidget*>(child->object()));
        return at < 0 ? -1 : QAccessibleWidget::childCount() + static_cast<int>(at);
    }

private:
    // Rebuilt at every call from the panel's direct children, so a popup's index holds only until
    // one is shown or hidden.
    [[nodiscard]] QList<QWidget*> OpenPopups() const
    {
        QList<QWidget*> popups;
        for (QObject* object : widget()->children()) {
            auto* w = qobject_cast<QWidget*>(object);
            if (w != nullptr && w->isWindow() && w->windowType() == Qt::Popup && w->isVisible())
                popups << w;
        }
        return popups;
    }
};

// The tip window reads its text.
class TitleTipAccessible : public QAccessibleWidget {
public:
    explicit TitleTipAccessible(TitleTip* tip) : QAccessibleWidget(tip, QAccessible::ToolTip) {}
    [[nodiscard]] QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) return static_cast<const TitleTip*>(widget())->Text();
        return QAccessibleWidget::text(t);
    }
};

}  // namespace

// Null tells Qt that this factory has no adapter for the name. Qt asks again with the names of the
// base classes in turn, so a subclass of SkinnedPanel is still served when its base's name comes
// up.
QAccessibleInterface* SkinAccessibleFactory(const QString& className, QObject* object)
{
    if (object == nullptr || !object->isWidgetType()) return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    // Names come from the meta objects, so they include the namespace and follow a renamed class.
    // A match also justifies the static cast, as Qt passes names from the object's own class
    // chain.
    if (className == QLatin1String(SkinnedButton::staticMetaObject.className()) ||
        className == QLatin1String(SkinnedCheckBox::staticMetaObject.className()) ||
        className == QLatin1String(ComboButton::staticMetaObject.className())) {
        return new SkinButtonAccessible(static_cast<SkinnedButtonBase*>(widget));
    }
    if (className == QLatin1String(SkinnedLabel::staticMetaObject.className())) {
        return new SkinLabelAccessible(static_cast<SkinnedLabel*>(widget));
    }
    if (className == QLatin1String(SkinnedProgressBar::staticMetaObject.className())) {
        return new SkinProgressAccessible(static_cast<SkinnedProgressBar*>(widget));
    }
    if (className == QLatin1String(TitleTip::staticMetaObject.className())) {
        return new TitleTipAccessible(static_cast<TitleTip*>(widget));
    }
    if (className == QLatin1String(SkinnedPanel::staticMetaObject.className())) {
        return new SkinPanelAccessible(static_cast<SkinnedPanel*>(widget));
    }
    return nullptr;
}

void InstallSkinAccessibility()
{
    // The static's initializer runs on the first call alone, so repeated calls register nothing
    // more.
    static const bool installed = [] {
        QAccessible::installFactory(&SkinAccessibleFactory);
        return true;
    }();
    (void)installed;
}

// The first palette entry of the same colour gives the name; a colour without one is spelled in
// hex, so 0x00000A becomes "#00000A".
QString ColourName(unsigned int rgb)
{
    // Alpha is forced to full, so the transparency of the given colour has no effect on the match.
    const std::uint32_t colourRef = ColorRefFromRgb(static_cast<QRgb>(rgb) | 0xFF000000u);
    for (const layout::palette::Entry& entry : layout::palette::kEntries) {
        if (entry.index == layout::palette::kNone) continue;
        if (entry.colourRef == colourRef) {
            return QString::fromUtf8(entry.name.data(), static_cast<qsizetype>(entry.name.size()));
        }
    }
    return QStringLiteral("#%1").arg(rgb & 0xFFFFFFu, 6, 16, QLatin1Char('0')).toUpper();
}

// The event says that the checked flag changed, not what it became, hence the unused parameter. A
// client then asks state(), so call this after the control holds its new value.
void NotifyCheckedChanged(QWidget* control, bool)
{
    if (!QAccessible::isActive()) return;
    QAccessible::State changed;
    changed.checked = true;
    QAccessibleStateChangeEvent event(control, changed);
    QAccessible::updateAccessibility(&event);
}

// Unlike the checked notice, this event carries the new value itself.
void NotifyValueChanged(QWidget* control, const QString& value)
{
    if (!QAccessible::isActive()) return;
    QAccessibleValueChangeEvent event(control, value);
    QAccessible::updateAccessibility(&event);
}

}  // namespace vx7
