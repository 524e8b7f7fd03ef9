/*
 * Drives a SkinnedSlider with mouse events sent through its host window and checks the value, the
 * state, the signals and the painted thumb. The fixture builds each slider with a thumb 10 pixels
 * wide, so a position in the control turns into a value by simple arithmetic. Signals gather in
 * one log, which shows both what was reported and what was left out.
 */
#include <gtest/gtest.h>

#include "skin_test_support.h"
#include "vx7/skin/skinned_slider.h"

namespace vx7 {
namespace {

using test::Rgb;
using test::Signals;
using test::Solid;

constexpr int kId = 1072;
constexpr QPoint kCorner(50, 50);
// Each picture has a colour of its own, so one sampled pixel tells which picture was drawn there.
constexpr QRgb kTrack = 0xFF0000C0;
constexpr QRgb kThumb = 0xFFC00000;
constexpr QRgb kThumbHover = 0xFF00C000;
constexpr QRgb kThumbOff = 0xFF808080;

class SkinnedSliderTest : public test::HostTest {
protected:
    // A thumb 10 pixels wide leaves `usable` pixels of travel.
    SkinnedSlider* Make(int usable, int minimum, int maximum, int step, int height = 20)
    {
        // The host owns the slider, so the pointer is valid only until TearDown resets the host.
        auto* slider = new SkinnedSlider(host_.get());
        slider->setGeometry(QRect(kCorner, QSize(usable + 10, height)));
        slider->setControlId(kId);
        slider->SetTrackImage(Solid({4, 4}, kTrack));
        slider->SetThumbImage(Solid({10, 20}, kThumb));
        slider->SetThumbHoverImage(Solid({10, 20}, kThumbHover));
        slider->SetRange(minimum, maximum);
        slider->SetStep(step);
        log_.Watch(slider);
        return slider;
    }
    // Turns an x in the control into host coordinates, on the middle row of the 20 pixel high
    // thumb.
    QPoint At(int localX) const { return kCorner + QPoint(localX, 10); }

    test::SignalLog log_;
};

// For example, x = 79 is a travel of 74 over 100 pixels, so the raw value is 74; that is 24 past 0
// and nearer to it than half the step of 50 allows for 100, hence 50. With 200 pixels of travel, x
// = 154 gives 149 / 200 * 100 = 74.5, which becomes 75.
TEST_F(SkinnedSliderTest, ValueFromTheMouseRoundsLimitsAndSteps)
{
    struct Case {
        const char* name;
        int usable, minimum, maximum, step, x, expected;
    };
    // x is in the control; the thumb's centre is 5 pixels in, so x - 5 is the travel.
    const Case cases[] = {
        {"74 becomes 50", 100, 0, 100, 50, 79, 50},
        {"76 becomes 100", 100, 0, 100, 50, 81, 100},
        {"75, exactly half the step, rounds down", 100, 0, 100, 50, 80, 50},
        {"left of the track limits to the minimum", 100, 0, 100, 1, 0, 0},
        {"right end", 100, 0, 100, 1, 109, 100},
        {"74.5 rounds half up", 200, 0, 100, 1, 154, 75},
        {"74.0", 200, 0, 100, 1, 153, 74},
        {"-0.5 truncates toward zero", 200, -100, 0, 1, 204, 0},
        {"-1.5 truncates toward zero", 200, -100, 0, 1, 202, -1},
        {"remainder 1 of step 3 rounds down", 100, 0, 100, 3, 9, 3},
        {"remainder 2 of step 3 rounds up", 100, 0, 100, 3, 10, 6},
        {"a step of 0 counts as 1", 100, 0, 100, 0, 42, 37},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a fresh host and slider, so that the last reported value starts at 0
        // again. The first call replaces the host gtest has just set up, and the final TearDown
        // finds the pointer already null.
        SetUp();
        auto* slider = Make(c.usable, c.minimum, c.maximum, c.step);
        ShowHost();
        ClickAt(At(c.x));
        EXPECT_EQ(slider->Value(), c.expected);
        // The parent hears of a value only when it differs from the last one reported (0).
        const Signals expected =
            c.expected == 0 ? Signals{} : Signals{"valueEdited " + std::to_string(c.expected)};
        EXPECT_EQ(log_.entries, expected);
        log_.Clear();
        TearDown();
    }
}

TEST_F(SkinnedSliderTest, DraggingReportsOnlyNewValuesAndResumesAfterLeaving)
{
    auto* slider = Make(100, 0, 100, 50);
    ShowHost();
    MoveTo(At(60));
    PressAt(At(79));
    EXPECT_EQ(slider->State(), SkinnedSlider::kStateDragging);
    DragTo(At(80));  // still 50: nothing
    DragTo(At(81));
    DragTo(At(200));  // beyond the end: already 100, then the slider lets go
    EXPECT_EQ(slider->State(), SkinnedSlider::kStateNormal);
    // Travel 25 is exactly half a step and would round down to 0, yet the log has no "valueEdited
    // 0": the move that resumes dragging reports nothing itself. The next move, with travel 26,
    // gives 50.
    DragTo(At(30));  // back with the button held: dragging resumes
    EXPECT_EQ(slider->State(), SkinnedSlider::kStateDragging);
    DragTo(At(31));
    ReleaseAt(At(31));
    EXPECT_EQ(log_.entries, (Signals{"valueEdited 50", "valueEdited 100", "valueEdited 50"}));
    EXPECT_EQ(slider->Value(), 50);
    EXPECT_EQ(slider->State(), SkinnedSlider::kStateNormal);
}

// SetValue sends no signal but replaces the last reported value. Were 0 still remembered, the
// click back to 0 would go unreported.
TEST_F(SkinnedSliderTest, OwnersValueCountsAsReported)
{
    auto* slider = Make(100, 0, 100, 1);
    slider->SetValue(50);
    ShowHost();
    ClickAt(At(5));  // gives 0, the initial last reported value, yet the thumb shows 50
    EXPECT_EQ(slider->Value(), 0);
    EXPECT_EQ(log_.entries, (Signals{"valueEdited 0"}));
}

TEST_F(SkinnedSliderTest, DisabledStateIgnoresTheMouse)
{
    auto* slider = Make(100, 0, 100, 1);
    slider->SetState(SkinnedSlider::kStateDisabled);
    ShowHost();
    MoveTo(At(30));
    ClickAt(At(30));
    EXPECT_EQ(slider->Value(), 0);
    EXPECT_EQ(slider->State(), SkinnedSlider::kStateDisabled);
    EXPECT_TRUE(log_.entries.empty());
}

TEST_F(SkinnedSliderTest, ThumbFollowsTheValueWithTheStatePicture)
{
    // The height of 40 leaves 20 rows below the thumb for the written value.
    auto* slider = Make(100, 0, 100, 1, 40);
    slider->SetThumbDisabledImage(Solid({10, 20}, kThumbOff));
    slider->SetValue(50);  // thumb centre at 5 + 50: pixels 50..59
    slider->SetValueDisplay(true);
    slider->SetValueColor(0xFFFFFF00);
    ShowHost();
    // Takes a new shot on each call, so every check sees the slider's current state.
    auto pixel = [&](int x, int y) { return Rgb(Shot(slider).pixel(x, y)); };
    EXPECT_EQ(pixel(50, 10), Rgb(kThumb));
    EXPECT_EQ(pixel(59, 10), Rgb(kThumb));
    EXPECT_EQ(pixel(49, 10), Rgb(kTrack));
    EXPECT_EQ(pixel(60, 10), Rgb(kTrack));
    // The value is written under the thumb (thin digits: only roughly the value colour).
    EXPECT_TRUE(test::ContainsColor(Shot(slider).copy(40, 20, 30, 20), 0xFFFFFF00, 100));
    EXPECT_FALSE(test::ContainsColor(Shot(slider).copy(0, 20, 35, 20), 0xFFFFFF00, 100));

    // The pointer is over the track at x = 20, not over the thumb at 50 to 59: hovering anywhere
    // on the control changes the thumb's picture.
    MoveTo(At(20));
    EXPECT_EQ(pixel(55, 10), Rgb(kThumbHover));
    MoveTo(kCorner + QPoint(0, 100));
    slider->SetState(SkinnedSlider::kStateDisabled);
    EXPECT_EQ(pixel(55, 10), Rgb(kThumbOff));
    slider->SetValue(100);
    // At the maximum the thumb covers pixels 100 to 109, so 99 is the last one of the track.
    EXPECT_EQ(pixel(109, 10), Rgb(kThumbOff));
    EXPECT_EQ(pixel(99, 10), Rgb(kTrack));
}

}  // namespace
}  // namespace vx7
