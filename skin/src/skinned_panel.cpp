#include "vx7/skin/skinned_panel.h"

#include <QPaintEvent>
#include <QPainter>
#include <QWindow>
#include <utility>

#include "vx7/skin/skin_accessible.h"
#include "vx7/skin/skin_common.h"

namespace vx7 {

SkinnedPanel::SkinnedPanel(QWidget* parent, Qt::WindowFlags flags) : QDialog(parent, flags)
{
    // QDialog turns a plain widget type into a dialog window; a page asked for a child.
    if ((flags & Qt::WindowType_Mask) == Qt::Widget) setWindowFlags(flags);
    InstallSkinAccessibility();
}

SkinnedPanel::~SkinnedPanel() = default;

void SkinnedPanel::SetBackgroundImage(const QImage& image)
{
    background_ = image;
    // With a picture the whole area is painted by us, so the system need not clear it first:
    // that clearing is what would flicker.
    setAttribute(Qt::WA_OpaquePaintEvent, !background_.isNull());
    if (!background_.isNull()) {
        const QRect outer = isWindow() ? frameGeometry() : geometry();
        const QSize frame = outer.size() - geometry().size();
        windowRect_ = QRect(outer.topLeft(), SkinImageSize(background_));
        resize((SkinImageSize(background_) - frame).expandedTo(QSize(0, 0)));
    }
    update();
}

void SkinnedPanel::SetBackgroundSource(QSize size, BackgroundPainter paint)
{
    backgroundSource_ = std::move(paint);
    background_ = QImage();
    setAttribute(Qt::WA_OpaquePaintEvent, true);
    windowRect_ = QRect(geometry().topLeft(), size);
    resize(size);
    update();
}

void SkinnedPanel::paintEvent(QPaintEvent* event)
{
    if (backgroundSource_) {
        QPainter painter(this);
        backgroundSource_(painter, event->region());
        painter.end();
        FramePainted();
        return;
    }
    if (background_.isNull()) {
        QDialog::paintEvent(event);
        FramePainted();
        return;
    }
    // The backing store composes off-screen and shows the result in one transfer.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    DrawSkinImage(painter, rect(), background_);
    painter.end();
    FramePainted();
}

void SkinnedPanel::RunAfterFirstFrame(std::function<void()> task)
{
    if (firstFramePainted_) {
        QMetaObject::invokeMethod(this, std::move(task), Qt::QueuedConnection);
        return;
    }
    afterFirstFrame_.push_back(std::move(task));
}

void SkinnedPanel::FramePainted()
{
    if (firstFramePainted_) return;
    firstFramePainted_ = true;
    // Queued: the painted frame reaches the screen before they run.
    for (std::function<void()>& task : std::exchange(afterFirstFrame_, {}))
        QMetaObject::invokeMethod(this, std::move(task), Qt::QueuedConnection);
}

void SkinnedPanel::BeginSurfaceDrag(QMouseEvent* event)
{
    QWindow* window = windowHandle();
    if (window != nullptr && window->startSystemMove()) return;
    dragging_ = true;
    dragOffset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void SkinnedPanel::mouseMoveEvent(QMouseEvent* event)
{
    if (dragging_ && (event->buttons() & Qt::LeftButton)) {
        move(event->globalPosition().toPoint() - dragOffset_);
        return;
    }
    QDialog::mouseMoveEvent(event);
}

void SkinnedPanel::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) dragging_ = false;
    QDialog::mouseReleaseEvent(event);
}

}  // namespace vx7
