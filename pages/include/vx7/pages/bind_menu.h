#pragma once
// The bind menu: a borderless drop-down list of (id, caption) entries, driven by the mouse
// alone. The keyboard focus stays where it was, and a left press anywhere outside closes it.
//
// The window is a real popup (Qt::Popup) whose transient parent is the window of `parent`, so
// every platform treats it as a menu of that window: on X the popup holds the pointer, so a
// press on another of our windows, on the desktop or on another program's window reaches the
// menu; a left press there closes it and, on one of our own windows, is replayed there as it
// would have gone on without the menu, while a right press outside leaves it open. On Wayland
// the compositor places the popup relative to its parent and ends it on any press outside.
// Where the window system tells screen positions, the menu is flipped to the other side of
// its anchor, or else slid, to stay whole on the screen.
//
// A pick closes the menu before it is reported, so that a popup the owner runs for the pick
// gets the pointer and the keyboard; the closing notice follows the report.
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

    // `parent` keeps the menu alive and is the window it belongs to (the combo button, or the
    // main window for a menu used on its own; null makes it belong to the window last used);
    // `rect` is the menu's screen rectangle, of which only the width and the top-left corner
    // last.
    BindMenu(QWidget* parent, const QRect& rect);
    ~BindMenu() override;

    // Appends (id, caption) unless an entry with that id is already present.
    void AddEntry(int id, const QString& caption);
    [[nodiscard]] const BindMenuItem* FindEntry(int id) const;
    [[nodiscard]] const QList<BindMenuItem>& Entries() const { return entries_; }
    [[nodiscard]] int HoverIndex() const { return hoverIndex_; }
    // Height of one entry: the first caption's text height in the menu font.
    [[nodiscard]] int EntryHeight() const;
    [[nodiscard]] const QFont& MenuFont() const { return font_.Get(); }

    // Lays out, clears the hover mark and shows the menu at the placement; an empty menu hides.
    // The anchor is the parent widget when (x, y) is its bottom-left (below) or top-left
    // (above) corner, else the point itself: a menu that would leave the screen opens on the
    // anchor's other side, and if it does not fit there either it is slid onto the screen.
    void ShowMenu(int placement, int x, int y) override;
    // ShowMenu against an anchor of the caller's (say, a tray icon's screen rectangle), whose
    // other side the menu takes when it does not fit on the asked one.
    void ShowMenuBeside(int placement, QPoint point, const QRect& anchor);
    // The top-left corner ShowMenu gives a menu of `size` on a screen whose free area is
    // `screen` (an empty `screen` is no limit).
    [[nodiscard]] static QPoint PlaceMenu(int placement, QPoint point, const QRect& anchor,
                                          QSize size, const QRect& screen);
    // Only when shown: hides, then sends menuClosed() (also when the window system closed it).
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
    [[nodiscard]] QRect AnchorFor(int placement, QPoint point) const;
    static void ReplayPress(const QMouseEvent& event);
    // Picks the entry at `index`: the receivers run with the menu on screen, then it closes.
    void PickIndex(int index);

    int hoverIndex_ = -1;
    SkinFont font_;
    QList<BindMenuItem> entries_;
    bool open_ = false;  // shown and not yet reported closed
};

}  // namespace vx7
