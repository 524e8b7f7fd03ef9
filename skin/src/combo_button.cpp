/*
 * A button that opens a drop-down menu and can take the picked item's text as its caption. A mouse
 * release or an opening key leads to OpenMenu, which also starts a timer; while the menu is
 * visible, each tick stamps lastSeenOpen_. AfterPress compares that stamp with the clock, so a
 * press made just after the menu was last seen open does not open it again on release. While the
 * menu is visible, keys are offered to it before the button handles them.
 */
#include "vx7/skin/combo_button.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimerEvent>

#include "vx7/base/clock.h"
#include "vx7/skin/focus_ring.h"
#include "vx7/skin/skin_accessible.h"

namespace vx7 {

namespace {
constexpr int kCaptionFontHeight = 16;
}  // namespace

// A null clock selects the system clock, so clock_ can be used without a test.
ComboButton::ComboButton(QWidget* parent, Clock* clock)
    : SkinnedButtonBase(parent),
      clock_(clock ? clock : &SystemClock()),
      font_(kCaptionFontHeight, kFontWeightBold)
{}

ComboButton::~ComboButton() = default;

// A null menu is allowed: every use of menu_ here tests it first.
void ComboButton::SetMenu(std::unique_ptr<ComboMenu> menu)
{
    menu_ = std::move(menu);
}

void ComboButton::SetSelected(bool selected)
{
    if (selected_ == selected) return;
    selected_ = selected;
    update();
}

// An unchanged caption returns early, with neither a repaint nor a value notification.
void ComboButton::SetCaption(const QString& caption)
{
    if (caption_ == caption) return;
    caption_ = caption;
    update();
    NotifyValueChanged(this, caption_);
}

void ComboButton::SetCaptionFont(const QFont& font)
{
    font_.Set(font);
    update();
}

void ComboButton::SetCaptionFont(const SkinFont& font)
{
    font_ = font;
    update();
}

void ComboButton::SetCaptionColor(QRgb color)
{
    if (captionColor_ == color) return;
    captionColor_ = color;
    update();
}

void ComboButton::SetHoverCaptionColor(QRgb color)
{
    if (hoverCaptionColor_ == color) return;
    hoverCaptionColor_ = color;
    update();
}

void ComboButton::SetDrawCaption(bool draw)
{
    if (drawCaption_ == draw) return;
    drawCaption_ = draw;
    update();
}

void ComboButton::SetCaptionIndent(int pixels)
{
    if (captionIndent_ == pixels) return;
    captionIndent_ = pixels;
    update();
}

// The signal comes last, so its receivers find the pressed flag and the hover state already set.
void ComboButton::StartHover(bool leftButtonHeld)
{
    BeginTracking();
    SetPressedFlag(leftButtonHeld);
    SetStateValue(kStateHover);
    Invalidate();
    emit hoverStarted();
}

void ComboButton::AfterPress()
{
    // Unsigned difference: right across the tick count's wrap.
    justOpened_ = clock_->TickCount() - lastSeenOpen_ < kReopenGuardMs;
}

void ComboButton::HandleRelease(QMouseEvent* event)
{
    SkinnedButtonBase::HandleRelease(event);
    if (!menuEnabled_ || !menu_ || justOpened_) return;
    // A further release without a new press must not open the menu again; AfterPress works the
    // flag out afresh.
    justOpened_ = true;
    OpenMenu();
}

void ComboButton::OpenMenu()
{
    if (!menuEnabled_ || !menu_) return;
    menuTimer_.start(kMenuTimerMs, this);
    // The menu gets the button's top-left corner in screen coordinates when it goes above, the
    // bottom-left when it goes below: a button at (100, 200) and 24 high passes (100, 224).
    const QPoint topLeft = mapToGlobal(QPoint(0, 0));
    if (openUpwards_) {
        menu_->ShowMenu(ComboMenu::kPlaceAbove, topLeft.x(), topLeft.y());
    } else {
        menu_->ShowMenu(ComboMenu::kPlaceBelow, topLeft.x(), topLeft.y() + height());
    }
}

bool ComboButton::IsOpenKey(const QKeyEvent& event)
{
    // Keypad Enter carries the keypad modifier, which must not count, or it would fail the test
    // for no modifiers. Shift+Space is still refused, and so is Down without Alt.
    const Qt::KeyboardModifiers mods = event.modifiers() & ~Qt::KeypadModifier;
    switch (event.key()) {
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_F4:
            return mods == Qt::NoModifier;
        case Qt::Key_Down:
        case Qt::Key_Up:
            return mods == Qt::AltModifier;
        default:
            return false;
    }
}

bool ComboButton::event(QEvent* event)
{
    // Tab moves the focus before any key handler sees it: the open menu hears of it first.
    if (event->type() == QEvent::KeyPress && menu_ && menu_->IsMenuVisible()) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            // A Tab the menu does not take goes on to the base class, which may then move the
            // focus.
            if (menu_->HandleMenuKey(*key)) return true;
        }
    }
    return SkinnedButtonBase::event(event);
}

void ComboButton::keyPressEvent(QKeyEvent* event)
{
    if (menu_ && menu_->IsMenuVisible()) {
        if (menu_->HandleMenuKey(*event)) {
            event->accept();
            return;
        }
    } else if (menuEnabled_ && menu_ && isEnabled() && IsOpenKey(*event)) {
        // A held key repeats; the repeats are swallowed so that they do not call OpenMenu again.
        if (!event->isAutoRepeat()) {
            OpenMenu();
            // OpenMenu may return with no menu visible, so the last choice is marked only once it
            // shows.
            if (menu_->IsMenuVisible()) menu_->MarkItem(chosenItem_);
        }
        event->accept();
        return;
    }
    // Not the base button's Space either: a click would mean nothing here.
    if (event->key() == Qt::Key_Space) {
        event->accept();
        return;
    }
    SkinnedButtonBase::keyPressEvent(event);
}

void ComboButton::keyReleaseEvent(QKeyEvent* event)
{
    // The release is swallowed like the press, so the base button never sees half of a Space
    // click.
    if (event->key() == Qt::Key_Space) {
        event->accept();
        return;
    }
    SkinnedButtonBase::keyReleaseEvent(event);
}

// Reports the item's value first and only then reads followChoice_, so a receiver can clear the
// flag to keep the old caption. That holds for one pick: the flag is set again afterwards.
void ComboButton::PickItem(int id)
{
    if (!menu_) return;
    const std::optional<ComboMenu::Item> item = menu_->FindItem(id);
    if (!item) return;  // an id the menu does not know
    emit itemPicked(item->value);
    // The receiver may have changed followChoice while handling the pick.
    if (followChoice_) {
        caption_ = item->text;
        chosenItem_ = id;
        update();
    } else {
        followChoice_ = true;
    }
}

void ComboButton::timerEvent(QTimerEvent* event)
{
    // Other timers belong to the base class.
    if (event->timerId() != menuTimer_.timerId()) {
        SkinnedButtonBase::timerEvent(event);
        return;
    }
    if (menu_ && menu_->IsMenuVisible()) {
        lastSeenOpen_ = clock_->TickCount();
    } else {
        // Only an open menu needs watching; the program may idle in the tray for days.
        menuTimer_.stop();
    }
}

void ComboButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (const QImage* picture = ButtonPicture(selected_)) DrawSkinImage(painter, rect(), *picture);
    // The ring goes over the picture and under the caption, and is drawn even when the caption is
    // switched off.
    focus_ring::DrawFor(painter, *this);
    if (!drawCaption_) return;
    const QRgb color = (selected_ || State() == kStateHover) ? hoverCaptionColor_ : captionColor_;
    // Only the left edge moves: an indent of 8 in a button 100 wide leaves 92 for the text.
    DrawTextInRect(caption_, color, false, true, rect().adjusted(captionIndent_, 0, 0, 0), &font_.Get(),
                   painter);
}

}  // namespace vx7
