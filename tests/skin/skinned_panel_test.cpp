/*
 * Exercises the size, place and painting of a SkinnedPanel by giving it solid pictures and reading
 * single pixels back from grab(). Setting a picture resizes the panel to it while the top-left
 * corner stays put, so the tests check both the geometry and the pixel in the far corner. Some
 * tests never show the panel, since grab() renders a hidden widget too.
 */
#include <gtest/gtest.h>

#include "skin_test_support.h"
#include "vx7/skin/skinned_button.h"
#include "vx7/skin/skinned_panel.h"

namespace vx7 {
namespace {

using test::Rgb;
using test::Solid;

// The two colours must differ, because a pixel's colour is what tells one picture, or the palette,
// from the other.
constexpr QRgb kFirst = 0xFF204080;
constexpr QRgb kSecond = 0xFFC08020;

TEST(SkinnedPanelTest, BackgroundSizesTheWindowAndKeepsItsCorner)
{
    SkinnedPanel dialog(nullptr, Qt::FramelessWindowHint);
    dialog.setGeometry(100, 50, 300, 200);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));

    dialog.SetBackgroundImage(Solid({462, 279}, kFirst));
    EXPECT_EQ(dialog.frameGeometry(), QRect(100, 50, 462, 279));
    EXPECT_EQ(dialog.WindowRect(), QRect(100, 50, 462, 279));
    const QImage first = dialog.grab().toImage();
    ASSERT_EQ(first.size(), QSize(462, 279));
    EXPECT_EQ(Rgb(first.pixel(0, 0)), Rgb(kFirst));
    // The last pixel of a 462 by 279 picture; it fails if only the old 300 by 200 area were
    // painted.
    EXPECT_EQ(Rgb(first.pixel(461, 278)), Rgb(kFirst));

    // A second picture replaces the first everywhere and resizes again from the same corner.
    dialog.SetBackgroundImage(Solid({200, 100}, kSecond));
    EXPECT_EQ(dialog.frameGeometry(), QRect(100, 50, 200, 100));
    const QImage second = dialog.grab().toImage();
    ASSERT_EQ(second.size(), QSize(200, 100));
    EXPECT_FALSE(test::ContainsColor(second, kFirst));
    EXPECT_EQ(Rgb(second.pixel(199, 99)), Rgb(kSecond));
}

// A picture for a screen of two device pixels a point covers its size in points: the window
// keeps its size, and a button its size hint.
TEST(SkinnedPanelTest, HighDensityPictureSizesByItsPoints)
{
    // 924 by 558 device pixels at a ratio of 2 make 462 by 279 points.
    QImage twice = Solid({924, 558}, kFirst);
    twice.setDevicePixelRatio(2);
    SkinnedPanel dialog(nullptr, Qt::FramelessWindowHint);
    dialog.setGeometry(100, 50, 300, 200);
    dialog.SetBackgroundImage(twice);
    EXPECT_EQ(dialog.size(), QSize(462, 279));
    EXPECT_EQ(dialog.WindowRect().size(), QSize(462, 279));
    EXPECT_EQ(Rgb(dialog.grab().toImage().pixel(461, 278)), Rgb(kFirst));

    SkinnedButton button;
    QImage face = Solid({42, 20}, kSecond);
    face.setDevicePixelRatio(2);
    button.SetImages(face, face, face);
    EXPECT_EQ(button.sizeHint(), QSize(21, 10));
}

// QImage shares its pixels until one holder writes, so the fill below detaches the caller's image.
// A panel that kept only a pointer to that image would show the second colour.
TEST(SkinnedPanelTest, KeepsItsOwnCopyOfThePicture)
{
    SkinnedPanel dialog(nullptr, Qt::FramelessWindowHint);
    QImage mine = Solid({50, 40}, kFirst);
    dialog.SetBackgroundImage(mine);
    mine.fill(QColor::fromRgba(kSecond));  // the caller goes on using its picture
    EXPECT_EQ(Rgb(dialog.grab().toImage().pixel(25, 20)), Rgb(kFirst));
}

TEST(SkinnedPanelTest, ChildPageKeepsItsPlaceInTheParent)
{
    QWidget parent;
    parent.resize(600, 400);
    SkinnedPanel page(&parent, Qt::Widget);
    page.setGeometry(10, 20, 50, 50);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    // The geometry of a child is in its parent's coordinates, so (10, 20) must survive the resize.
    page.SetBackgroundImage(Solid({300, 150}, kFirst));
    EXPECT_EQ(page.geometry(), QRect(10, 20, 300, 150));
    EXPECT_EQ(Rgb(parent.grab(QRect(10, 20, 300, 150)).toImage().pixel(299, 149)), Rgb(kFirst));
}

TEST(SkinnedPanelTest, WithoutBackgroundTheDialogPaintsItsOwnGround)
{
    SkinnedPanel dialog(nullptr, Qt::FramelessWindowHint);
    QPalette palette = dialog.palette();
    palette.setColor(QPalette::Window, QColor::fromRgba(kSecond));
    dialog.setPalette(palette);
    dialog.setGeometry(100, 50, 80, 60);
    EXPECT_EQ(Rgb(dialog.grab().toImage().pixel(40, 30)), Rgb(kSecond));
    // A smaller picture is drawn stretched over a window made larger afterwards.
    dialog.SetBackgroundImage(Solid({20, 10}, kFirst));
    // The picture has just shrunk the window to 20 by 10, so pixel (79, 59) has the picture's
    // colour only if it is stretched.
    dialog.resize(80, 60);
    EXPECT_EQ(Rgb(dialog.grab().toImage().pixel(79, 59)), Rgb(kFirst));
}

}  // namespace
}  // namespace vx7
