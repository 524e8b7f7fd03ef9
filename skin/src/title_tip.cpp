/*
 * Shows a frameless tip window with a text in a drawn box, and hides it once the pointer leaves
 * the title rectangle. Create must be given the owner before the tip is shown. Two watchers lead
 * to Hide: mouse moves that reach the tip, and a timer that compares the cursor with the
 * rectangle. Mouse and key events the tip receives are passed on, so the widgets around it go on
 * working as if it were not there.
 */
#include "vx7/skin/title_tip.h"

#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimerEvent>

#include "vx7/skin/skin_accessible.h"

namespace vx7 {

namespace {
constexpr QRgb kBoxFill = 0xFFFFFFFF;
constexpr QRgb kBoxOutline = 0xFF767676;
constexpr QRgb kTipText = 0xFF575757;
// How often the timer looks at the pointer while the tip is up.
constexpr int kWatchMs = 100;
constexpr qreal kTipFontPoints = 9.0;
}  // namespace

TitleTip::TitleTip() : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("ZTitleTip"));
    InstallSkinAccessibility();
    font_ = QFont(QStringLiteral("Liberation Sans"));
    font_.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
    font_.setStyleHint(QFont::SansSerif);
    font_.setPointSizeF(kTipFontPoints);
    // A stand-by reference point in the middle of the screen until Create sets one from the owner;
    // there may be no screen at all.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        referencePoint_ = QPoint(screen->size().width() / 2, screen->size().height() / 2);
    }
}

TitleTip::~TitleTip() = default;

// Fails on a null owner and changes nothing. Call it before ShowAt, because setWindowFlags hides a
// widget that is already showing.
bool TitleTip::Create(QWidget* owner)
{
    if (!owner) return false;
    setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // A layered window: the box is drawn with per-pixel alpha on a clear ground.
    setAttribute(Qt::WA_TranslucentBackground);
    // The tip must not take the keyboard focus from the window the user is working in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setMouseTracking(true);
    owner_ = owner;
    referencePoint_ = QPoint(owner->width() / 2, owner->height());
    return true;
}

void TitleTip::Hide()
{
    // A grab is given back first, so the mouse does not stay tied to a window nobody can see.
    if (QWidget::mouseGrabber() == this) releaseMouse();
    hide();
}

void TitleTip::ShowAt(const QPoint& screenPos)
{
    move(screenPos);
    show();
    // Repeats until timerEvent stops it. It is needed because the pointer can leave without a move
    // event reaching the tip.
    hideTimer_.start(kWatchMs, this);
}

void TitleTip::SetText(const QString& text)
{
    if (text_ == text) return;
    text_ = text;
    update();
}

void TitleTip::SetPointerSide(int side)
{
    if (pointerSide_ == side) return;
    pointerSide_ = side;
    update();
}

void TitleTip::SetPointerOffset(int x, int y)
{
    pointerOffsetX_ = x;
    pointerOffsetY_ = y;
    update();
}

QRect TitleTip::TitleRectOnScreen() const
{
    // titleRect_ is in the tip's own coordinates, while QCursor::pos is in screen ones.
    return titleRect_.translated(mapToGlobal(QPoint(0, 0)));
}

// Sends a copy of the event to the widget under the pointer, with the position mapped to that
// widget. While the tip is visible it may find itself there, and then the owner is the target. The
// copy is posted, so Qt's event queue owns and deletes it.
void TitleTip::ForwardMouse(QMouseEvent* event)
{
    const QPoint global = event->globalPosition().toPoint();
    QWidget* target = QApplication::widgetAt(global);
    if (!target || target == this) target = owner_;
    if (!target) return;
    const QPoint local = target->mapFromGlobal(global);
    QCoreApplication::postEvent(
        target, new QMouseEvent(event->type(), QPointF(local), QPointF(global), event->button(),
                                event->buttons(), event->modifiers()));
}

void TitleTip::mouseMoveEvent(QMouseEvent* event)
{
    if (titleRect_.contains(event->position().toPoint())) return;
    // Hide before forwarding: widgetAt then finds the widget beneath rather than the tip.
    Hide();
    ForwardMouse(event);
}

void TitleTip::mousePressEvent(QMouseEvent* event)
{
    ForwardMouse(event);
}

void TitleTip::mouseReleaseEvent(QMouseEvent* event)
{
    ForwardMouse(event);
}

// A key closes the tip and still reaches the owner, who gets a copy through the event queue.
void TitleTip::keyPressEvent(QKeyEvent* event)
{
    Hide();
    if (owner_) {
        QCoreApplication::postEvent(
            owner_, new QKeyEvent(event->type(), event->key(), event->modifiers(), event->text(),
                                  event->isAutoRepeat()));
    }
}

void TitleTip::keyReleaseEvent(QKeyEvent* event)
{
    // The copy takes its type from the event, so the owner still sees a release.
    keyPressEvent(event);
}

void TitleTip::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != hideTimer_.timerId()) {
        QWidget::timerEvent(event);
        return;
    }
    if (!isVisible()) return;
    if (!TitleRectOnScreen().contains(QCursor::pos())) {
        Hide();
        hideTimer_.stop();
    }
}

void TitleTip::paintEvent(QPaintEvent*)
{
    const int l = 0;
    const int t = 0;
    const int r = width();
    const int b = height();
    const int dy = pointerOffsetY_;
    QRect box;
    QRect area;
    // Chooses the outline and the text area by the side the pointer is on. On the right, 12 pixels
    // are left free; at the top or bottom, the box gives up dy pixels. With a right-hand pointer,
    // a 112 by 42 window gets a box of 100 by 40 and a text area of 95 by 30 after the adjustment
    // below. Another side paints nothing.
    switch (pointerSide_) {
        case kPointerRight:
            box = QRect(QPoint(l, t), QPoint(r - 12, b - 2));
            area = QRect(QPoint(l + 5, t + 5), QPoint(r - 12, b - 7));
            break;
        case kPointerTop:
        case kPointerTop2:
            box = QRect(QPoint(l, t + dy), QPoint(r - 2, b - 2));
            area = QRect(QPoint(l + 5, t + dy + 5), QPoint(r - 7, b - 7));
            break;
        case kPointerBottom:
            box = QRect(QPoint(l, t + 2), QPoint(r - 2, b - 2 - dy));
            area = QRect(QPoint(l + 5, t + 5), QPoint(r - 7, b - 7 - dy));
            break;
        default:
            return;
    }
    // QRect(QPoint, QPoint) includes its bottom-right pixel; the corners above are the
    // exclusive ones of the drawing, so take one off.
    box.adjust(0, 0, -1, -1);
    area.adjust(0, 0, -1, -1);

    QPainter painter(this);
    // Source mode overwrites the pixels with transparency; drawing transparent over them in the
    // normal mode would leave the old ones showing.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setPen(QPen(QColor::fromRgba(kBoxOutline), 1));
    painter.setBrush(QColor::fromRgba(kBoxFill));
    painter.drawRect(box);

    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font_);
    painter.setPen(QColor::fromRgba(kTipText));
    // A trailing space would measure as nothing; measure it as the underscore it occupies.
    QString measured = text_;
    if (measured.endsWith(u' ')) measured[measured.size() - 1] = u'_';
    const QFontMetrics metrics(font_, this);
    // The height limit is far beyond any tip, so only the width makes the text wrap and the full
    // height comes back.
    const int textHeight =
        metrics.boundingRect(QRect(0, 0, area.width(), 100000), Qt::TextWordWrap, measured)
            .height();
    // Centres text that fits: an area 30 high and text 14 high start it 2 + 8 = 10 pixels down.
    // Taller text starts near the top and runs on downwards.
    int y = area.top() + 2;
    if (textHeight < area.height()) y += (area.height() - textHeight) / 2;
    painter.drawText(QRect(area.left(), y, area.width(), textHeight),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text_);
}

}  // namespace vx7
