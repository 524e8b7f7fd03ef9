#pragma once
// Shared by the skinned-control tests: a shown host window on the offscreen platform,
// solid pictures, pixel sampling and a log of the signals a control sends.

#include <QtTest/qtestspontaneevent.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QTest>
#include <QWidget>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "vx7/skin/combo_button.h"
#include "vx7/skin/skinned_button_base.h"
#include "vx7/skin/skinned_edit.h"
#include "vx7/skin/skinned_label.h"
#include "vx7/skin/skinned_slider.h"

namespace vx7::test {

inline constexpr QRgb kHostColor = 0xFF0A141E;

inline QImage Solid(QSize size, QRgb color)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(QColor::fromRgba(color));
    return image;
}

// Red, green and blue only: grabbed pixels are opaque.
inline QRgb Rgb(QRgb color)
{
    return color & 0x00FFFFFFu;
}

// Whether some pixel has `color`, each channel within `tolerance` (antialiased text seldom
// covers a pixel fully).
inline bool ContainsColor(const QImage& image, QRgb color, int tolerance = 0)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (std::abs(qRed(p) - qRed(color)) <= tolerance &&
                std::abs(qGreen(p) - qGreen(color)) <= tolerance &&
                std::abs(qBlue(p) - qBlue(color)) <= tolerance) {
                return true;
            }
        }
    }
    return false;
}

// Every signal a control sends, in order, by name ("hovered", "itemPicked 7").
using Signals = std::vector<std::string>;

struct SignalLog {
    Signals entries;

    void Watch(SkinnedButtonBase* control)
    {
        QObject::connect(control, &SkinnedButtonBase::hovered,
                         [this] { entries.emplace_back("hovered"); });
        QObject::connect(control, &SkinnedButtonBase::hoverStarted,
                         [this] { entries.emplace_back("hoverStarted"); });
    }
    void Watch(ComboButton* control)
    {
        Watch(static_cast<SkinnedButtonBase*>(control));
        QObject::connect(control, &ComboButton::itemPicked,
                         [this](int value) { Add("itemPicked", value); });
        QObject::connect(control, &ComboButton::menuClosed,
                         [this] { entries.emplace_back("menuClosed"); });
    }
    void Watch(SkinnedLabel* control)
    {
        QObject::connect(control, &SkinnedLabel::doubleClicked,
                         [this] { entries.emplace_back("doubleClicked"); });
    }
    void Watch(SkinnedSlider* control)
    {
        QObject::connect(control, &SkinnedSlider::valueEdited,
                         [this](int value) { Add("valueEdited", value); });
    }
    void Watch(SkinnedEdit* control)
    {
        QObject::connect(control, &QLineEdit::textChanged,
                         [this] { entries.emplace_back("textChanged"); });
    }
    void Add(const char* name, int value)
    {
        entries.push_back(std::string(name) + " " + std::to_string(value));
    }
    void Clear() { entries.clear(); }
};

// A plain window with a known background that holds the controls under test.
class HostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host_ = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint);
        QPalette palette = host_->palette();
        palette.setColor(QPalette::Window, QColor::fromRgba(kHostColor));
        host_->setPalette(palette);
        host_->setAutoFillBackground(true);
        host_->setGeometry(40, 40, 400, 300);
    }
    void TearDown() override { host_.reset(); }

    void ShowHost()
    {
        host_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host_.get()));
    }

    // What the window shows over a control's area.
    [[nodiscard]] QImage Shot(const QWidget* control) const
    {
        return host_->grab(control->geometry()).toImage();
    }
    [[nodiscard]] QRgb CenterPixel(const QWidget* control) const
    {
        const QImage shot = Shot(control);
        return Rgb(shot.pixel(shot.width() / 2, shot.height() / 2));
    }

    // The mouse moves are delivered through the window, as a real pointer's are; the
    // position is in host coordinates.
    void MoveTo(QPoint hostPos) { QTest::mouseMove(host_.get(), hostPos); }
    void PressAt(QPoint hostPos) { QTest::mousePress(host_.get(), Qt::LeftButton, {}, hostPos); }
    void ReleaseAt(QPoint hostPos)
    {
        QTest::mouseRelease(host_.get(), Qt::LeftButton, {}, hostPos);
    }
    void ClickAt(QPoint hostPos)
    {
        PressAt(hostPos);
        ReleaseAt(hostPos);
    }
    // While the left button is held, QTest sends moves with it.
    void DragTo(QPoint hostPos) { QTest::mouseMove(host_.get(), hostPos); }

    std::unique_ptr<QWidget> host_;
};

// One notch of a real wheel (120 units), delivered as the window system would.
inline bool SendWheel(QWidget* widget, int delta)
{
    const QPointF pos = QPointF(widget->rect().center());
    QWheelEvent event(pos, QPointF(widget->mapToGlobal(pos.toPoint())), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // As QTest delivers its own events: notify() keeps the event spontaneous, so an ignored
    // turn travels on to the parent.
    QSpontaneKeyEvent::setSpontaneous(&event);
    qApp->notify(widget, &event);
    return event.isAccepted();
}

}  // namespace vx7::test
