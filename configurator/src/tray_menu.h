#pragma once
// The notification icon's menu: a real popup menu (closed by any click outside it, run by the
// keyboard, read by screen readers) that looks like the bind menu: its colours, font, entry
// height, margins and frame. It opens beside the icon, never over it, and its entries act on
// the left button only, so the right click that opened it, or a second one, picks nothing.

#include <QFont>
#include <QMenu>
#include <QRect>
#include <QSize>

namespace vx7 {

class TrayIconMenu : public QMenu {
    Q_OBJECT
public:
    // The width the bind menu of the notification icon has always had.
    static constexpr int kWidth = 105;
    // Half the side of the icon assumed around the pointer when the tray host does not say where
    // its icon is (StatusNotifierItem hosts): the largest panels' icons are 48 pixels.
    static constexpr int kAssumedIconHalf = 24;
    // Between the icon and the menu.
    static constexpr int kGap = 2;

    explicit TrayIconMenu(QWidget* parent);

    // Where the top-left corner of a menu of `menu` size goes for an icon at `icon` (screen
    // pixels) on a screen whose free area is `available` and whole area `screen`: above the
    // icon, else below, left or right of it, inside the free area where it fits; never over the
    // icon.
    [[nodiscard]] static QPoint PlaceBeside(QSize menu, const QRect& icon, const QRect& available,
                                            const QRect& screen);
    // The icon's rectangle when the host does not tell it: a square around the pointer.
    [[nodiscard]] static QRect AssumedIcon(QPoint pointer);

    // Opens the menu beside `icon`, on the screen that holds the icon.
    void OpenBeside(const QRect& icon);
    // The bind menu's size for these entries.
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QFont font_;
};

}  // namespace vx7
