#pragma once
// A pop-up tip window that draws a white box with a text; moving the mouse out of its title
// rectangle hides it.

#include <QBasicTimer>
#include <QFont>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

namespace vx7 {

class TitleTip : public QWidget {
    Q_OBJECT
public:
    // Which edge keeps the room for the pointer; other values draw nothing.
    enum PointerSide { kPointerRight = 0, kPointerTop = 1, kPointerBottom = 2, kPointerTop2 = 3 };

    TitleTip();
    ~TitleTip() override;

    // Makes the tip a frameless, top-most, translucent tool window of `owner`; it stays
    // hidden. The reference point becomes half the owner's width and the owner's height.
    bool Create(QWidget* owner);
    // Lets the mouse go if the tip holds it, then hides the window.
    void Hide();
    // Shows the tip with its top-left corner at `screenPos` and starts watching the cursor.
    void ShowAt(const QPoint& screenPos);

    void SetText(const QString& text);
    [[nodiscard]] const QString& Text() const { return text_; }
    // In the tip's client coordinates; the mouse outside it hides the tip.
    void SetTitleRect(const QRect& rect) { titleRect_ = rect; }
    [[nodiscard]] QRect TitleRect() const { return titleRect_; }
    void SetPointerSide(int side);
    void SetPointerOffset(int x, int y);
    [[nodiscard]] QPoint ReferencePoint() const { return referencePoint_; }
    [[nodiscard]] QWidget* Owner() const { return owner_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    // Hands a mouse event on to the window under its screen position (the owner if that is
    // the tip itself).
    void ForwardMouse(QMouseEvent* event);
    [[nodiscard]] QRect TitleRectOnScreen() const;

    QPointer<QWidget> owner_;
    QRect titleRect_;
    QString text_;
    QFont font_;
    QPoint referencePoint_;
    int pointerSide_ = kPointerRight;
    int pointerOffsetX_ = 0;
    int pointerOffsetY_ = 0;
    QBasicTimer hideTimer_;
};

}  // namespace vx7
