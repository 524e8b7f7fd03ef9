/*
 * Drives real Qt widgets for the tests and turns what they paint into comparable pictures. A modal
 * exec() blocks its caller, so ModalAnswerer works from a timer that ticks inside that nested
 * event loop, marks the window it finds and runs one action on it. Clicks are sent through the
 * top-level window, and pictures are brought to one pixel format before they are compared.
 */
#include "page_test_support.h"

#include <QDesktopServices>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>

namespace vx7::test {

RenderedSkin& Skin()
{
    static RenderedSkin skin;
    return skin;
}

QRect ToQRect(const layout::Rect& r)
{
    return QRect(r.left, r.top, r.Width(), r.Height());
}

QString NameOf(const layout::Control& control)
{
    return QString::fromUtf8(control.name.data(), static_cast<qsizetype>(control.name.size()));
}

QImage Opaque(const QImage& image)
{
    return image.convertToFormat(QImage::Format_RGB32);
}

QImage Shot(QWidget* widget, const QRect& rect)
{
    return Opaque(widget->grab(rect).toImage());
}

ModalAnswerer::ModalAnswerer(std::vector<Action> actions) : actions_(std::move(actions))
{
    timer_.setInterval(20);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
    timer_.start();
}

ModalAnswerer::~ModalAnswerer() = default;

void ModalAnswerer::Poll()
{
    QWidget* modal = QApplication::activeModalWidget();
    // A mark on the window itself: a later popup may well live at the same address.
    if (modal == nullptr || !modal->isVisible() || modal->property("vx7TestAnswered").toBool()) {
        return;
    }
    // Marked because a window stays the active modal one until it closes, and the next tick must
    // not answer it again.
    modal->setProperty("vx7TestAnswered", true);
    seen.emplace_back(modal);
    if (auto* box = qobject_cast<QMessageBox*>(modal)) messageTexts << box->text();
    if (actions_.empty()) return;
    // Window n takes action n, and windows beyond the list repeat its last entry: with two actions
    // the fifth window takes index min(5, 2) - 1 = 1.
    const Action& action = actions_[std::min(seen.size(), actions_.size()) - 1];
    action(modal);
}

void PressOk(QWidget* modal)
{
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
            ok->click();
            return;
        }
    }
    QTest::keyClick(modal, Qt::Key_Return);
}

UrlRecorder::UrlRecorder(QStringList schemes) : schemes_(std::move(schemes))
{
    for (const QString& scheme : schemes_) QDesktopServices::setUrlHandler(scheme, this, "Open");
}

UrlRecorder::~UrlRecorder()
{
    for (const QString& scheme : schemes_) QDesktopServices::unsetUrlHandler(scheme);
}

void ClickCentre(QWidget* widget)
{
    QWidget* window = widget->window();
    const QPoint at = widget->mapTo(window, widget->rect().center());
    QTest::mouseMove(window, at);
    QTest::mousePress(window, Qt::LeftButton, {}, at);
    QTest::mouseRelease(window, Qt::LeftButton, {}, at);
}

std::vector<QWidget*> ShownChildren(QWidget* page)
{
    std::vector<QWidget*> shown;
    for (QWidget* child : page->findChildren<QWidget*>()) {
        // isVisibleTo tells whether the child would show if the page did, so a page that was not
        // shown yet works too.
        if (child->isVisibleTo(page)) shown.push_back(child);
    }
    return shown;
}

}  // namespace vx7::test
