/*
 * Drives the colour popup over a real sensor page and checks its placement, its selection, what
 * each way of ending it hands over, and its pictures. The fixture gives all four steps one old
 * colour; Open then shows the popup for a step and, when it finishes, passes a saved colour to the
 * page. A test therefore clicks swatches, ends the popup and reads the page's step colours, while
 * a profile record changes only when the page is stored into it. The last test looks up palette
 * indices directly, without a popup.
 */
#include "vx7/pages/colour_popup.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QWindow>
#include <functional>
#include <vector>

#include "sensor_test_support.h"
#include "vx7/layout/palette.h"
#include "vx7/layout/windows.h"
#include "vx7/pages/sensor_page.h"
#include "vx7/skin/skinned_button.h"
#include "vx7/skin/skinned_label.h"

namespace vx7 {
namespace {

namespace colour_popup = layout::colour_popup;
using namespace sensor_test;
using layout::SheetId;

// Differs from each colour the cases save, so a step that was changed by mistake stands out.
constexpr std::uint32_t kOldColour = 0x123456;

// Steps count from 1, the tiles from 0.
const layout::sensor_page::CpiTile& TileOf(int step)
{
    return layout::sensor_page::kTiles[static_cast<std::size_t>(step - 1)];
}

// A control that was looked up by name and not found ends up here as null; the check reports it
// and skips the click.
void Click(QWidget* w)
{
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

class ColourPopupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int step = 1; step <= 4; ++step) page_.SetStepColour(step, kOldColour);
    }

    // The popup as the page runs it, shown rather than run in a nested loop; a saved colour is
    // handed to the page as the page takes it.
    std::unique_ptr<ColourPopup> Open(int step)
    {
        // The page is the popup's parent, yet the unique_ptr owns it: the caller must let it go
        // before the page is destroyed, or it would be deleted twice.
        auto popup = std::make_unique<ColourPopup>(step, &page_, RenderedSkin());
        // The handler keeps a plain pointer because the unique_ptr is moved out to the caller.
        ColourPopup* shown = popup.get();
        // finished comes for every way of ending; SavedColour() is empty unless a colour was
        // saved, and the page is then left alone.
        QObject::connect(shown, &QDialog::finished, [this, shown, step] {
            if (const std::optional<std::uint32_t> colour = shown->SavedColour()) {
                page_.SetStepColour(step, *colour);
            }
        });
        popup->show();
        // An EXPECT, since ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(popup.get()));
        return popup;
    }

    // Counts what the buttons show as selected, independently of SelectedIndex(), so the two can
    // be checked against each other.
    int SelectedButtons(const ColourPopup& popup)
    {
        int selected = 0;
        for (const colour_popup::Swatch& s : colour_popup::kSwatches) {
            selected += popup.ColourButton(s.paletteIndex)->IsSelected() ? 1 : 0;
        }
        return selected;
    }

    SensorPage page_{RenderedSkin()};
};

TEST_F(ColourPopupTest, EveryControlOfTheLayoutStandsAtItsRectangle)
{
    auto popup = Open(1);
    EXPECT_EQ(popup->size(), QSize(colour_popup::kSize.width, colour_popup::kSize.height));
    EXPECT_TRUE(popup->isModal());
    for (const layout::Control& control : colour_popup::kControls) {
        QWidget* w = Control(*popup, Name(control.name));
        ASSERT_NE(w, nullptr) << control.name;
        EXPECT_EQ(w->geometry(), ToQRect(control.rect)) << control.name;
        EXPECT_TRUE(w->isVisible()) << control.name;
    }
    // Only the eight shown colours have buttons; the others exist in the palette alone.
    EXPECT_EQ(popup->findChildren<SkinnedButton*>().size(), colour_popup::kControls.size());
    for (const layout::palette::Entry& e : layout::palette::kEntries) {
        // An entry that is not shown gives a null button, so callers must not click an index
        // without knowing that it has one.
        EXPECT_EQ(popup->ColourButton(e.index) != nullptr, e.shown) << e.index;
    }
    EXPECT_EQ(SelectedButtons(*popup), 0);
}

TEST_F(ColourPopupTest, APopupOfItsWindowCentredOverItAtThePicturesSize)
{
    page_.move(60, 40);
    page_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page_));
    auto popup = Open(1);
    // Wayland places a popup relative to its parent and ignores a window's own move.
    EXPECT_EQ(popup->windowType(), Qt::Popup);
    ASSERT_NE(popup->windowHandle(), nullptr);
    EXPECT_EQ(popup->windowHandle()->transientParent(), page_.windowHandle());
    EXPECT_EQ(popup->geometry().center(), page_.geometry().center());
    EXPECT_EQ(popup->size(), RenderedSkin().Sheet(SheetId::ColorNormal).size());
    EXPECT_EQ(popup->grab().size(), popup->size());

    // A press beside it neither ends it nor reaches the page behind it.
    QTest::mouseClick(popup.get(), Qt::LeftButton, {}, QPoint(-30, -30));
    EXPECT_TRUE(popup->isVisible());
    popup->reject();
}

TEST_F(ColourPopupTest, ClicksSelectAtMostOneColourAndSaveHandsItToTheStep)
{
    struct Case {
        std::vector<int> clicks;  // palette indices
        int selected;
        std::uint32_t saved;
    };
    // A second click on the selected colour takes the selection back: {2, 2} ends with none, and
    // {4, 4, 3} goes 4, none, 3. A click on another colour moves it, so {1, 11} ends at 11. Saving
    // with nothing selected gives black. The colours carry red in the lowest byte.
    const std::vector<Case> cases{
        {{}, 0, 0x000000},    {{2, 2}, 0, 0x000000},    {{1, 11}, 11, 0xFFFF00},
        {{1}, 1, 0x0000FF},   {{2}, 2, 0x00FF00},       {{3}, 3, 0xFF0000},
        {{4}, 4, 0x00EBFF},   {{9}, 9, 0x0096FF},       {{10}, 10, 0xFF009B},
        {{12}, 12, 0xFFFFFF}, {{4, 4, 3}, 3, 0xFF0000}, {{9, 10, 12, 9}, 9, 0x0096FF},
    };
    int step = 0;
    for (const Case& c : cases) {
        // Runs 1, 2, 3, 4, 1 and so on, so the twelve cases use each step three times.
        step = step % 4 + 1;
        // Undoes what the previous case saved, or the check of the other steps below would fail.
        for (int n = 1; n <= 4; ++n) page_.SetStepColour(n, kOldColour);
        ProfileRecord before;
        Store(page_, before);
        auto popup = Open(step);
        for (int index : c.clicks) {
            Click(popup->ColourButton(index));
            EXPECT_LE(SelectedButtons(*popup), 1);
        }
        EXPECT_EQ(popup->SelectedIndex(), c.selected);
        if (c.selected != 0) {
            EXPECT_TRUE(popup->ColourButton(c.selected)->IsSelected());
        }
        EXPECT_EQ(SelectedButtons(*popup), c.selected != 0 ? 1 : 0);

        Click(Control(*popup, QStringLiteral("Save")));
        EXPECT_FALSE(popup->isVisible());
        EXPECT_EQ(popup->result(), 1);
        // Black after no selection is still a saved value, different from the empty result of a
        // cancelled popup.
        EXPECT_EQ(popup->SavedColour(), std::optional<std::uint32_t>(c.saved));
        EXPECT_EQ(page_.StepColour(step), c.saved) << "step " << step;
        // Opaque, also for black.
        for (int side = 0; side < 4; ++side) {
            const auto& bar = TileOf(step).frame[static_cast<std::size_t>(side)];
            EXPECT_EQ(Control<SkinnedLabel>(page_, Name(bar.name))->FillColor(),
                      RgbFromColorRef(c.saved));
        }
        for (int other = 1; other <= 4; ++other) {
            if (other != step) {
                EXPECT_EQ(page_.StepColour(other), kOldColour);
            }
        }
        // The record hears of it at the next store only.
        ProfileRecord after;
        Store(page_, after);
        EXPECT_EQ(before.cpiLedColour[static_cast<std::size_t>(step - 1)],
                  static_cast<std::int32_t>(kOldColour));
        EXPECT_EQ(after.cpiLedColour[static_cast<std::size_t>(step - 1)],
                  static_cast<std::int32_t>(c.saved));
    }
}

TEST_F(ColourPopupTest, CloseCancelEnterAndEscapeChangeNothing)
{
    struct Case {
        const char* name;
        std::function<void(ColourPopup&)> end;
        int result;
    };
    // The result alone does not tell whether a colour was saved: Enter ends with 1, as Save does,
    // but hands over nothing. Close, Cancel and Escape give 2, which is not QDialog's own
    // Rejected, 0.
    const std::vector<Case> cases{
        {"Close", [](ColourPopup& p) { Click(Control(p, QStringLiteral("Close"))); }, 2},
        {"Cancel", [](ColourPopup& p) { Click(Control(p, QStringLiteral("Cancel"))); }, 2},
        {"Enter", [](ColourPopup& p) { QTest::keyClick(&p, Qt::Key_Return); }, 1},
        {"Escape", [](ColourPopup& p) { QTest::keyClick(&p, Qt::Key_Escape); }, 2},
    };
    for (const Case& c : cases) {
        auto popup = Open(2);
        // A colour is selected first, so that there is something that could wrongly be saved.
        Click(popup->ColourButton(3));
        c.end(*popup);
        EXPECT_FALSE(popup->isVisible()) << c.name;
        EXPECT_EQ(popup->result(), c.result) << c.name;
        EXPECT_FALSE(popup->SavedColour().has_value()) << c.name;
        for (int step = 1; step <= 4; ++step)
            EXPECT_EQ(page_.StepColour(step), kOldColour) << c.name;
    }
}

TEST_F(ColourPopupTest, ButtonsShowTheCutPicturesOfTheirState)
{
    auto popup = Open(4);
    Click(popup->ColourButton(10));
    const QImage shot = popup->grab().toImage();
    SkinImageSet& skin = RenderedSkin();
    for (const colour_popup::Swatch& s : colour_popup::kSwatches) {
        // The one clicked swatch must come from the pressed sheet and the rest from the normal
        // one.
        const SheetId sheet = s.paletteIndex == 10 ? SheetId::ColorDown : SheetId::ColorNormal;
        EXPECT_LE(DifferingPixels(shot.copy(ToQRect(s.control.rect)),
                                  skin.CutSkinImage(sheet, s.control.rect)),
                  0)
            << s.control.name;
    }
    const layout::Rect b2 = colour_popup::kSwatches[5].control.rect;
    // Shows that the two sheets really differ at a swatch; with equal pictures the loop above
    // could not tell a selected button from another.
    EXPECT_GT(DifferingPixels(skin.CutSkinImage(SheetId::ColorNormal, b2),
                              skin.CutSkinImage(SheetId::ColorDown, b2)),
              0);
    EXPECT_LE(DifferingPixels(shot.copy(ToQRect(colour_popup::kSave.rect)),
                              skin.CutSkinImage(SheetId::ColorNormal, colour_popup::kSave.rect)),
              0);
}

TEST(PaletteTest, IndicesOutsideThePaletteGiveBlack)
{
    using layout::palette::ColourRef;
    // Indices 1 to 16 hold colours. 5 and 16 lie in the palette although none of the cases above
    // clicks them, while 0, 17 and -1 are the nearest values outside it.
    EXPECT_EQ(ColourRef(0), 0x000000u);
    EXPECT_EQ(ColourRef(5), 0x15C4FDu);
    EXPECT_EQ(ColourRef(16), 0xFFFFFFu);
    EXPECT_EQ(ColourRef(17), 0x000000u);
    EXPECT_EQ(ColourRef(-1), 0x000000u);
    EXPECT_EQ(ColourRef(65535), 0x000000u);
}

}  // namespace
}  // namespace vx7
