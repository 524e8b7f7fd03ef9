/*
 * Draws and drives two picture buttons on top of a shared button base: one with a caption and a
 * selected mark set through SetSelected, and a check box that flips its own mark when a press is
 * released. The base turns mouse events into a state and calls StartHover and HandleRelease. The
 * overrides here change that state, send the signals and ask for a repaint. Painting then reads
 * the state, the marks and the enabled flag back to choose picture and colour.
 */
#include "vx7/skin/skinned_button.h"

#include <QMouseEvent>
#include <QPainter>

#include "vx7/skin/focus_ring.h"
#include "vx7/skin/skin_accessible.h"

namespace vx7 {

namespace {
constexpr int kCaptionIndent = 5;
constexpr QRgb kDisabledCaptionColor = 0xFF787878;
constexpr QRgb kHoverCaptionColor = 0xFFFFFFFF;
constexpr int kCaptionFontHeight = 15;
// Added after halving, so greys run from 24 for black to 151 for white (255 / 2 = 127, plus 24)
// and always fit a byte.
constexpr int kDisabledFloor = 24;
}  // namespace

SkinnedButton::SkinnedButton(QWidget* parent, SkinFlavour flavour)
    : SkinnedButtonBase(parent), flavour_(flavour), captionFont_(kCaptionFontHeight)
{}

SkinnedButton::~SkinnedButton() = default;

// The mark is stored before the notice goes out, so whoever reads it back then gets the new value.
// Setting the same value again sends nothing.
void SkinnedButton::SetSelected(bool selected)
{
    if (selected_ == selected) return;
    selected_ = selected;
    update();
    NotifyCheckedChanged(this, selected_);
}

void SkinnedButton::SetCaption(const QString& caption)
{
    if (caption_ == caption) return;
    caption_ = caption;
    update();
}

void SkinnedButton::SetCaptionFont(const QFont& font)
{
    captionFont_.Set(font);
    update();
}

void SkinnedButton::SetCaptionColor(QRgb color)
{
    if (captionColor_ == color) return;
    captionColor_ = color;
    update();
}

void SkinnedButton::SetSelectedCaptionColor(QRgb color)
{
    if (selectedCaptionColor_ == color) return;
    selectedCaptionColor_ = color;
    update();
}

// The order of the signals differs by flavour. For Configurator, hovered goes out while the old
// state still stands, and hoverStarted follows once the hover state is set. Otherwise hovered is
// the one signal, sent last. BeginTracking is needed in both: it sets the two flags that stop the
// base from starting hover again on every further move.
void SkinnedButton::StartHover(bool leftButtonHeld)
{
    if (flavour_ == SkinFlavour::Configurator) {
        emit hovered();
        BeginTracking();
        SetPressedFlag(leftButtonHeld);
        SetStateValue(kStateHover);
        Invalidate();
        emit hoverStarted();
    } else {
        BeginTracking();
        SetPressedFlag(leftButtonHeld);
        SetStateValue(kStateHover);
        Invalidate();
        emit hovered();
    }
}

void SkinnedButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled() && ImageOff().isNull() && flavour_ == SkinFlavour::Updater) {
        // The update program has no disabled pictures: its normal one, greyed.
        DrawSkinImage(painter, rect(), DisabledPicture());
    } else if (const QImage* picture = ButtonPicture(selected_)) {
        DrawSkinImage(painter, rect(), *picture);
    }
    // Drawn before the test for an empty caption, so a button without a caption can show its ring
    // too.
    focus_ring::DrawFor(painter, *this);
    if (caption_.isEmpty()) return;
    // Disabled wins over selected, and selected over hover. A pressed button that is not selected
    // keeps its normal caption colour.
    QRgb color = captionColor_;
    if (!isEnabled()) {
        color = kDisabledCaptionColor;
    } else if (selected_) {
        color = selectedCaptionColor_;
    } else if (State() == kStateHover) {
        color = kHoverCaptionColor;
    }
    // Only the left edge moves in: on a control 100 wide the caption gets 95, starting at 5.
    DrawTextInRect(caption_, color, false, true, rect().adjusted(kCaptionIndent, 0, 0, 0),
                   &captionFont_.Get(), painter);
}

// Greys the normal picture once and keeps the result. The cache key changes when another picture
// is set, and that makes the next call grey again.
const QImage& SkinnedButton::DisabledPicture()
{
    const QImage& normal = ImageNormal();
    if (disabledSource_ != normal.cacheKey()) {
        disabledSource_ = normal.cacheKey();
        disabled_ = GreyedImage(normal);
    }
    return disabled_;
}

QImage GreyedImage(const QImage& image)
{
    if (image.isNull()) return {};
    // The caller's picture stays as it was, since scanLine detaches shared pixels before the first
    // write. This format is not premultiplied, so the colours can change while alpha stays.
    QImage grey = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < grey.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(grey.scanLine(y));
        for (int x = 0; x < grey.width(); ++x) {
            // Grey at half the brightness, drawn half-way to the dark ground of the window.
            const int v = qGray(line[x]) / 2 + kDisabledFloor;
            // For example 200, 100, 50 has a qGray of 126, which becomes 63 + 24 = 87 in all three
            // channels.
            line[x] = qRgba(v, v, v, qAlpha(line[x]));
        }
    }
    return grey;
}

SkinnedCheckBox::SkinnedCheckBox(QWidget* parent) : SkinnedButtonBase(parent) {}

SkinnedCheckBox::~SkinnedCheckBox() = default;

// A change made by code emits toggled just as a click does. The early return also ends the loop
// when a slot sets the same value back.
void SkinnedCheckBox::SetChecked(bool checked)
{
    if (checked_ == checked) return;
    checked_ = checked;
    update();
    NotifyCheckedChanged(this, checked_);
    emit toggled(checked_);
}

void SkinnedCheckBox::StartHover(bool)
{
    BeginTracking();
    SetStateValue(kStateHover);  // pressed stays as it is
    emit hoverStarted();
    Invalidate();
    emit hovered();
}

// The pressed flag must be read before it is cleared. Dragging out clears it through LeaveHover,
// and StartHover here does not set it again, so a press that left the control and came back
// toggles nothing.
void SkinnedCheckBox::HandleRelease(QMouseEvent* event)
{
    // Toggled before the click goes out, so the parent's click handler sees the new mark.
    const bool toggle = IsPressed();
    if (toggle) checked_ = !checked_;
    SetPressedFlag(false);
    SetStateValue(kStateNormal);
    if (toggle) emit toggled(checked_);
    DefaultRelease(event);
    Invalidate();
}

void SkinnedCheckBox::paintEvent(QPaintEvent*)
{
    // A missing picture falls through to the next choice: a checked box without a down picture
    // shows the normal one. Hover and press have no picture of their own here.
    const QImage* picture = nullptr;
    if (!isEnabled() && !ImageOff().isNull()) {
        picture = &ImageOff();
    } else if (checked_ && !ImageDown().isNull()) {
        picture = &ImageDown();
    } else if (!ImageNormal().isNull()) {
        picture = &ImageNormal();
    }
    QPainter painter(this);
    if (!picture) {
        focus_ring::DrawFor(painter, *this);
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    DrawSkinImage(painter, rect(), *picture);
    focus_ring::DrawFor(painter, *this);
}

}  // namespace vx7
