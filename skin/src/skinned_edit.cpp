/*
 * A line edit that paints its own ground and can step its text as a whole number by wheel or keys.
 * Painting has three layers: the ground, then the base class's text and caret, then the focus
 * ring. The text is the only store of the number: each step reads it with LeadingInteger, adds or
 * subtracts, applies a limit and writes it back with setText. The wheel and key handlers step only
 * while wheelEnabled_ is set; StepValue itself does not ask.
 */
#include "vx7/skin/skinned_edit.h"

#include <QKeyEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cstdint>

#include "vx7/skin/focus_ring.h"
#include "vx7/skin/skin_common.h"

namespace vx7 {

namespace {
constexpr int kDefaultFontHeight = 25;
}  // namespace

SkinnedEdit::SkinnedEdit(QWidget* parent) : QLineEdit(parent)
{
    setFrame(false);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The text starts one pixel in from the left edge, at the top: undo the line edit's own
    // margins of two pixels across and one down.
    setTextMargins(-1, -1, 0, 0);
    setFont(CreateSkinFont(kDefaultFontHeight));
    // Needed even for the default colour, because it also makes the base transparent.
    ApplyTextColor();
    connect(this, &QLineEdit::textChanged, this, [this] { update(); });
}

SkinnedEdit::~SkinnedEdit() = default;

void SkinnedEdit::ApplyTextColor()
{
    QPalette pal = palette();
    // Built from three channels, so any alpha in textColor_ is dropped and the text is opaque.
    const QColor text(qRed(textColor_), qGreen(textColor_), qBlue(textColor_));
    pal.setColor(QPalette::Text, text);
    pal.setColor(QPalette::Base, Qt::transparent);  // our own paint lays the ground
    setPalette(pal);
}

void SkinnedEdit::SetBackgroundImage(const QImage& image)
{
    // Copies of one image share a key, so setting the same picture again costs no repaint.
    if (background_.cacheKey() == image.cacheKey()) return;
    background_ = image;
    update();
}

void SkinnedEdit::SetTextColor(QRgb color)
{
    if (textColor_ == color) return;
    textColor_ = color;
    ApplyTextColor();
}

void SkinnedEdit::SetFontHeight(int height)
{
    setFont(CreateSkinFont(height));
}

// Skips leading white space, takes at most one sign, then reads digits up to the first other
// character. " -12ab" gives -12; an empty text, or "+-5", gives 0. Values beyond the int range
// stop at its ends.
int SkinnedEdit::LeadingInteger(const QString& text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r'))) ++i;
    bool negative = false;
    if (i < n && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    std::int64_t value = 0;
    for (; i < n && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        // Capping at each digit keeps a long run of digits from overflowing 64 bits. The cap is
        // one above INT32_MAX so that "-2147483648" still comes out exactly; without the minus
        // sign the clamp below brings it to 2147483647.
        value = std::min<std::int64_t>(value * 10 + (text[i].unicode() - u'0'),
                                       std::int64_t{INT32_MAX} + 1);
    }
    if (negative) value = -value;
    return static_cast<int>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

void SkinnedEdit::paintEvent(QPaintEvent* event)
{
    {
        // This painter must end with its block: the base class opens its own on the same widget,
        // and two cannot be active at once.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRect client = rect();
        if (!background_.isNull()) {
            DrawSkinImage(painter, client, background_);
        } else {
            painter.fillRect(client, Qt::white);
            painter.setRenderHint(QPainter::Antialiasing, false);
            painter.setPen(QPen(Qt::black, 1));
            painter.setBrush(Qt::NoBrush);
            // A one-pixel pen draws the right and bottom edges one past the rectangle, so it is
            // made one smaller to keep them inside the control.
            painter.drawRect(client.adjusted(0, 0, -1, -1));
        }
    }
    // The line edit draws the text, the selection and the caret over our ground.
    QLineEdit::paintEvent(event);
    QPainter painter(this);
    focus_ring::DrawFor(painter, *this);
}

void SkinnedEdit::wheelEvent(QWheelEvent* event)
{
    const int delta = event->angleDelta().y();
    if (wheelEnabled_) {
        setFocus(Qt::MouseFocusReason);
        // Held in 64 bits, so adding a step near the end of the int range cannot overflow.
        std::int64_t a = LeadingInteger(text());
        if (delta > 0) {
            a = std::min<std::int64_t>(a + wheelStep_, wheelMaximum_);
        } else if (delta < 0) {
            a = std::max<std::int64_t>(a - wheelStep_, wheelMinimum_);
        }
        // A purely sideways turn has a delta of 0 and leaves the text as typed.
        if (delta != 0) setText(QString::number(a));
    }
    QLineEdit::wheelEvent(event);
}

// Only the limit on the side of the move applies: with a maximum of 10, 8 plus 5 gives 10. A delta
// of 0 takes the minimum's branch.
void SkinnedEdit::StepValue(int delta)
{
    std::int64_t a = std::int64_t{LeadingInteger(text())} + delta;
    a = delta > 0 ? std::min<std::int64_t>(a, wheelMaximum_)
                  : std::max<std::int64_t>(a, wheelMinimum_);
    setText(QString::number(a));
}

void SkinnedEdit::keyPressEvent(QKeyEvent* event)
{
    // Arrows on the keypad carry KeypadModifier, so it is masked out. With Shift, Ctrl or Alt held
    // the key goes to the line edit.
    if (wheelEnabled_ && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        int delta = 0;
        switch (event->key()) {
            case Qt::Key_Up:
                delta = wheelStep_;
                break;
            case Qt::Key_Down:
                delta = -wheelStep_;
                break;
            case Qt::Key_PageUp:
                delta = PageStep();
                break;
            case Qt::Key_PageDown:
                delta = -PageStep();
                break;
            default:
                break;
        }
        if (delta != 0) {
            StepValue(delta);
            // The key is used up even when the value already stands at its limit.
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

void SkinnedEdit::focusInEvent(QFocusEvent* event)
{
    focus_ring::NoteFocusIn(event->reason());
    QLineEdit::focusInEvent(event);
}

void SkinnedEdit::mousePressEvent(QMouseEvent* event)
{
    focus_ring::NotePointer();
    QLineEdit::mousePressEvent(event);
}

}  // namespace vx7
