#include "vx7/skin/skinned_button_base.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <utility>

#include "vx7/skin/focus_ring.h"
#include "vx7/skin/skin_accessible.h"
#include "vx7/skin/skin_common.h"

namespace vx7 {

SkinnedButtonBase::SkinnedButtonBase(QWidget* parent) : QAbstractButton(parent)
{
    // Moves without a held button must reach the control to start hover.
    setMouseTracking(true);
    // The pictures cover the whole control; nothing needs erasing first.
    setAttribute(Qt::WA_NoSystemBackground);
    InstallSkinAccessibility();
    // Reached with Tab; a click leaves the focus where it was (a CPI field keeps it while its
    // arrows are clicked).
    setFocusPolicy(Qt::TabFocus);
}

SkinnedButtonBase::~SkinnedButtonBase() = default;

QSize SkinnedButtonBase::sizeHint() const
{
    return imageNormal_.isNull() ? QSize(16, 16) : SkinImageSize(imageNormal_);
}

void SkinnedButtonBase::SetImages(const QImage& normal, const QImage& over, const QImage& down)
{
    imageNormal_ = normal;
    imageOver_ = over;
    imageDown_ = down;
    overSource_ = nullptr;
    downSource_ = nullptr;
    imageOff_ = QImage();
    update();
}

void SkinnedButtonBase::SetImages(const QImage& normal, PictureSource over, PictureSource down)
{
    imageNormal_ = normal;
    imageOver_ = QImage();
    imageDown_ = QImage();
    overSource_ = std::move(over);
    downSource_ = std::move(down);
    imageOff_ = QImage();
    update();
}

const QImage& SkinnedButtonBase::Made(QImage& picture, PictureSource& source)
{
    if (source) {
        // Cleared first: the source may be what owns the captured state.
        const PictureSource make = std::exchange(source, nullptr);
        picture = make();
    }
    return picture;
}

namespace {
// Reports whether the picture actually changed.
bool Replace(QImage& slot, const QImage& image)
{
    if (slot.cacheKey() == image.cacheKey()) return false;
    slot = image;
    return true;
}
}  // namespace

void SkinnedButtonBase::SetImageNormal(const QImage& image)
{
    if (Replace(imageNormal_, image)) update();
}

void SkinnedButtonBase::SetImageOver(const QImage& image)
{
    overSource_ = nullptr;
    if (Replace(imageOver_, image)) update();
}

void SkinnedButtonBase::SetImageDown(const QImage& image)
{
    downSource_ = nullptr;
    if (Replace(imageDown_, image)) update();
}

void SkinnedButtonBase::SetImageOff(const QImage& image)
{
    if (Replace(imageOff_, image)) update();
}

const QImage* SkinnedButtonBase::ButtonPicture(bool selected) const
{
    if (!isEnabled() && !imageOff_.isNull()) return &imageOff_;
    if (selected && !ImageDown().isNull()) return &imageDown_;
    if (state_ == kStatePressed && !ImageDown().isNull()) return &imageDown_;
    if (state_ == kStateNormal && !imageNormal_.isNull()) return &imageNormal_;
    if (state_ == kStateHover && !ImageOver().isNull()) return &imageOver_;
    return nullptr;
}

void SkinnedButtonBase::BeginTracking()
{
    captured_ = true;
    tracking_ = true;
}

void SkinnedButtonBase::LeaveHover()
{
    pressed_ = false;
    state_ = kStateNormal;
    update();
    tracking_ = false;
    captured_ = false;
    if (isDown()) setDown(false);
    clickCancelled_ = true;
}

void SkinnedButtonBase::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractButton::mousePressEvent(event);
        return;
    }
    clickCancelled_ = false;
    focus_ring::NotePointer();
    QAbstractButton::mousePressEvent(event);
    captured_ = true;  // the base button takes the mouse on button-down
    pressed_ = true;
    state_ = kStatePressed;
    update();
    AfterPress();
}

void SkinnedButtonBase::DefaultRelease(QMouseEvent* event)
{
    QAbstractButton::mouseReleaseEvent(event);
    captured_ = false;  // and lets it go on button-up
}

void SkinnedButtonBase::HandleRelease(QMouseEvent* event)
{
    DefaultRelease(event);
    pressed_ = false;
    state_ = kStateNormal;
    update();
}

void SkinnedButtonBase::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractButton::mouseReleaseEvent(event);
        return;
    }
    if (!captured_ && !rect().contains(event->position().toPoint())) {
        // The control had let the mouse go: this button-up belongs to another window.
        QAbstractButton::mouseReleaseEvent(event);  // the base only drops its pressed mark
        return;
    }
    HandleRelease(event);
}

void SkinnedButtonBase::mouseMoveEvent(QMouseEvent* event)
{
    const bool inside = rect().contains(event->position().toPoint());
    if (!captured_ && !inside) return;  // only Qt's grab brought it here
    if (!clickCancelled_) QAbstractButton::mouseMoveEvent(event);
    if (tracking_ && captured_) {
        if (!inside) LeaveHover();  // leaving sends no signal
        return;
    }
    StartHover(event->buttons().testFlag(Qt::LeftButton));
}

void SkinnedButtonBase::leaveEvent(QEvent* event)
{
    // Without a held button Qt reports leaving instead of moves outside the control.
    if (tracking_ && captured_) LeaveHover();
    QAbstractButton::leaveEvent(event);
}

void SkinnedButtonBase::focusInEvent(QFocusEvent* event)
{
    focus_ring::NoteFocusIn(event->reason());
    QAbstractButton::focusInEvent(event);
    update();
}

void SkinnedButtonBase::focusOutEvent(QFocusEvent* event)
{
    QAbstractButton::focusOutEvent(event);
    update();
}

void SkinnedButtonBase::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && clickOnEnter_ && focus_ring::Visible() &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        if (!event->isAutoRepeat()) click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

}  // namespace vx7
