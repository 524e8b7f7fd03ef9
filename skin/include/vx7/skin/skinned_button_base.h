#pragma once
// The push-button side shared by SkinnedButton, SkinnedCheckBox and ComboButton: the four
// state pictures, hover tracking and the hover signals.
//
// The control follows the mouse from hover start until the hover ends. Qt grabs the mouse
// implicitly only while a button is held, so "captured" is kept as a flag: set on hover start
// and on a press, cleared when the hover ends and on button-up. A move or button-up outside the
// control that reaches it only through Qt's grab after that is not acted on.

#include <QAbstractButton>
#include <QImage>
#include <functional>

#include "vx7/layout/windows.h"

namespace vx7 {

class SkinnedButtonBase : public QAbstractButton {
    Q_OBJECT
    // The control's number in its window's layout.
    Q_PROPERTY(int controlId READ controlId WRITE setControlId)
public:
    // 0 normal, 1 hover, 2 pressed.
    enum State { kStateNormal = 0, kStateHover = 1, kStatePressed = 2 };

    explicit SkinnedButtonBase(QWidget* parent = nullptr);
    ~SkinnedButtonBase() override;

    void setControlId(int id) { controlId_ = id; }
    [[nodiscard]] int controlId() const { return controlId_; }

    // How the control uses its pictures, which is also what a screen reader calls it: a push
    // button, a check box or toggle (its mark or its selected flag is the checked state), an
    // indicator, a tab.
    void SetControlLook(layout::Look look) { look_ = look; }
    [[nodiscard]] layout::Look ControlLook() const { return look_; }

    // Replaces all four pictures; the disabled one is left empty.
    void SetImages(const QImage& normal, const QImage& over, const QImage& down);
    // The same, with the hover and pressed pictures made when first needed: the first frame
    // shows none of them, and most controls are never pointed at.
    using PictureSource = std::function<QImage()>;
    void SetImages(const QImage& normal, PictureSource over, PictureSource down);
    void SetImageNormal(const QImage& image);
    void SetImageOver(const QImage& image);
    void SetImageDown(const QImage& image);
    void SetImageOff(const QImage& image);
    [[nodiscard]] const QImage& ImageNormal() const { return imageNormal_; }
    [[nodiscard]] const QImage& ImageOver() const { return Made(imageOver_, overSource_); }
    [[nodiscard]] const QImage& ImageDown() const { return Made(imageDown_, downSource_); }
    [[nodiscard]] const QImage& ImageOff() const { return imageOff_; }

    [[nodiscard]] int State() const { return state_; }
    [[nodiscard]] bool IsPressed() const { return pressed_; }
    [[nodiscard]] bool IsTracking() const { return tracking_; }

    [[nodiscard]] QSize sizeHint() const override;

    // Enter and Return click the control as Space does while it shows the focus ring (off
    // unless set: where Enter answers the whole window, a focused button must not take it; and
    // a control the window focused on its own leaves Enter to the window).
    void SetClickOnEnter(bool click) { clickOnEnter_ = click; }
    [[nodiscard]] bool ClickOnEnter() const { return clickOnEnter_; }

signals:
    // The mouse came over the control. SkinnedButton sends it before it takes its hover
    // picture in the configuration program, after it in the update program; the check box
    // after hoverStarted.
    void hovered();
    // The control has taken its hover state.
    void hoverStarted();

protected:
    // Hover starts when the mouse moves over the control while it is not following it; each
    // class sends its own hover signals in its own order.
    virtual void StartHover(bool leftButtonHeld) = 0;
    // Button-up that reached the control.
    virtual void HandleRelease(QMouseEvent* event);
    // Called after the press bookkeeping.
    virtual void AfterPress() {}

    // The base button's own button-up: the click, and letting the mouse go.
    void DefaultRelease(QMouseEvent* event);
    // Takes the mouse and marks it followed.
    void BeginTracking();
    void LeaveHover();
    void Invalidate() { update(); }
    void SetPressedFlag(bool pressed) { pressed_ = pressed; }
    void SetStateValue(int state) { state_ = state; }
    // The picture of the current state by the push-button rules, or null.
    [[nodiscard]] const QImage* ButtonPicture(bool selected) const;

    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The picture, made from its source first if it has one still to use.
    static const QImage& Made(QImage& picture, PictureSource& source);

    QImage imageNormal_;
    mutable QImage imageOver_;
    mutable QImage imageDown_;
    mutable PictureSource overSource_;
    mutable PictureSource downSource_;
    QImage imageOff_;
    bool pressed_ = false;
    bool tracking_ = false;
    bool captured_ = false;
    // Set when the hover ended while the base button was held: leaving the control with the
    // button down cancels the click, even if the mouse comes back before the release.
    bool clickCancelled_ = false;
    int state_ = kStateNormal;
    int controlId_ = 0;
    layout::Look look_ = layout::Look::Button;
    bool clickOnEnter_ = false;
};

}  // namespace vx7
