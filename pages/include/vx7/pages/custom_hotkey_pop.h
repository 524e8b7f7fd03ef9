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

#include "vx7/skin/skn_image_dialog.h"

class QKeyEvent;

namespace vx7 {

class CSknButton;
class CSknCheckBox;
class CSknStatic;
class CWdxBnComboButton;
class SkinImageSet;

class CCustomHotkeyPop : public CSknImageDialog {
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

    CCustomHotkeyPop(SkinImageSet& skin, QWidget* parent = nullptr, Hooks hooks = {});
    ~CCustomHotkeyPop() override;

    // The row that receives the binding; set before the popup runs.
    void SetTarget(CWdxBnComboButton* target) { target_ = target; }

    [[nodiscard]] int Key() const { return key_; }
    [[nodiscard]] bool Captured() const { return captured_; }
    [[nodiscard]] bool HoldsKeyboard() const { return keyboardHeld_; }
    [[nodiscard]] QString KeyText() const;

    CSknCheckBox* CtrlBox() const { return ctrl_; }
    CSknCheckBox* ShiftBox() const { return shift_; }
    CSknCheckBox* AltBox() const { return alt_; }
    CSknCheckBox* WinBox() const { return win_; }
    CSknButton* SaveButton() const { return save_; }
    CSknButton* CancelButton() const { return cancel_; }

public slots:
    void OnSave();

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
    CWdxBnComboButton* target_ = nullptr;
    CSknCheckBox* ctrl_ = nullptr;
    CSknCheckBox* shift_ = nullptr;
    CSknCheckBox* alt_ = nullptr;
    CSknCheckBox* win_ = nullptr;
    CSknStatic* keyField_ = nullptr;
    CSknButton* save_ = nullptr;
    CSknButton* cancel_ = nullptr;
    int key_ = kNoKey;
    bool captured_ = false;
    bool grabTried_ = false;
    bool keyboardHeld_ = false;
    // Dragging by hand where the window system cannot move the window itself.
    bool dragging_ = false;
    QPoint dragOffset_;
};

}  // namespace vx7
