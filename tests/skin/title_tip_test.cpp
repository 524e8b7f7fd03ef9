/*
 * Checks that a TitleTip attaches to an owner, paints its framed box and hides once the pointer
 * leaves the title rectangle. Painting is tested on an image rendered without showing the tip,
 * hiding on a shown tip that gets mouse moves.
 */
#include "vx7/skin/title_tip.h"

#include <gtest/gtest.h>

#include "skin_test_support.h"

namespace vx7 {
namespace {

using test::Rgb;

// DrawWindowBackground is left out, so pixels the tip does not paint keep the transparent fill.
QImage Render(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image.convertToFormat(QImage::Format_ARGB32);
}

TEST(TitleTip, CreateTakesTheOwnerAndStaysHidden)
{
    QWidget owner;
    owner.resize(300, 120);
    TitleTip tip;
    EXPECT_FALSE(tip.Create(nullptr));
    ASSERT_TRUE(tip.Create(&owner));
    EXPECT_EQ(tip.Owner(), &owner);
    // The middle of the bottom edge of a 300 by 120 owner.
    EXPECT_EQ(tip.ReferencePoint(), QPoint(150, 120));
    EXPECT_FALSE(tip.isVisible());
    EXPECT_TRUE(tip.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(tip.testAttribute(Qt::WA_TranslucentBackground));
}

TEST(TitleTip, DrawsAWhiteBoxWithAGreyFrameOnAClearGround)
{
    QWidget owner;
    TitleTip tip;
    ASSERT_TRUE(tip.Create(&owner));
    tip.resize(120, 40);
    tip.SetText(QStringLiteral("VX7"));
    const QImage image = Render(tip);
    // Pointer side 0 keeps 12 pixels on the right and 2 at the bottom clear.
    EXPECT_EQ(image.pixel(0, 0), 0xFF767676u);
    // The right side of the frame lies at 120 - 12 = 108; x = 115 and row 39 fall in the clear
    // margins.
    EXPECT_EQ(image.pixel(108, 20), 0xFF767676u);
    EXPECT_EQ(image.pixel(3, 3), 0xFFFFFFFFu);
    EXPECT_EQ(qAlpha(image.pixel(115, 20)), 0);
    EXPECT_EQ(qAlpha(image.pixel(50, 39)), 0);
    // Where glyphs land depends on the font, so any one pixel of the text colour will do.
    bool text = false;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 120; ++x) text |= Rgb(image.pixel(x, y)) == 0x575757u;
    }
    EXPECT_TRUE(text);

    tip.SetPointerSide(7);  // no such side: nothing at all
    const QImage nothing = Render(tip);
    EXPECT_EQ(qAlpha(nothing.pixel(3, 3)), 0);
}

TEST(TitleTip, MovingOutOfTheTitleRectangleHidesTheTip)
{
    QWidget owner;
    owner.setGeometry(100, 100, 300, 200);
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    TitleTip tip;
    ASSERT_TRUE(tip.Create(&owner));
    tip.resize(120, 40);
    tip.SetTitleRect(QRect(0, 0, 60, 40));
    tip.ShowAt(QPoint(150, 150));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tip));
    QTest::mouseMove(&tip, QPoint(10, 10));
    EXPECT_TRUE(tip.isVisible());
    // x = 90 is outside the 60 pixel wide title but still inside the 120 pixel wide tip, so the
    // rectangle decides, not the window's edge.
    QTest::mouseMove(&tip, QPoint(90, 10));
    EXPECT_FALSE(tip.isVisible());
    tip.Hide();
}

}  // namespace
}  // namespace vx7
