/*
 * Draws a horizontal slider from pictures and turns mouse positions into values. A press, drag or
 * release goes through ValueFromX to get a value in steps and through TakeValueFromX to store and
 * report it, while the paint does the reverse and places the thumb from the value. The state
 * chooses the thumb picture and also decides whether a move drags. The captured and tracking flags
 * mark that the pointer is being followed, and savedState_ lets a drag resume when the pointer
 * comes back with the button still down.
 */
#include "vx7/skin/skinned_slider.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cstdint>

#include "vx7/skin/skin_common.h"

namespace vx7 {

namespace {
constexpr int kValueFontHeight = 13;
constexpr int kValueTextHeight = 20;
}  // namespace

SkinnedSlider::SkinnedSlider(QWidget* parent)
    : QWidget(parent), font_(kValueFontHeight)
{
    // Without tracking, Qt sends moves only while a button is down, and the hover state would not
    // appear.
    setMouseTracking(true);
}

SkinnedSlider::~SkinnedSlider() = default;

void SkinnedSlider::SetTrackImage(const QImage& image)
{
    trackImage_ = image;
    update();
}

void SkinnedSlider::SetThumbImage(const QImage& image)
{
    thumbImage_ = image;
    update();
}

void SkinnedSlider::SetThumbHoverImage(const QImage& image)
{
    thumbHoverImage_ = image;
    update();
}

void SkinnedSlider::SetThumbDisabledImage(const QImage& image)
{
    thumbDisabledImage_ = image;
    update();
}

void SkinnedSlider::SetRange(int minimum, int maximum)
{
    if (minimum_ == minimum && maximum_ == maximum) return;
    minimum_ = minimum;
    maximum_ = maximum;
    update();
}

void SkinnedSlider::SetStep(int step)
{
    // A step of 0 would divide by zero in the rounding.
    step_ = std::max(step, 1);
}

void SkinnedSlider::SetValue(int value)
{
    // Without this a mouse position giving the last reported value would be ignored although
    // the thumb shows another one.
    lastReported_ = value;
    if (value_ == value) return;
    value_ = value;
    update();
}

void SkinnedSlider::SetValueDisplay(bool on)
{
    if (valueDisplay_ == on) return;
    valueDisplay_ = on;
    update();
}

void SkinnedSlider::SetValueColor(QRgb color)
{
    if (valueColor_ == color) return;
    valueColor_ = color;
    update();
}

void SkinnedSlider::SetValueFont(const QFont& font)
{
    font_.Set(font);
    update();
}

void SkinnedSlider::SetState(int state)
{
    if (state_ == state) return;
    state_ = state;
    update();
}

// Maps a widget x to a value: scale to the range, round to a whole number, then round to a
// multiple of step_. With width 220, thumb 20, range 0 to 100 and step 5, x = 97 gives a = 87 and
// f = 43.5, which rounds to 44; the remainder 4 is above 2, so the result is 45.
int SkinnedSlider::ValueFromX(int x) const
{
    const int thumbWidth = thumbImage_.width();
    const int usable = width() - thumbWidth;
    // A thumb as wide as the widget leaves no travel to divide by, and an empty range has just one
    // value to give.
    if (usable <= 0 || maximum_ <= minimum_) return minimum_;
    // Measured from the thumb's centre, so the thumb is drawn centred under the pointer;
    // paintEvent adds the same half width back.
    const int a = x - thumbWidth / 2;
    const float span = static_cast<float>(static_cast<std::int64_t>(maximum_) - minimum_);
    const float f =
        static_cast<float>(a) * span / static_cast<float>(usable) + static_cast<float>(minimum_);
    std::int64_t v;
    // The ends are compared before the conversion and taken from the integers, so a pointer beyond
    // the track gives them exactly even where float cannot hold them.
    if (f >= static_cast<float>(maximum_)) {
        v = maximum_;
    } else if (f <= static_cast<float>(minimum_)) {
        v = minimum_;
    } else {
        // Truncate, then round half up: positive values round, negative ones truncate.
        v = static_cast<std::int64_t>(f);
        if (f - static_cast<float>(v) >= 0.5f) ++v;
        v = std::clamp<std::int64_t>(v, minimum_, maximum_);
    }
    // A remainder of exactly half the step rounds down.
    const std::int64_t r = v % step_;
    if (step_ / 2 < r) {
        v = step_ * (v / step_ + 1);
    } else {
        v = step_ * (v / step_);
    }
    // Rounding up to a step near the top of int can pass INT32_MAX, so the sum stays in 64 bits
    // until here.
    return static_cast<int>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

// Emits valueEdited only when the value differs from the last one reported, so a drag within one
// step stays silent. value_ is set before the signal, so a slot already finds the new value.
// Repainting is left to the mouse handlers that call this.
void SkinnedSlider::TakeValueFromX(int x)
{
    const int v = ValueFromX(x);
    if (v == lastReported_) return;
    value_ = v;
    emit valueEdited(v);
    lastReported_ = v;
}

void SkinnedSlider::Leave()
{
    // Kept for a pointer that returns with the button still held: mouseMoveEvent then restores the
    // dragging state from here.
    savedState_ = state_;
    pressed_ = false;
    state_ = kStateNormal;
    update();
    tracking_ = false;
    captured_ = false;
}

void SkinnedSlider::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    if (event->button() != Qt::LeftButton || state_ == kStateDisabled) return;
    state_ = kStateDragging;
    // The first move after a press may find captured_ still false and takes its state from
    // savedState_, so the drag must be recorded there too.
    savedState_ = kStateDragging;
    pressed_ = true;
    TakeValueFromX(event->position().toPoint().x());
    update();
}

void SkinnedSlider::mouseMoveEvent(QMouseEvent* event)
{
    QWidget::mouseMoveEvent(event);
    if (state_ == kStateDisabled) return;
    const QPoint point = event->position().toPoint();
    const bool inside = rect().contains(point);
    if (!captured_ && !inside) return;  // only Qt's grab brought it here
    if (state_ == kStateDragging) {
        TakeValueFromX(point.x());
        update();
    }
    // The first move since the pointer came in. The button is read from the event because it may
    // have been released outside, in which case the slider hovers instead of dragging on.
    if (!tracking_ || !captured_) {
        captured_ = true;
        tracking_ = true;
        pressed_ = event->buttons().testFlag(Qt::LeftButton);
        state_ = pressed_ ? savedState_ : kStateHover;
        update();
        return;
    }
    if (!inside) Leave();
}

void SkinnedSlider::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || state_ == kStateDisabled) return;
    const QPoint point = event->position().toPoint();
    if (!captured_ && !rect().contains(point)) return;  // another window's button-up
    TakeValueFromX(point.x());
    pressed_ = false;
    state_ = kStateNormal;
    savedState_ = kStateNormal;
    update();
}

void SkinnedSlider::leaveEvent(QEvent* event)
{
    // mouseMoveEvent may already have called Leave for this exit. A second call would save the
    // normal state over the dragging one, and the drag could not resume.
    if (state_ != kStateDisabled && tracking_ && captured_) Leave();
    QWidget::leaveEvent(event);
}

void SkinnedSlider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect client = rect();
    DrawSkinImage(painter, client, trackImage_);

    const int w = thumbImage_.width();
    const int h = thumbImage_.height();
    const int usable = client.width() - w;
    float p = 0.0f;
    if (maximum_ > minimum_) {
        p = static_cast<float>(static_cast<std::int64_t>(value_) - minimum_) /
            static_cast<float>(static_cast<std::int64_t>(maximum_) - minimum_);
        // A value the owner set outside the range keeps the thumb on the track.
        p = std::clamp(p, 0.0f, 1.0f);
    }
    // The inverse of ValueFromX. With width 220, thumb 20 and value 50 of 0 to 100, the centre is
    // 100 + 10 = 110, and a press at x = 110 gives 50 again.
    const int cx = client.left() + static_cast<int>(static_cast<float>(usable) * p) + w / 2;

    // Stays null when the slider is disabled and has no picture for that; then no thumb is drawn.
    const QImage* thumb = nullptr;
    if (state_ == kStateDisabled && !thumbDisabledImage_.isNull()) {
        thumb = &thumbDisabledImage_;
    } else if (state_ == kStateNormal) {
        thumb = &thumbImage_;
    } else if (state_ == kStateHover || state_ == kStateDragging) {
        thumb = &thumbHoverImage_;
    }
    if (thumb) DrawSkinImage(painter, QRect(cx - w / 2, client.top(), w, h), *thumb);

    if (valueDisplay_) {
        // The number is given one thumb width to each side of the centre, cut off at the widget's
        // edges, in a row just below the thumb.
        const int left = std::max(client.left(), cx - w);
        const int right = std::min(client.left() + client.width(), cx + w);
        const QRect textRect(left, client.top() + h, right - left, kValueTextHeight);
        DrawTextInRect(QString::number(value_), valueColor_, true, false, textRect, &font_.Get(),
                       painter);
    }
}

}  // namespace vx7
