#pragma once
// The popup in which the user makes a keyboard binding for a mouse button: four modifier check
// boxes, the name of the last key pressed, Save and Cancel.
//
// The key field captures while it has the focus, without any grab of the keyboard (which
// Wayland does not give and X only grudgingly): the first key pressed there is the key, Tab,
// Escape and Enter included, and once it is let go the focus moves on to Save, so from there
// Tab, Escape and Enter work as in any dialog. Going back to the field (a click, Shift+Tab)
// captures again. The key is taken by its position (the scan code), as the mouse sends it, and
// shown with the label the user's layout gives it.

#include <QPoint>
#include <QString>
#include <cstdint>
#include <optional>

#include "vx7/skin/skinned_panel.h"

class QKeyEvent;

namespace vx7 {

class SkinnedButton;
class SkinnedCheckBox;
class SkinnedLabel;
class SkinImageSet;

// A keyboard binding as a bind button shows it: its caption, its action id (the keyboard base
// plus the key's virtual-key code) and the modifier bits.
struct HotkeyBinding {
    QString caption;
    int id = 0;
    int modifiers = 0;

    bool operator==(const HotkeyBinding&) const = default;
};

class HotkeyPopup : public SkinnedPanel {
    Q_OBJECT
public:
    static constexpr int kNoKey = 500;
    // Told to screen readers on the key field and the popup: the field takes any key, so how
    // to leave it must be said.
    static constexpr const char* kHowToLeave =
        "Press the key to bind. Then the focus moves to Save: Enter saves, Escape cancels, "
        "Shift+Tab reaches the modifiers.";

    explicit HotkeyPopup(SkinImageSet& skin, QWidget* parent = nullptr);
    ~HotkeyPopup() override;

    // The binding Save made; empty when the popup ended otherwise or Save had nothing to save.
    [[nodiscard]] const std::optional<HotkeyBinding>& SavedBinding() const { return saved_; }

    [[nodiscard]] int Key() const { return key_; }
    [[nodiscard]] bool Captured() const { return captured_; }
    [[nodiscard]] QString KeyText() const;
    SkinnedLabel* KeyField() const { return keyField_; }

    SkinnedCheckBox* CtrlBox() const { return ctrl_; }
    SkinnedCheckBox* ShiftBox() const { return shift_; }
    SkinnedCheckBox* AltBox() const { return alt_; }
    SkinnedCheckBox* WinBox() const { return win_; }
    SkinnedButton* SaveButton() const { return save_; }
    SkinnedButton* CancelButton() const { return cancel_; }

public slots:
    void SaveBinding();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool FieldKeyEvent(QEvent* event);
    void Capture(const QKeyEvent& event);
    void MoveOn();

    std::optional<HotkeyBinding> saved_;
    SkinnedCheckBox* ctrl_ = nullptr;
    SkinnedCheckBox* shift_ = nullptr;
    SkinnedCheckBox* alt_ = nullptr;
    SkinnedCheckBox* win_ = nullptr;
    SkinnedLabel* keyField_ = nullptr;
    SkinnedButton* save_ = nullptr;
    SkinnedButton* cancel_ = nullptr;
    int key_ = kNoKey;
    bool captured_ = false;
    // The key field's capture: a modifier pressed alone waits for its release (it may be held
    // for another key); a captured key moves the focus on when it is let go, so its release
    // reaches no other control.
    std::uint32_t pendingModifier_ = 0;
    std::uint32_t awaitingRelease_ = 0;
    // Dragging by hand where the window system cannot move the window itself.
    bool dragging_ = false;
    QPoint dragOffset_;
};

}  // namespace vx7
