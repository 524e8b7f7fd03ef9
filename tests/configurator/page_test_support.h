#pragma once
// Shared by the popup and page tests: the sheets the build renders, modal windows answered
// from a timer, addresses the desktop would have opened, and pixel comparison.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "vx7/skin/skin_images.h"
#include "vx7/layout/windows.h"

namespace vx7::test {

// The configuration program's sheets as the build renders them; a failed cut is counted
// instead of ending the test.
struct RenderedSkin {
    int failures = 0;
    SkinImageSet set{QStringLiteral(VX7_BUILD_DIR "/opt/vx7/Resources"),
                     SkinFailureHooks{[this] { ++failures; }, [] {}}};
};

// One set for the whole test program, loaded the first time it is asked for.
[[nodiscard]] RenderedSkin& Skin();

[[nodiscard]] QRect ToQRect(const layout::Rect& r);
[[nodiscard]] QString NameOf(const layout::Control& control);

// Both as opaque 32-bit pixels, so a BMP sheet and a grabbed window compare exactly.
[[nodiscard]] QImage Opaque(const QImage& image);
// What the widget shows in the rectangle (its own coordinates).
[[nodiscard]] QImage Shot(QWidget* widget, const QRect& rect);

// Answers every modal window that comes up while it lives: each time one appears, the next
// action is run on it (the last one repeats). Records what it saw.
class ModalAnswerer {
public:
    using Action = std::function<void(QWidget* modal)>;
    explicit ModalAnswerer(std::vector<Action> actions);
    ~ModalAnswerer();

    // Every modal window met, in order, and the texts of the message boxes among them.
    std::vector<QPointer<QWidget>> seen;
    QStringList messageTexts;
    int Count() const { return static_cast<int>(seen.size()); }

private:
    void Poll();
    std::vector<Action> actions_;
    QTimer timer_;
};

// The standard answers.
void PressOk(QWidget* modal);  // a message box's OK, or Enter

// Records the addresses the desktop was asked to open, by scheme, instead of opening them.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    explicit UrlRecorder(QStringList schemes);
    ~UrlRecorder() override;
    std::vector<QUrl> urls;

public slots:
    void Open(const QUrl& url) { urls.push_back(url); }

private:
    QStringList schemes_;
};

// Moves, presses and releases the left button at the widget's centre, through its window.
void ClickCentre(QWidget* widget);

// Every child widget of `page` that is shown, directly or deeper.
[[nodiscard]] std::vector<QWidget*> ShownChildren(QWidget* page);

}  // namespace vx7::test
