#pragma once
// A dialog whose whole client area is one background picture; the window takes the
// picture's size.

#include <QDialog>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <functional>
#include <vector>

namespace vx7 {

class SkinnedPanel : public QDialog {
    Q_OBJECT
public:
    // A window by default; Qt::Widget makes it a child page placed inside its parent.
    explicit SkinnedPanel(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::Dialog);
    ~SkinnedPanel() override;

    // Keeps its own copy; the window keeps its top-left corner and takes the picture's size
    // as its outer size, then redraws completely. A null image removes the background.
    void SetBackgroundImage(const QImage& image);
    [[nodiscard]] const QImage& BackgroundImage() const { return background_; }
    // For a page painted from a picture file: the panel takes `size`, and `paint` draws the
    // region of it that needs painting (in the panel's coordinates). The panel holds no picture
    // of its size, shown or hidden.
    using BackgroundPainter = std::function<void(QPainter&, const QRegion&)>;
    void SetBackgroundSource(QSize size, BackgroundPainter paint);
    // The outer rectangle as the last SetBackgroundImage set it (in the parent's coordinates
    // for a child page, on the screen for a window).
    [[nodiscard]] QRect WindowRect() const { return windowRect_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    // Moves the frameless window from a left press on its surface: by the window manager
    // where there is one, else by following the mouse until the button is released. The
    // window decides which presses count as its surface.
    void BeginSurfaceDrag(QMouseEvent* event);
    // Work that can wait until the window has been painted once: it runs, in order, when the
    // event loop next turns after the first paint (at once if that paint is done).
    void RunAfterFirstFrame(std::function<void()> task);
    // Called at the end of every paint of the panel (a subclass painting itself calls it too).
    void FramePainted();
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QImage background_;
    BackgroundPainter backgroundSource_;
    bool firstFramePainted_ = false;
    std::vector<std::function<void()>> afterFirstFrame_;
    QRect windowRect_;
    bool dragging_ = false;
    QPoint dragOffset_;
};

}  // namespace vx7
