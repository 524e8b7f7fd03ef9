#pragma once
// A numeric entry field drawn on a picture, whose value the mouse wheel steps within a range.

#include <QFont>
#include <QImage>
#include <QLineEdit>
#include <QRgb>

namespace vx7 {

// Every change of the text, typed, turned by the wheel or set, is sent as QLineEdit's
// textChanged.
class SkinnedEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(int controlId READ controlId WRITE setControlId)
public:
    explicit SkinnedEdit(QWidget* parent = nullptr);
    ~SkinnedEdit() override;

    void setControlId(int id) { controlId_ = id; }
    [[nodiscard]] int controlId() const { return controlId_; }

    // Drawn stretched behind the text; without one the field is white with a black frame.
    void SetBackgroundImage(const QImage& image);
    [[nodiscard]] const QImage& BackgroundImage() const { return background_; }
    // Opaque; the alpha is ignored.
    void SetTextColor(QRgb color);
    [[nodiscard]] QRgb TextColor() const { return textColor_; }
    // "Arial" of that height.
    void SetFontHeight(int height);

    void SetWheelStep(int step) { wheelStep_ = step; }
    void SetWheelMaximum(int maximum) { wheelMaximum_ = maximum; }
    void SetWheelMinimum(int minimum) { wheelMinimum_ = minimum; }
    void SetWheelEnabled(bool enabled) { wheelEnabled_ = enabled; }
    [[nodiscard]] int WheelStep() const { return wheelStep_; }
    [[nodiscard]] int WheelMaximum() const { return wheelMaximum_; }
    [[nodiscard]] int WheelMinimum() const { return wheelMinimum_; }
    [[nodiscard]] bool WheelEnabled() const { return wheelEnabled_; }
    // While the wheel is enabled, Up and Down step the value by the wheel's step and Page Up and
    // Page Down by this one, within the wheel's range (0: ten wheel steps).
    void SetPageStep(int step) { pageStep_ = step; }
    [[nodiscard]] int PageStep() const { return pageStep_ > 0 ? pageStep_ : 10 * wheelStep_; }

    // The text read as a decimal integer the way C's atoi reads it (leading blanks, a sign,
    // then digits; 0 if there are none), held to the int range.
    [[nodiscard]] static int LeadingInteger(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void ApplyTextColor();
    // The value moved by `delta`, held to the wheel's range; shown as the new text.
    void StepValue(int delta);

    QImage background_;
    QRgb textColor_ = 0xFFFFFFFF;
    int wheelStep_ = 0;
    int wheelMaximum_ = 0;
    int wheelMinimum_ = 0;
    bool wheelEnabled_ = false;
    int pageStep_ = 0;
    int controlId_ = 0;
};

}  // namespace vx7
