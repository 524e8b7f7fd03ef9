#pragma once
// The bind menu: a borderless drop-down list of (id, caption) entries, driven by the mouse
// alone. It never takes the keyboard focus, and a left press anywhere outside it closes it.
//
// Outside presses: while shown, the menu holds the pointer grab (QWidget::grabMouse, on X a
// real pointer grab), so a press on another of our windows, on the desktop or on another
// program's window reaches the menu. A left press there closes the menu; when it landed on one
// of our own windows it is then replayed to that window, as the press would have gone on there
// without the menu. A right press outside leaves the menu open. The window is a frameless,
// always-on-top window of the tooltip type (override-redirect on X, never activated by any
// platform) that accepts no focus; its flags are set once at construction and never changed
// while it is shown, so nothing is re-created or flickers.

#include <QFont>
#include <QList>
#include <QRect>
#include <QRgb>
#include <QString>
#include <QWidget>

#include "vx7/skin/combo_button.h"

namespace vx7 {

struct BindMenuItem {
    int id = 0;
    QRect rect;  // in menu client pixels
    QString caption;
};

class BindMenu : public QWidget, public ComboMenu {
    Q_OBJECT
public:
    // Placements of ShowMenu: corner at (x, y), above it, or above and right-aligned.
    enum { kPlaceBelow = 0, kPlaceAbove = 2, kPlaceAboveRight = 3 };
    static constexpr int kMargin = 4;          // above the first and below the last entry
    static constexpr int kEntryRightGap = 15;  // right pixels outside every entry
    static constexpr int kCaptionIndent = 10;  // entry caption from the entry's left edge
    static constexpr QRgb kTextColor = 0xFFFFFFFF;
    static constexpr QRgb kHoverTextColor = 0xFFFDC415;
    static constexpr QRgb kBackgroundColor = 0xFF1A1A1A;
    static constexpr QRgb kBorderColor = 0xFFFDC415;

    // `parent` keeps the menu alive (the combo button or the main window); `rect` is the menu's
    // screen rectangle, of which only the width and the top-left corner last.
    BindMenu(QWidget* parent, const QRect& rect);
    ~BindMenu() override;

    // Appends (id, caption) unless an entry with that id is already present.
    void AddEntry(int id, const QString& caption);
    [[nodiscard]] const BindMenuItem* FindEntry(int id) const;
    [[nodiscard]] const QList<BindMenuItem>& Entries() const { return entries_; }
    [[nodiscard]] int HoverIndex() const { return hoverIndex_; }
    // Height of one entry: the first caption's text height in the menu font.
    [[nodiscard]] int EntryHeight() const;
    [[nodiscard]] const QFont& MenuFont() const { return font_; }

    // Lays out, clears the hover mark and shows the menu at the placement; an empty menu hides.
    void ShowMenu(int placement, int x, int y) override;
    // Only when shown: hides, then sends menuClosed().
    void CloseMenu();

    [[nodiscard]] bool IsMenuVisible() const override { return isVisible(); }
    [[nodiscard]] std::optional<Item> FindItem(int id) const override;
    void MarkItem(int id) override;
    // Up and Down move the mark (round the ends), Home and End go to the first and last
    // entry, Enter, Return and Space pick the marked one, Escape, F4 and Alt+Up/Down close the
    // menu; Tab closes it and is left to move the focus on. True when the key was the menu's.
    bool HandleMenuKey(QKeyEvent& event) override;

signals:
    // The entry with that id was picked; the menu stays on screen until the receivers return,
    // then closes.
    void itemPicked(int entry);
    // The menu has hidden.
    void menuClosed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    // For a menu that holds the keyboard itself.
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void Layout();
    [[nodiscard]] int EntryAt(QPoint point) const;
    [[nodiscard]] bool BlockedByModal() const;
    void TakePointer();
    void ReleasePointer();
    static void ReplayPress(const QMouseEvent& event);
    // Picks the entry at `index`: the receivers run with the menu on screen, then it closes.
    void PickIndex(int index);

    int hoverIndex_ = -1;
    QFont font_;
    QList<BindMenuItem> entries_;
    bool grabbing_ = false;
    bool nativeGrab_ = false;
};

}  // namespace vx7
