#pragma once
// A picture button with a caption that drops down a menu below or above itself and shows the
// caption of the item chosen there.

#include <QBasicTimer>
#include <QFont>
#include <QRgb>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

#include "vx7/skin/skin_common.h"
#include "vx7/skin/skinned_button_base.h"

class QKeyEvent;

namespace vx7 {

class Clock;

// What the combo button needs from its drop-down menu. The menu hands a choice to the button's
// PickItem(item id) and reports its closing to ReportMenuClosed(); whoever builds the menu
// connects it so, directly, so that a pick is handled before the menu goes on.
class ComboMenu {
public:
    // Where ShowMenu puts the menu's corner relative to (x, y), in screen coordinates.
    enum Placement { kPlaceBelow = 0, kPlaceAbove = 2 };

    struct Item {
        int value = 0;
        QString text;
    };

    virtual ~ComboMenu() = default;
    // kPlaceBelow: top-left corner at (x, y); kPlaceAbove: bottom edge at y.
    virtual void ShowMenu(int placement, int x, int y) = 0;
    [[nodiscard]] virtual bool IsMenuVisible() const = 0;
    [[nodiscard]] virtual std::optional<Item> FindItem(int id) const = 0;
    // Opened from the keyboard: the entry `id` (the button's current choice) is marked, so the
    // arrows start from it.
    virtual void MarkItem(int id) { (void)id; }
    // A key while the menu is open and the keyboard is still with the button (the menu takes
    // no focus of its own); true when the menu used it.
    virtual bool HandleMenuKey(QKeyEvent& event)
    {
        (void)event;
        return false;
    }
};

// Signals: hoverStarted() on hover start; itemPicked(item value) for a choice, before the
// button shows it; menuClosed() once its menu has hidden.
class ComboButton : public SkinnedButtonBase {
    Q_OBJECT
    Q_PROPERTY(QString caption READ Caption WRITE SetCaption)
    Q_PROPERTY(int chosenItem READ ChosenItem WRITE SetChosenItem)
    Q_PROPERTY(bool selected READ IsSelected WRITE SetSelected)
public:
    // A click that lands this soon after the menu was last seen open is the click that
    // closed it, and must not open it again.
    static constexpr std::uint32_t kReopenGuardMs = 200;
    static constexpr int kMenuTimerMs = 100;

    // The tick count comes from `clock` (the system clock by default); it must outlive the
    // button.
    explicit ComboButton(QWidget* parent = nullptr, Clock* clock = nullptr);
    ~ComboButton() override;

    void SetClock(Clock& clock) { clock_ = &clock; }
    [[nodiscard]] Clock& GetClock() const { return *clock_; }

    // The button owns the menu from here on and deletes it with itself (the menu may also be
    // a child widget of the button: deleting a child first is safe).
    void SetMenu(std::unique_ptr<ComboMenu> menu);
    [[nodiscard]] ComboMenu* Menu() const { return menu_.get(); }

    void SetSelected(bool selected);
    [[nodiscard]] bool IsSelected() const { return selected_; }
    void SetCaption(const QString& caption);
    [[nodiscard]] const QString& Caption() const { return caption_; }
    [[nodiscard]] int ChosenItem() const { return chosenItem_; }
    // For owners that choose without the menu (a stored binding shown again).
    void SetChosenItem(int id) { chosenItem_ = id; }
    void SetCaptionFont(const QFont& font);
    // The skin font of that height and weight, fitted when the caption is first drawn.
    void SetCaptionFont(const SkinFont& font);
    void SetCaptionColor(QRgb color);
    void SetHoverCaptionColor(QRgb color);
    [[nodiscard]] QRgb CaptionColor() const { return captionColor_; }
    [[nodiscard]] QRgb HoverCaptionColor() const { return hoverCaptionColor_; }
    void SetDrawCaption(bool draw);
    // Pixels between the button's left edge and the caption (10 unless set).
    void SetCaptionIndent(int pixels);
    [[nodiscard]] int CaptionIndent() const { return captionIndent_; }
    // Cleared: the next choice is reported but not shown, and the flag is set again.
    void SetFollowChoice(bool follow) { followChoice_ = follow; }
    [[nodiscard]] bool FollowChoice() const { return followChoice_; }
    void SetOpenUpwards(bool up) { openUpwards_ = up; }
    [[nodiscard]] bool OpenUpwards() const { return openUpwards_; }
    void SetMenuEnabled(bool enabled) { menuEnabled_ = enabled; }
    [[nodiscard]] bool MenuEnabled() const { return menuEnabled_; }

    [[nodiscard]] bool JustOpened() const { return justOpened_; }
    // Tick count at which the menu was last seen open.
    [[nodiscard]] std::uint32_t LastSeenOpen() const { return lastSeenOpen_; }

    // Drops the menu down (or up) from the button, as a click does.
    void OpenMenu();
    // The keys that open a closed menu: Space, Enter, F4 and Alt+Down (Alt+Up too).
    [[nodiscard]] static bool IsOpenKey(const QKeyEvent& event);

signals:
    // A choice in the menu: the item's value. The receiver may clear follow choice meanwhile.
    void itemPicked(int value);
    // The menu has hidden, after a pick or without one.
    void menuClosed();

public slots:
    // The menu's choice of item `id`: reported, then shown unless follow choice was cleared.
    // An id the menu does not know is ignored.
    void PickItem(int id);
    // The menu has hidden.
    void ReportMenuClosed() { emit menuClosed(); }

protected:
    void StartHover(bool leftButtonHeld) override;
    void AfterPress() override;
    void HandleRelease(QMouseEvent* event) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    Clock* clock_;
    std::unique_ptr<ComboMenu> menu_;
    QBasicTimer menuTimer_;
    bool selected_ = false;
    QString caption_;
    int chosenItem_ = -1;
    SkinFont font_;
    QRgb captionColor_ = 0xFFFFFFFF;
    QRgb hoverCaptionColor_ = 0xFF0000FF;
    bool drawCaption_ = true;
    int captionIndent_ = 10;
    bool followChoice_ = true;
    bool openUpwards_ = false;
    bool menuEnabled_ = true;
    bool justOpened_ = false;
    std::uint32_t lastSeenOpen_ = 0;
};

}  // namespace vx7
