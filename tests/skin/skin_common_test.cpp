#include "vx7/skin/skin_common.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QPainter>
#include <thread>
#include <utility>

#include "skin_test_support.h"
#include "vx7/skin/busy_cursor.h"

namespace vx7 {
namespace {

struct ColorCase {
    std::uint32_t colorRef;
    QRgb rgb;
};

TEST(SkinColors, ColorRefAndRgbConvertBothWays)
{
    const ColorCase cases[] = {
        {0x00000000, 0xFF000000}, {0x000000FF, 0xFFFF0000}, {0x0000FF00, 0xFF00FF00},
        {0x00FF0000, 0xFF0000FF}, {0x00332211, 0xFF112233}, {0x0015C4FD, 0xFFFDC415},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.colorRef);
        EXPECT_EQ(RgbFromColorRef(c.colorRef), c.rgb);
        EXPECT_EQ(ColorRefFromRgb(c.rgb), c.colorRef);
    }
    // The alpha never reaches the colour reference, and the unused top byte is ignored.
    EXPECT_EQ(ColorRefFromRgb(0x80112233), 0x00332211u);
    EXPECT_EQ(RgbFromColorRef(0xAB332211), 0xFF112233u);
}

struct OriginCase {
    const char* name;
    QSize text;
    QRect rect;
    bool h;
    bool v;
    QPoint expected;
};

TEST(SkinText, OriginCentresWithTruncatingHalfDifferences)
{
    // QRect(x, y, w, h): the Windows rectangle (x, y)-(x + w, y + h).
    const OriginCase cases[] = {
        {"no centring", {40, 16}, {10, 10, 100, 40}, false, false, {10, 10}},
        {"horizontal", {40, 16}, {10, 10, 100, 40}, true, false, {40, 10}},
        {"vertical", {40, 16}, {10, 10, 100, 40}, false, true, {10, 22}},
        {"odd difference truncates", {41, 17}, {0, 0, 100, 40}, true, true, {29, 11}},
        {"text larger than the rectangle", {40, 16}, {10, 10, 10, 10}, true, true, {-5, 7}},
        {"odd negative difference truncates toward zero",
         {41, 17},
         {0, 0, 10, 10},
         true,
         true,
         {-15, -3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TextOrigin(c.text, c.rect, c.h, c.v), c.expected);
    }
}

// Bounding box of the pixels that are not fully transparent.
QRect InkBounds(const QImage& image)
{
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) != 0) bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

TEST(SkinText, DrawsOpaqueUnclippedTextFromTheOrigin)
{
    QImage canvas(200, 60, QImage::Format_ARGB32);
    canvas.fill(Qt::transparent);
    const QFont font = CreateSkinFont(16);
    const QString text = QStringLiteral("HHHHHHHH");
    const QRect small(100, 25, 10, 10);  // far smaller than the text
    {
        QPainter painter(&canvas);
        // Fully transparent red: GDI has no alpha, so the text is still drawn, opaque.
        DrawTextInRect(text, 0x00FF0000, true, true, small, &font, painter);
    }
    const QRect ink = InkBounds(canvas);
    ASSERT_FALSE(ink.isEmpty());
    // Not clipped: the text reaches well outside the rectangle on both sides.
    EXPECT_LT(ink.left(), small.left() - 10);
    EXPECT_GT(ink.right(), small.right() + 10);
    bool opaqueRed = false;
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) opaqueRed |= canvas.pixel(x, y) == 0xFFFF0000;
    }
    EXPECT_TRUE(opaqueRed);

    // The ink starts where the computed origin says (give or take the glyph's side bearing).
    const QFontMetrics metrics(font);
    const QPoint origin =
        TextOrigin({metrics.horizontalAdvance(text), metrics.height()}, small, true, true);
    EXPECT_NEAR(ink.left(), origin.x(), 3);
    EXPECT_GE(ink.top(), origin.y());
    EXPECT_LE(ink.bottom(), origin.y() + metrics.height());
}

TEST(SkinText, WithoutAFontUsesArialOfHeightSixteen)
{
    QImage a(200, 40, QImage::Format_ARGB32);
    QImage b(200, 40, QImage::Format_ARGB32);
    a.fill(Qt::transparent);
    b.fill(Qt::transparent);
    const QFont font = CreateSkinFont(16);
    {
        QPainter pa(&a);
        DrawTextInRect(QStringLiteral("Apply 123"), 0xFFFFFFFF, false, false, {5, 5, 100, 20},
                       nullptr, pa);
        QPainter pb(&b);
        DrawTextInRect(QStringLiteral("Apply 123"), 0xFFFFFFFF, false, false, {5, 5, 100, 20},
                       &font, pb);
    }
    EXPECT_EQ(a, b);
}

TEST(SkinFonts, PositiveHeightIsTheLineHeightAsInGdi)
{
    for (int height : {13, 15, 16, 24, 25}) {
        SCOPED_TRACE(height);
        const QFont font = CreateSkinFont(height);
        const QFontMetrics metrics(font);
        EXPECT_LE(metrics.height(), height);
        EXPECT_GE(metrics.height(), height - 2);
        // The character height proper is smaller than the line height.
        EXPECT_LT(font.pixelSize(), height);
    }
    EXPECT_TRUE(CreateSkinFont(16, kFontWeightBold).bold());
    EXPECT_EQ(QFontInfo(CreateSkinFont(16)).family(), QStringLiteral("Liberation Sans"));
}

// A control's font is fitted when first used, as CreateSkinFont fits it; the sizes the
// warm-up threads fit are the ones the window's thread gets.
TEST(SkinFonts, FittedWhenFirstUsedAndTheSameOnEveryThread)
{
    {
        // A program that ends before its window system started ends its warm-up too.
        const FontWarmUp unused;
    }
    {
        FontWarmUp warmUp;
        const FontWarmUp::Started started = warmUp.Start();
        // Asked meanwhile on this thread and another, for a height no one has fitted yet.
        int elsewhere = 0;
        std::thread other([&elsewhere] { elsewhere = CreateSkinFont(19).pixelSize(); });
        const int here = CreateSkinFont(19).pixelSize();
        other.join();
        EXPECT_EQ(here, elsewhere);
    }
    for (const auto& [height, weight] : {std::pair{16, kFontWeightNormal},
                                         std::pair{16, kFontWeightBold}, std::pair{13, 400}}) {
        QFont fitted = CreateSkinFont(height, weight);
        EXPECT_LE(QFontMetrics(fitted).height(), height);
        fitted.setPixelSize(fitted.pixelSize() + 1);
        EXPECT_GT(QFontMetrics(fitted).height(), height);
        EXPECT_EQ(SkinFont(height, weight).Get(), CreateSkinFont(height, weight));
    }
    SkinFont font(16);
    const QFont chosen = CreateSkinFont(-11);
    font.Set(chosen);
    EXPECT_EQ(font.Get(), chosen);
}

TEST(BusyPointer, TheThemesOffWaylandAndAStillPictureOfItsOwnSharpAtEveryScale)
{
    // Off Wayland (here the offscreen platform) the theme's busy pointer is kept. The still
    // picture Wayland gets points with its arrow's tip and holds it at every scale.
    EXPECT_EQ(BusyCursor().shape(), Qt::BusyCursor);
    for (const qreal scale : {1.0, 1.5, 2.0}) {
        SCOPED_TRACE(scale);
        const QCursor cursor = StillBusyCursor(scale);
        const QPixmap picture = cursor.pixmap();
        ASSERT_FALSE(picture.isNull());
        EXPECT_EQ(picture.devicePixelRatio(), scale);
        EXPECT_EQ(picture.deviceIndependentSize().toSize(), QSize(32, 32));
        EXPECT_EQ(cursor.hotSpot(), QPoint(1, 1));
        const QImage image = picture.toImage();
        // The tip's pixel is drawn; the corner across from it is clear.
        EXPECT_GT(qAlpha(image.pixel(static_cast<int>(1.5 * scale), static_cast<int>(2 * scale))), 0);
        EXPECT_EQ(qAlpha(image.pixel(image.width() - 1, 0)), 0);
    }
}

}  // namespace
}  // namespace vx7
