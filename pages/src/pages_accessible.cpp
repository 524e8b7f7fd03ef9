/*
 * Presents a bind menu to screen readers as a popup menu with one child per entry. The menu's
 * accessible object creates a child when it is first asked for, registers it with Qt and remembers
 * its id by index; its destructor deletes them by those ids. A child stores only the menu and an
 * index and reads caption, position and state from the menu at each query. The factory at the end
 * ties this to Qt and has to be installed before it has any effect.
 */
#include "pages_accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>

#include "vx7/pages/bind_menu.h"
#include "vx7/skin/combo_button.h"
#include "vx7/skin/skin_accessible.h"

namespace vx7 {

namespace {

// One entry of a bind menu. Entries are no objects of their own, so the menu's accessible
// object makes these and registers them with Qt, as Qt's tables do for their cells.
class BindMenuEntryAccessible : public QAccessibleInterface {
public:
    BindMenuEntryAccessible(BindMenu* menu, int index) : menu_(menu), index_(index) {}

    [[nodiscard]] bool isValid() const override
    {
        // The guarded pointer turns null when the menu is destroyed, and the index check covers a
        // list that has become shorter. The methods that read an entry test this first.
        return menu_ && index_ < menu_->Entries().size();
    }
    [[nodiscard]] QObject* object() const override { return nullptr; }
    [[nodiscard]] QWindow* window() const override
    {
        return menu_ ? menu_->windowHandle() : nullptr;
    }
    [[nodiscard]] QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(
        QAccessible::Relation) const override
    {
        return {};
    }
    [[nodiscard]] QAccessibleInterface* focusChild() const override { return nullptr; }
    [[nodiscard]] QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    [[nodiscard]] QAccessibleInterface* parent() const override
    {
        // Goes through Qt's cache, so an entry names the same parent object that Qt already uses
        // for the menu.
        return menu_ ? QAccessible::queryAccessibleInterface(menu_.data()) : nullptr;
    }
    [[nodiscard]] QAccessibleInterface* child(int) const override { return nullptr; }
    [[nodiscard]] int childCount() const override { return 0; }
    [[nodiscard]] int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    [[nodiscard]] QString text(QAccessible::Text t) const override
    {
        if (!isValid() || t != QAccessible::Name) return {};
        return menu_->Entries().at(index_).caption;
    }
    void setText(QAccessible::Text, const QString&) override {}
    [[nodiscard]] QRect rect() const override
    {
        if (!isValid()) return {};
        const QRect r = menu_->Entries().at(index_).rect;
        // Entry rectangles are relative to the menu, while Qt expects screen coordinates here. An
        // entry at (1, 4) in a menu whose origin is at (200, 300) is reported at (201, 304).
        return QRect(menu_->mapToGlobal(r.topLeft()), r.size());
    }
    [[nodiscard]] QAccessible::Role role() const override { return QAccessible::MenuItem; }
    [[nodiscard]] QAccessible::State state() const override
    {
        QAccessible::State st;
        if (!isValid()) {
            st.invalid = true;
            return st;
        }
        st.invisible = !menu_->isVisible();
        st.selectable = true;
        st.hotTracked = index_ == menu_->HoverIndex();
        // An entry has no widget that could take the keyboard focus, so the highlighted one is
        // reported as focused.
        st.focused = st.hotTracked;
        // The owner's current choice is marked, as a check mark would in a menu.
        if (const auto* combo = qobject_cast<const ComboButton*>(menu_->parentWidget())) {
            st.checkable = true;
            st.checked = combo->ChosenItem() == menu_->Entries().at(index_).id;
        }
        return st;
    }

private:
    QPointer<BindMenu> menu_;
    int index_;
};

class BindMenuAccessible : public QAccessibleWidget {
public:
    explicit BindMenuAccessible(BindMenu* menu) : QAccessibleWidget(menu, QAccessible::PopupMenu) {}
    ~BindMenuAccessible() override
    {
        // Registered interfaces stay in Qt's table until deleted by id, which also destroys the
        // object. as_const keeps the loop from detaching the hash.
        for (const QAccessible::Id id : std::as_const(entries_)) {
            QAccessible::deleteAccessibleInterface(id);
        }
    }

    [[nodiscard]] BindMenu* Menu() const { return static_cast<BindMenu*>(widget()); }

    [[nodiscard]] QString text(QAccessible::Text t) const override
    {
        // Named after the control it drops down from.
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty() &&
            widget()->parentWidget()) {
            return widget()->parentWidget()->accessibleName();
        }
        return QAccessibleWidget::text(t);
    }
    [[nodiscard]] QAccessibleInterface* parent() const override
    {
        // For a menu that is a window, the base class would name the application as parent and
        // lose the link to the owning control.
        if (QWidget* owner = widget()->parentWidget()) {
            return QAccessible::queryAccessibleInterface(owner);
        }
        return QAccessibleWidget::parent();
    }
    [[nodiscard]] int childCount() const override
    {
        return static_cast<int>(Menu()->Entries().size());
    }
    // Repeated calls for an index return the same object, on which indexOfChild() relies. If the
    // list shrinks, ids past its end stay in the hash but the range check hides them; they serve
    // again if it grows back.
    [[nodiscard]] QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= childCount()) return nullptr;
        if (const auto it = entries_.constFind(index); it != entries_.cend()) {
            return QAccessible::accessibleInterface(*it);
        }
        auto* entry = new BindMenuEntryAccessible(Menu(), index);
        // Registering hands the object to Qt; from here on it is released through its id, not with
        // delete.
        entries_.insert(index, QAccessible::registerAccessibleInterface(entry));
        return entry;
    }
    [[nodiscard]] int indexOfChild(const QAccessibleInterface* child) const override
    {
        // Searching the objects made so far is enough, since an entry's object comes into being
        // only in child().
        for (auto it = entries_.cbegin(); it != entries_.cend(); ++it) {
            if (QAccessible::accessibleInterface(it.value()) == child) return it.key();
        }
        return -1;
    }
    [[nodiscard]] QAccessibleInterface* childAt(int x, int y) const override
    {
        const QPoint local = widget()->mapFromGlobal(QPoint(x, y));
        const QList<BindMenuItem>& entries = Menu()->Entries();
        for (int i = 0; i < entries.size(); ++i) {
            if (entries.at(i).rect.contains(local)) return child(i);
        }
        // The point lies on no entry, for instance on a border.
        return nullptr;
    }

private:
    // Mutable because Qt asks for children through const methods, and child() fills the hash on
    // demand.
    mutable QHash<int, QAccessible::Id> entries_;
};

QAccessibleInterface* PagesAccessibleFactory(const QString& className, QObject* object)
{
    if (object == nullptr || !object->isWidgetType()) return nullptr;
    // Qt asks with the object's class name first and then with those of its base classes, so a
    // class derived from BindMenu gets this object too.
    if (className == QLatin1String(BindMenu::staticMetaObject.className())) {
        return new BindMenuAccessible(static_cast<BindMenu*>(object));
    }
    return nullptr;
}

}  // namespace

void InstallPagesAccessibility()
{
    // Called first because Qt tries the factory installed last before earlier ones, which lets the
    // one below answer for bind menus first.
    InstallSkinAccessibility();
    static const bool installed = [] {
        QAccessible::installFactory(&PagesAccessibleFactory);
        return true;
    }();
    (void)installed;
}

}  // namespace vx7
