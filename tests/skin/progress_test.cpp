/*
 * Checks how a progress bar turns a position into a fill width and paints that much of the fill
 * picture over the track. Track and fill have different colours, so single pixels show where the
 * fill ends.
 */
#include <gtest/gtest.h>

#include "skin_test_support.h"
#include "vx7/skin/skinned_progress_bar.h"

namespace vx7 {
namespace {

using test::Rgb;
using test::Solid;

constexpr QRgb kTrack = 0xFF303030;
constexpr QRgb kFill = 0xFFB3D335;
constexpr QRect kPlace(20, 20, 237, 6);

class SkinnedProgressBarTest : public test::HostTest {};

TEST_F(SkinnedProgressBarTest, FillFollowsThePosition)
{
    struct Case {
        const char* name;
        int rangeMin, rangeMax, position, fill;
    };
    // The width is (position - minimum) * 237 / (maximum - minimum), cut to a whole number and
    // held to 0..237. Position 15 in 10..20 gives 5 * 237 / 10 = 118.5, so 118. The empty range
    // would divide by zero and must give 0 instead.
    const Case cases[] = {
        {"at 0 only the track", 0, 100, 0, 0},
        {"at the maximum the whole fill", 0, 100, 100, 237},
        {"half way truncates", 0, 100, 50, 118},
        {"one past the end, the last block, is full", 0, 100, 101, 237},
        {"below the range is empty", 0, 100, -5, 0},
        {"offset range", 10, 20, 15, 118},
        {"an empty range shows no fill", 5, 5, 5, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        auto* bar = new SkinnedProgressBar(host_.get());
        bar->setGeometry(kPlace);
        // Pictures cut at the bar's own rectangle, as the window gives them.
        bar->SetTrackImage(Solid(kPlace.size(), kTrack));
        bar->SetFillImage(Solid(kPlace.size(), kFill));
        bar->SetRange(c.rangeMin, c.rangeMax);
        bar->SetPosition(c.position);
        EXPECT_EQ(bar->FillWidth(), c.fill);
        ShowHost();
        const QImage shot = Shot(bar);
        for (int x = 0; x < shot.width(); ++x) {
            // Column c.fill is the first that must show the track; ASSERT stops at the first wrong
            // column instead of reporting each one.
            ASSERT_EQ(Rgb(shot.pixel(x, 3)), Rgb(x < c.fill ? kFill : kTrack)) << "x " << x;
        }
        TearDown();
    }
}

TEST_F(SkinnedProgressBarTest, FillPictureIsShownFromItsLeftEdgeAcrossAndStretchedDown)
{
    auto* bar = new SkinnedProgressBar(host_.get());
    bar->setGeometry(kPlace);
    bar->SetTrackImage(Solid(kPlace.size(), kTrack));
    // A fill picture of two halves, half as tall as the bar.
    QImage fill = Solid({237, 3}, 0xFF0000FF);
    for (int y = 0; y < 3; ++y) {
        for (int x = 100; x < 237; ++x) fill.setPixel(x, y, 0xFFFF0000);
    }
    bar->SetFillImage(fill);
    // No range is set here, so this relies on a default of 0 to 100: 80 * 237 / 100 = 189.6, cut
    // to 189.
    bar->SetPosition(80);  // 189 pixels
    ShowHost();
    const QImage shot = Shot(bar);
    EXPECT_EQ(Rgb(shot.pixel(50, 0)), 0x0000FFu);
    // Row 5 lies below the picture's own three rows, so red here proves the stretch downwards.
    EXPECT_EQ(Rgb(shot.pixel(150, 5)), 0xFF0000u);
    EXPECT_EQ(Rgb(shot.pixel(188, 3)), 0xFF0000u);
    EXPECT_EQ(Rgb(shot.pixel(189, 3)), Rgb(kTrack));

    // A fill picture narrower than the bar shows no more than its own pixels.
    bar->SetFillImage(Solid({100, 6}, kFill));
    // At the maximum the whole bar counts as filled, yet column 100 must show the track: the
    // picture is not stretched across.
    bar->SetPosition(100);
    const QImage narrow = Shot(bar);
    EXPECT_EQ(Rgb(narrow.pixel(99, 3)), Rgb(kFill));
    EXPECT_EQ(Rgb(narrow.pixel(100, 3)), Rgb(kTrack));
}

}  // namespace
}  // namespace vx7
