/*
 * Shows a drop-down list below or above a combo button and keeps the id of the chosen entry. The
 * menu window works out its size and entry rectangles each time it opens, and painting and hit
 * testing then share those rectangles. A pick goes to the button through OnSysCommand, and the
 * current id is updated where the button's notice signal arrives. Entries have to be added before
 * they can be selected. Screen readers get the caption through an accessibility factory that the
 * first button installs.
 */
#include "lift_off_combo.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QHideEvent>
#include <QMouseEvent>
#include <QPainter>

#include "vx7/skin/skin_common.h"

namespace vx7 {

namespace {
constexpr QRgb kMenuBackground = 0xFF1A1A1A;
constexpr QRgb kMenuBorder = 0xFFFDC415;
constexpr QRgb kMenuText = 0xFFFFFFFF;
constexpr QRgb kMenuHoverText = 0xFFFDC415;
constexpr int kMenuMargin = 4;      // above the first and below the last entry
constexpr int kEntryRightGap = 15;  // right pixels of a row that belong to no entry
constexpr int kEntryTextIndent = 10;
constexpr int kMenuFontHeight = 16;
}  // namespace

// A drop-down list that closes on a press outside it (Qt's popup semantics) and tells the
// button before and after it hides.
class LiftOffCombo::Menu : public QWidget, public CWdxComboMenu {
public:
    struct Entry {
        int id;
        QString caption;
        QRect rect;
    };

    explicit Menu(LiftOffCombo* owner)
        : QWidget(owner, Qt::Popup | Qt::FramelessWindowHint),
          owner_(owner),
          font_(CreateSkinFont(kMenuFontHeight))
    {
        // Without tracking, Qt sends move events only while a button is held, and the hover colour
        // would not follow the pointer.
        setMouseTracking(true);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAccessibleName(QStringLiteral("menu"));
    }

    bool Add(int id, const QString& caption)
    {
        // Ids stay unique, so a pick or a lookup by id can mean one entry only.
        if (Find(id)) return false;
        // The rectangle stays empty until Layout() runs; an empty one contains no point, so it
        // cannot be hit.
        entries_.push_back({id, caption, {}});
        return true;
    }

    // The pointer leads into entries_ and may dangle after the next Add(), which can move the
    // vector's storage.
    [[nodiscard]] const Entry* Find(int id) const
    {
        for (const Entry& e : entries_) {
            if (e.id == id) return &e;
        }
        return nullptr;
    }

    void ShowMenu(int placement, int x, int y) override
    {
        if (entries_.empty()) {
            hide();
            return;
        }
        // Has to come before move(): opening upward needs the new height. With a height of 48 and
        // y = 300, the top edge lands at 252.
        Layout();
        hover_ = -1;
        move(x, placement == kPlaceAbove ? y - height() : y);
        show();
    }

    [[nodiscard]] bool IsMenuVisible() const override { return isVisible(); }

    [[nodiscard]] std::optional<Item> FindItem(int id) const override
    {
        const Entry* e = Find(id);
        if (!e) return std::nullopt;
        return Item{e->id, e->caption};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor::fromRgba(kMenuBackground));
        p.setPen(QColor::fromRgba(kMenuBorder));
        // A one-pixel pen draws one pixel past the rectangle's width and height, so it is shrunk
        // to keep the right and bottom borders inside the window.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
        for (int i = 0; i < static_cast<int>(entries_.size()); ++i) {
            const Entry& e = entries_[static_cast<std::size_t>(i)];
            DrawTextInRect(e.caption, i == hover_ ? kMenuHoverText : kMenuText, false, true,
                           e.rect.translated(kEntryTextIndent, 0), &font_, p);
        }
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        const int i = IndexAt(event->position().toPoint());
        // Over a margin the index is -1 and the last highlighted entry keeps its colour.
        if (i >= 0 && i != hover_) {
            hover_ = i;
            update();
        }
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        // Outside the window, Qt closes the popup itself.
        if (!rect().contains(event->position().toPoint())) {
            QWidget::mousePressEvent(event);
            return;
        }
        // A press on an entry only highlights it, the pick waits for the release. A press inside
        // the window but on no entry closes the menu.
        hover_ = IndexAt(event->position().toPoint());
        if (hover_ < 0) close();
        update();
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Looked up afresh, so dragging from one entry to another picks the one under the pointer
        // at release.
        hover_ = IndexAt(event->position().toPoint());
        if (hover_ < 0) return;  // released over a margin: the menu stays open
        const int id = entries_[static_cast<std::size_t>(hover_)].id;
        // Sent before close(), so the button hears the pick first, then the closing notices with 1
        // and 0.
        owner_->OnSysCommand(kMenuPick, id);
        close();
    }

    void closeEvent(QCloseEvent* event) override
    {
        // Value 1 means about to close, while the window is still visible. A plain hide() skips
        // this and sends only the 0 from hideEvent().
        if (isVisible()) owner_->OnSysCommand(SC_MENU_CLOSING, 1);
        QWidget::closeEvent(event);
    }

    void hideEvent(QHideEvent* event) override
    {
        QWidget::hideEvent(event);
        owner_->OnSysCommand(SC_MENU_CLOSING, 0);
    }

private:
    // Any code but the closing notice is a pick for the button.
    static constexpr int kMenuPick = 1;

    void Layout()
    {
        const int h = QFontMetrics(font_).height();
        const int w = owner_->width() - 2;
        resize(w, static_cast<int>(entries_.size()) * h + 2 * kMenuMargin);
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            const int top = kMenuMargin + static_cast<int>(i) * h;
            // Both corners belong to the rectangle, hence the -1. With h = 20 and w = 100, the
            // second entry spans rows 24 to 43 and columns 1 to 84, leaving 15 columns free on the
            // right.
            entries_[i].rect = QRect(QPoint(1, top), QPoint(w - kEntryRightGap - 1, top + h - 1));
        }
    }

    [[nodiscard]] int IndexAt(QPoint point) const
    {
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            if (entries_[i].rect.contains(point)) return static_cast<int>(i);
        }
        return -1;
    }

    LiftOffCombo* owner_;
    QFont font_;
    std::vector<Entry> entries_;
    int hover_ = -1;
};

namespace {

// A screen reader hears the current choice as the combo's value.
class LiftOffAccessible : public QAccessibleWidget {
public:
    explicit LiftOffAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::ComboBox) {}
    [[nodiscard]] QString text(QAccessible::Text t) const override
    {
        // The cast holds because the factory below creates this object for a LiftOffCombo only.
        if (t == QAccessible::Value) return static_cast<LiftOffCombo*>(widget())->Caption();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* LiftOffAccessibleFactory(const QString&, QObject* object)
{
    if (auto* combo = qobject_cast<LiftOffCombo*>(object)) return new LiftOffAccessible(combo);
    return nullptr;
}

}  // namespace

LiftOffCombo::LiftOffCombo(QWidget* parent) : CWdxComboButton(parent)
{
    // A function-local static runs its initializer once, so further combos do not install the
    // factory again.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(LiftOffAccessibleFactory);
        return true;
    }();
    (void)factoryInstalled;
    // The bind combo's look: normal weight, the accent colour while hovered.
    SetCaptionFont(CreateSkinFont(kMenuFontHeight));
    SetHoverCaptionColor(kMenuHoverText);
    auto menu = std::make_unique<Menu>(this);
    // Taken before the move, which empties the unique_ptr; menu_ only observes the window
    // afterwards.
    menu_ = menu.get();
    SetMenu(std::move(menu));
    // A pick arrives with the control's own id as code and the entry's id as value. Closing
    // notices are excluded explicitly, or their 1 and 0 could be stored as a choice.
    connect(this, &CWdxComboButton::notice, this, [this](int code, int value) {
        if (code == GetDlgCtrlID() && code != SC_MENU_CLOSING) currentId_ = value;
    });
}

LiftOffCombo::~LiftOffCombo() = default;

void LiftOffCombo::AddMenuItem(int id, const QString& caption)
{
    menu_->Add(id, caption);
}

void LiftOffCombo::SelectMenuItem(int id)
{
    const Menu::Entry* entry = menu_->Find(id);
    if (!entry) return;
    SetCaption(entry->caption);
    currentId_ = id;
}

// Defined here because the conversion to QWidget needs the complete Menu type, which the header
// only declares.
QWidget* LiftOffCombo::MenuWindow() const
{
    return menu_;
}

}  // namespace vx7
