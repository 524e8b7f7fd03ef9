#pragma once
// The popup in which the user makes a keyboard binding for a mouse button: four modifier check
// boxes, the name of the last key pressed, Save and Cancel.
//
// While it is open the popup holds the keyboard grab, so every key press and release reaches
// the capture, Enter and Escape included, wherever the focus is inside the popup. If the grab
// cannot be had (another program holds the keyboard), "set hook failed." is shown once and the
// popup still offers bindings of modifiers alone.

#include <QPoint>
#include <QString>
#include <functional>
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

    // What the popup needs from its surroundings; tests replace them.
    struct Hooks {
        // Takes the keyboard for the popup's window; false when another program holds it.
        std::function<bool(QWidget& popup)> grabKeyboard;
        // A message box with an OK button.
        std::function<void(QWidget* parent, const QString& text)> showMessage;
    };

    HotkeyPopup(SkinImageSet& skin, QWidget* parent = nullptr, Hooks hooks = {});
    ~HotkeyPopup() override;

    // The binding Save made; empty when the popup ended otherwise or Save had nothing to save.
    [[nodiscard]] const std::optional<HotkeyBinding>& SavedBinding() const { return saved_; }

    [[nodiscard]] int Key() const { return key_; }
    [[nodiscard]] bool Captured() const { return captured_; }
    [[nodiscard]] bool HoldsKeyboard() const { return keyboardHeld_; }
    [[nodiscard]] QString KeyText() const;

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
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void Capture(const QKeyEvent& event);
    void TakeKeyboard();
    void ReleaseKeyboard();

    Hooks hooks_;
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
    bool grabTried_ = false;
    bool keyboardHeld_ = false;
    // Dragging by hand where the window system cannot move the window itself.
    bool dragging_ = false;
    QPoint dragOffset_;
};

}  // namespace vx7
