#pragma once
// A horizontal slider whose thumb picture follows the mouse; every new value the mouse gives it
// is sent as valueEdited(value).

#include <QFont>
#include <QImage>
#include <QRgb>
#include <QWidget>

#include "vx7/skin/skin_common.h"

namespace vx7 {

class SkinnedSlider : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int controlId READ controlId WRITE setControlId)
    Q_PROPERTY(int value READ Value WRITE SetValue NOTIFY valueEdited)
public:
    // 0 normal, 1 hover, 2 dragging, 3 disabled (set by the owner; blocks all mouse input).
    enum State { kStateNormal = 0, kStateHover = 1, kStateDragging = 2, kStateDisabled = 3 };

    explicit SkinnedSlider(QWidget* parent = nullptr);
    ~SkinnedSlider() override;

    void setControlId(int id) { controlId_ = id; }
    [[nodiscard]] int controlId() const { return controlId_; }

    void SetTrackImage(const QImage& image);
    // Its size is the thumb's size in every state.
    void SetThumbImage(const QImage& image);
    void SetThumbHoverImage(const QImage& image);
    void SetThumbDisabledImage(const QImage& image);

    void SetRange(int minimum, int maximum);
    [[nodiscard]] int Minimum() const { return minimum_; }
    [[nodiscard]] int Maximum() const { return maximum_; }
    // Values are multiples of the step; a step below 1 counts as 1.
    void SetStep(int step);
    [[nodiscard]] int Step() const { return step_; }
    // The owner's value; it is also taken as the last value the parent knows of.
    void SetValue(int value);
    [[nodiscard]] int Value() const { return value_; }
    [[nodiscard]] int LastReported() const { return lastReported_; }

    void SetValueDisplay(bool on);
    void SetValueColor(QRgb color);
    void SetValueFont(const QFont& font);

    void SetState(int state);
    [[nodiscard]] int State() const { return state_; }
    [[nodiscard]] bool IsPressed() const { return pressed_; }

    // The value that a mouse at client x stands for: rounded, limited and stepped.
    [[nodiscard]] int ValueFromX(int x) const;

signals:
    // A value taken from the mouse; values the owner sets are not sent.
    void valueEdited(int value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void TakeValueFromX(int x);
    void Leave();

    QImage trackImage_;
    QImage thumbImage_;
    QImage thumbHoverImage_;
    QImage thumbDisabledImage_;
    bool valueDisplay_ = false;
    SkinFont font_;
    QRgb valueColor_ = 0xFFFFFFFF;
    bool pressed_ = false;
    bool tracking_ = false;
    // Qt grabs the mouse only while a button is held; see SkinnedButtonBase.
    bool captured_ = false;
    int state_ = kStateNormal;
    int savedState_ = kStateNormal;
    int minimum_ = 0;
    int maximum_ = 100;
    int value_ = 0;
    int step_ = 1;
    int lastReported_ = 0;
    int controlId_ = 0;
};

}  // namespace vx7
