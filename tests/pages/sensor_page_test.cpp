/*
 * Drives a live SensorPage with synthetic mouse and key events and checks what its controls show,
 * what it draws and which record it gives back. State goes in through Load, direct edits or
 * clicks; it comes out through the controls, through Settings, or through Stored, which also
 * rewrites the CPI edits with their snapped values. Controls are found by accessible name, mostly
 * taken from the layout tables, so those names have to be unique on the page. Corrections run on
 * timers, so tests that expect one wait for it with the event loop running, while tests that need
 * the raw text store it before the loop can run. Drawn results are compared with cuts from the
 * rendered skin sheets.
 */
#include "vx7/pages/sensor_page.h"

#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QAccessible>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <vector>

#include "sensor_test_support.h"
#include "sim_mouse.h"
#include "vx7/layout/windows.h"
#include "vx7/pages/bind_button.h"
#include "vx7/pages/bind_menu.h"
#include "vx7/pages/colour_popup.h"
#include "vx7/profiles/settings_block.h"
#include "vx7/skin/combo_button.h"
#include "vx7/skin/skinned_button.h"
#include "vx7/skin/skinned_edit.h"
#include "vx7/skin/skinned_label.h"

namespace vx7 {
namespace {

namespace sensor_page = layout::sensor_page;
using namespace sensor_test;
using layout::SheetId;

// Step labels and the smoothing indicator show on or off only through State(); the marks and the
// smoothing switch are asked with IsSelected() instead.
constexpr int kOff = SkinnedButtonBase::kStateNormal;

// QTest's own waiting macros report to QTest, not to this test: wait, then assert here.
template <class Condition>
bool WaitFor(Condition condition)
{
    // Events are processed during the wait, so the page's timers can fire. It returns as soon as
    // the condition holds, or false after 1000 ms.
    return QTest::qWaitFor(condition, 1000);
}
constexpr int kOn = SkinnedButtonBase::kStatePressed;

// gtest builds a new fixture for each test, so every test starts from a page with its initial
// edits, colours and choices. The skin behind it is one static set shared by them all.
class SensorPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Showing alone is not enough: the focus tests need the window to be active before an edit
        // can take the focus.
        page_.show();
        page_.activateWindow();
        // A fatal failure in SetUp keeps the test body from running against a window that never
        // appeared.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page_));
    }

    // Like the finders below, takes the step counted from 1. When the name is not found exactly
    // once, Control records a failure and returns null.
    SkinnedEdit* Edit(int step) { return Control<SkinnedEdit>(page_, Name(Tile(step).edit.name)); }
    SkinnedButton* Mark(int step)
    {
        return Control<SkinnedButton>(page_, Name(Tile(step).enableMark.name));
    }
    SkinnedButton* Label(int step)
    {
        return Control<SkinnedButton>(page_, Name(Tile(step).stepLabel.name));
    }
    // side runs from 0 to 3 over the four bars that make up one tile's frame.
    SkinnedLabel* Frame(int step, int side)
    {
        return Control<SkinnedLabel>(page_,
                                     Name(Tile(step).frame[static_cast<std::size_t>(side)].name));
    }
    // Looked up by the literal accessible name, so renaming the combo for screen readers breaks
    // each test that uses it.
    ComboButton* LiftOff() { return Control<ComboButton>(page_, QStringLiteral("Lift-off")); }
    SkinnedButton* Button(std::string_view name)
    {
        return Control<SkinnedButton>(page_, Name(name));
    }

    // Steps count from 1 while kTiles counts from 0. Nothing checks the range: step 0 would become
    // index -1, cast to a huge unsigned value.
    static const sensor_page::CpiTile& Tile(int step)
    {
        return sensor_page::kTiles[static_cast<std::size_t>(step - 1)];
    }

    // Reads the widget's rectangle, so w must not be null; a failed lookup ends in a crash here,
    // after Control has logged its failure.
    static void Click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }

    // A snapshot of one tile's bars, taken before a change to another tile and compared
    // afterwards.
    std::array<QRgb, 4> FrameFills(int step)
    {
        std::array<QRgb, 4> fills{};
        for (int side = 0; side < 4; ++side)
            fills[static_cast<std::size_t>(side)] = Frame(step, side)->FillColor();
        return fills;
    }

    // Checks each bar separately, so a tile that was only partly recoloured fails with the side
    // that kept its old colour.
    void ExpectTileFill(int step, QRgb fill)
    {
        for (int side = 0; side < 4; ++side) {
            EXPECT_EQ(Frame(step, side)->FillColor(), fill) << "step " << step << " side " << side;
        }
    }

    // Starts from a default record, so whatever the page does not write reads as its default.
    // Store calls ShowSnappedCpi first: after this call the edits show snapped numbers, not what
    // was typed.
    ProfileRecord Stored()
    {
        ProfileRecord record;
        Store(page_, record);
        return record;
    }

    // Has no parent, so it is a top-level window that can be shown, activated and grabbed by
    // itself.
    SensorPage page_{RenderedSkin()};
};

// ---------------------------------------------------------------------------------------------

TEST_F(SensorPageTest, EveryControlOfTheLayoutStandsAtItsRectangle)
{
    EXPECT_EQ(page_.size(), QSize(sensor_page::kSize.width, sensor_page::kSize.height));
    // Walks the layout table rather than a list kept here, so an entry that has no widget, or
    // shares its accessible name with another widget, fails without a change to this test.
    for (const layout::Control& control : sensor_page::kControls) {
        QWidget* w = Control(page_, Name(control.name));
        // Fatal, because the lines after it read through the pointer.
        ASSERT_NE(w, nullptr) << control.name;
        EXPECT_EQ(w->geometry(), ToQRect(control.rect)) << control.name;
        EXPECT_TRUE(w->isVisible()) << control.name;
    }
    // Step labels and the smoothing indicator are shown but never take a click.
    for (int step = 1; step <= 4; ++step) EXPECT_FALSE(Label(step)->isEnabled());
    EXPECT_FALSE(Button(sensor_page::kSmoothingIndicator.name)->isEnabled());

    EXPECT_EQ(LiftOff()->toolTip(),
              QStringLiteral("Turn on or off the LIFT OFF DISTANCE adjustment feature."));
    EXPECT_EQ(Button(sensor_page::kSmoothingIndicator.name)->toolTip(),
              QStringLiteral("The LIFT OFF DISTANCE needs to be turned on in the right in order "
                             "to set the lift off distance."));
    EXPECT_EQ(Button(sensor_page::kApply.name)->toolTip(),
              QStringLiteral("Apply settings and store it onboard mouse memory"));
}

TEST_F(SensorPageTest, FramesShowTheirFirstColoursUntilAProfileIsLoaded)
{
    // Opaque yellow, blue, red and green, for steps 1 to 4 in that order.
    const std::array<QRgb, 4> first{0xFFFFFF00, 0xFF0000FF, 0xFFFF0000, 0xFF008000};
    for (int step = 1; step <= 4; ++step)
        ExpectTileFill(step, first[static_cast<std::size_t>(step - 1)]);
    // The colours the page stores are the record's defaults, not the frames' first colours.
    const ProfileRecord defaults;
    EXPECT_EQ(Stored().cpiLedColour, defaults.cpiLedColour);

    ProfileRecord record;
    // MakeColour takes red, green, blue, and a frame shows them as opaque ARGB: 10, 200, 30 is 0A,
    // C8, 1E in hex, hence 0xFF0AC81E on tile 4.
    record.cpiLedColour = {MakeColour(1, 2, 3), MakeColour(255, 0, 0), MakeColour(0, 0, 0),
                           MakeColour(10, 200, 30)};
    Load(page_, record);
    ExpectTileFill(1, 0xFF010203);
    ExpectTileFill(2, 0xFFFF0000);
    ExpectTileFill(3, 0xFF000000);
    ExpectTileFill(4, 0xFF0AC81E);
}

TEST_F(SensorPageTest, ValueOverTheMaximumIsReplacedWhileTyping)
{
    SkinnedEdit* edit = Edit(2);
    edit->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return edit->hasFocus(); }));
    // The typed digits replace the selection; without it they would be inserted into the number
    // already there.
    edit->selectAll();
    // Only the last digit takes the number past 16000, since 1601 is still in range. No correction
    // can cut in before the whole text is typed.
    QTest::keyClicks(edit, QStringLiteral("16010"));
    EXPECT_TRUE(WaitFor([&] { return edit->text() == QStringLiteral("16000"); }))
        << edit->text().toStdString();
    EXPECT_TRUE(edit->hasFocus());
    // Five is the position after the last digit of 16000. With no selection left, the next key
    // adds to the number instead of replacing it.
    EXPECT_EQ(edit->cursorPosition(), 5);
    EXPECT_FALSE(edit->hasSelectedText());
    // The other steps are left alone.
    EXPECT_EQ(Edit(1)->text(), QStringLiteral("400"));
}

// The lower limit cannot be applied while typing, because a small number may be the start of a
// larger one: 30 is on the way to 300. The upper limit can, as more digits never bring a number
// back under it.
TEST_F(SensorPageTest, ValueUnderTheMinimumIsReplacedWhenTheFocusLeaves)
{
    SkinnedEdit* edit = Edit(3);
    edit->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return edit->hasFocus(); }));
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("30"));
    // Several correction periods pass while the user may still be typing.
    QTest::qWait(4 * SensorPage::kCorrectionDelayMs);
    EXPECT_EQ(edit->text(), QStringLiteral("30"));

    // Moving the focus to another edit is what ends the typing and lets the correction to 50
    // happen.
    Edit(4)->setFocus();
    EXPECT_TRUE(WaitFor([&] { return edit->text() == QStringLiteral("50"); }))
        << edit->text().toStdString();
    EXPECT_EQ(edit->cursorPosition(), 2);
}

TEST_F(SensorPageTest, NothingWakesThePageWhileItIdles)
{
    // Once a correction has run, no timer of the page is left running.
    Edit(1)->setText(QStringLiteral("20000"));
    EXPECT_TRUE(WaitFor([&] { return Edit(1)->text() == QStringLiteral("16000"); }));
    // findChildren searches recursively, so timers owned by the page's controls count too. Timers
    // started with QObject::startTimer are not QTimer objects and do not show up here.
    auto running = [&] {
        int active = 0;
        for (QTimer* t : page_.findChildren<QTimer*>()) active += t->isActive() ? 1 : 0;
        return active;
    };
    // Waited for rather than checked at once, as a timer may still be active at the moment the
    // corrected text appears.
    EXPECT_TRUE(WaitFor([&] { return running() == 0; }));
}

TEST_F(SensorPageTest, UpAndDownStepByFiftyWithinTheRangeWithoutSnapping)
{
    struct Case {
        QString start;
        bool up;
        QString shown;
    };
    // One step of 50 is added or taken from the number shown, then the result is limited to
    // 50..16000. So 15990 up is 16040, cut to 16000, and 60 down is 10, raised to 50. 430 up gives
    // 480, not 500: the buttons never round to a multiple. Empty text and letters count as 0, and
    // 99999 is still over the maximum after one step down.
    const std::vector<Case> cases{
        {"15990", true, "16000"}, {"16000", true, "16000"}, {"430", true, "480"},
        {"60", false, "50"},      {"", false, "50"},        {"20", false, "50"},
        {"-300", true, "50"},     {"1234", false, "1184"},  {"99999", false, "16000"},
        {"abc", true, "50"},
    };
    for (int step = 1; step <= 4; ++step) {
        for (const Case& c : cases) {
            // Each case sets its own starting text, so a result does not depend on the case before
            // it.
            Edit(step)->setText(c.start);
            Click(Button(c.up ? Tile(step).up.name : Tile(step).down.name));
            EXPECT_EQ(Edit(step)->text(), c.shown)
                << "step " << step << " " << c.start.toStdString() << (c.up ? " up" : " down");
        }
    }
}

TEST_F(SensorPageTest, StoringSnapsEachEditToTheNearestFiftyWithinTheRange)
{
    struct Case {
        QString text;
        std::uint16_t stored;
    };
    // The text is rounded to the nearest multiple of 50, halves upwards, and kept within
    // 50..16000: 3175 lies halfway and becomes 3200, 3174 becomes 3150. 24 rounds to 0 and is then
    // raised to 50, as are empty text and letters.
    const std::vector<Case> cases{
        {"480", 500},
        {"1234", 1250},
        {"1224", 1200},
        {"25", 50},
        {"24", 50},
        {"0", 50},
        {"", 50},
        {"abc", 50},
        {"15990", 16000},
        {"16010", 16000},
        {"16024", 16000},
        {"3175", 3200},
        {"3174", 3150},
        // Read as a 16-bit value: 70000 is 4464.
        {"70000", 4450},
    };
    for (const Case& c : cases) {
        for (int step = 1; step <= 4; ++step) Edit(step)->setText(c.text);
        // Runs straight after setText with no event loop in between, so the correction to 16000
        // has not happened yet. That is how 70000 gets to the store as typed.
        const ProfileRecord record = Stored();
        for (std::size_t n = 0; n < 4; ++n) {
            EXPECT_EQ(record.cpiX[n], c.stored) << c.text.toStdString();
            // A step has a single edit, whose number goes to both axes.
            EXPECT_EQ(record.cpiY[n], c.stored) << c.text.toStdString();
            // Storing also writes the number back to the edit, so the page shows what the record
            // holds.
            EXPECT_EQ(Edit(static_cast<int>(n) + 1)->text(), QString::number(c.stored));
        }
    }
}

TEST_F(SensorPageTest, AtLeastOneStepStaysEnabled)
{
    ProfileRecord record;
    // Each entry holds kCpiStepOn or kCpiStepOff for one step, whatever the field's name suggests.
    // Step 2 is the only one in use here.
    record.cpiStepOff = {kCpiStepOff, kCpiStepOn, kCpiStepOff, kCpiStepOff};
    Load(page_, record);
    EXPECT_EQ(Label(1)->State(), kOff);
    EXPECT_EQ(Label(2)->State(), kOn);

    Click(Mark(2));  // the only one: stays
    EXPECT_TRUE(Mark(2)->IsSelected());
    EXPECT_EQ(Label(2)->State(), kOn);

    Click(Mark(1));  // a second one on
    EXPECT_TRUE(Mark(1)->IsSelected());
    EXPECT_EQ(Label(1)->State(), kOn);
    Click(Mark(1));  // and off again, in the normal picture
    EXPECT_FALSE(Mark(1)->IsSelected());
    EXPECT_EQ(Label(1)->State(), kOff);
    // The refused click and the on-and-off pair leave the same flags that were loaded.
    EXPECT_EQ(Stored().cpiStepOff,
              (std::array<std::int32_t, 4>{kCpiStepOff, kCpiStepOn, kCpiStepOff, kCpiStepOff}));

    // A value that is neither on nor off leaves the mark as it was.
    record.cpiStepOff = {7, kCpiStepOn, kCpiStepOn, -1};
    Load(page_, record);
    // Marks 1 and 4 were off before this load, so staying off is what keeping them means. Mark 3
    // was off too and turns on, which shows that the load did take effect.
    EXPECT_FALSE(Mark(1)->IsSelected());
    EXPECT_FALSE(Mark(4)->IsSelected());
    EXPECT_TRUE(Mark(3)->IsSelected());
}

TEST_F(SensorPageTest, SmoothingSwitchAndIndicator)
{
    SkinnedButton* smoothing = Button(sensor_page::kSmoothing.name);
    SkinnedButton* indicator = Button(sensor_page::kSmoothingIndicator.name);
    EXPECT_FALSE(smoothing->IsSelected());
    EXPECT_EQ(indicator->State(), kOff);

    ProfileRecord record;
    record.smoothing = 1;
    Load(page_, record);
    EXPECT_TRUE(smoothing->IsSelected());
    EXPECT_EQ(indicator->State(), kOn);
    EXPECT_EQ(Stored().smoothing, 1);

    // A click has to move the indicator along with the switch; it is not only set by a load.
    Click(smoothing);
    EXPECT_FALSE(smoothing->IsSelected());
    EXPECT_EQ(indicator->State(), kOff);
    EXPECT_EQ(Stored().smoothing, 0);
    Click(smoothing);
    EXPECT_TRUE(smoothing->IsSelected());
    EXPECT_EQ(indicator->State(), kOn);

    // Any other non-zero value turns the switch on, but only 1 lights the indicator.
    record.smoothing = 2;
    Load(page_, record);
    EXPECT_TRUE(smoothing->IsSelected());
    // The click above left the indicator lit, so this load has to turn it off, not merely leave it
    // alone.
    EXPECT_EQ(indicator->State(), kOff);
    // The page keeps only on or off, so the loaded 2 is stored as 1.
    EXPECT_EQ(Stored().smoothing, 1);
}

TEST_F(SensorPageTest, LiftOffChoice)
{
    ComboButton* combo = LiftOff();
    // Reads the choice as a screen reader gets it. The interface is queried again on each call, so
    // it reflects the state at that moment.
    auto value = [&] {
        return QAccessible::queryAccessibleInterface(combo)->text(QAccessible::Value);
    };
    EXPECT_EQ(combo->Caption(), QStringLiteral("2mm [default]"));
    EXPECT_EQ(value(), QStringLiteral("2mm [default]"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(combo)->text(QAccessible::Name),
              QStringLiteral("Lift-off"));
    EXPECT_EQ(Stored().liftOffCode, kLiftOff2mm);

    ProfileRecord record;
    record.liftOffCode = kLiftOff3mm;
    Load(page_, record);
    EXPECT_EQ(value(), QStringLiteral("3mm"));
    EXPECT_EQ(Stored().liftOffCode, kLiftOff3mm);

    // A code without an entry keeps the previous choice, which the next store writes back.
    record.liftOffCode = 7;
    Load(page_, record);
    EXPECT_EQ(value(), QStringLiteral("3mm"));
    EXPECT_EQ(Stored().liftOffCode, kLiftOff3mm);
}

TEST_F(SensorPageTest, LiftOffMenuOpensBelowAndPicksWithClosingNotices)
{
    ComboButton* combo = LiftOff();
    // Has to be connected before the menu opens, or a closing notice could be missed.
    QSignalSpy closing(combo, &ComboButton::menuClosed);
    Click(combo);
    // Menu() is reached through BindButton, so the combo has to be one for this test to see its
    // menu.
    auto* bn = qobject_cast<BindButton*>(combo);
    ASSERT_NE(bn, nullptr);
    QWidget* menu = bn->Menu();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->isVisible());
    // Below the combo, at its left edge as far as the screen lets it (the offscreen screen is
    // narrower than the page: the menu slides left to stay whole).
    const QPoint below = combo->mapToGlobal(QPoint(0, combo->height()));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // QRect::right() is the last column inside, so right() + 1 is the first one outside. Less the
    // menu's width, that is the furthest right the menu can start and still fit.
    EXPECT_EQ(menu->geometry().topLeft(),
              QPoint(std::min(below.x(), screen.right() + 1 - menu->width()), below.y()));
    EXPECT_TRUE(screen.contains(menu->geometry()));
    EXPECT_EQ(menu->width(), combo->width() - 2);

    // The second entry, "3mm": entries start 4 pixels down and are one text line high.
    const int entry = (menu->height() - 8) / 2;
    // The 8 taken off the height are the 4-pixel margins above and below the two entries. With a
    // height of 40 an entry is 16 high, and the click lands at 4 + 16 + 8 = 28, the middle of the
    // second entry, which spans 20 to 36.
    QTest::mouseClick(menu, Qt::LeftButton, {}, QPoint(20, 4 + entry + entry / 2));
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(combo->Caption(), QStringLiteral("3mm"));
    EXPECT_EQ(Stored().liftOffCode, kLiftOff3mm);
    // Picking an entry also closes the menu, and the two together must give one notice, not two.
    EXPECT_EQ(closing.count(), 1);
    // The pick reached the page's settings.
    EXPECT_EQ(page_.Settings().liftOffCode, kLiftOff3mm);

    // The button watches its menu only while it is open.
    EXPECT_TRUE(WaitFor(
        [&] { return QAbstractEventDispatcher::instance()->registeredTimers(combo).isEmpty(); }));
}

TEST_F(SensorPageTest, StepColourChangesOneTileAndReachesTheRecordOnlyWhenStored)
{
    // Taken before any change, so the steps that are not touched can be compared with it
    // afterwards.
    const ProfileRecord before = Stored();
    const std::array<QRgb, 4> tile1 = FrameFills(1);
    page_.SetStepColour(2, 0x00FF00);
    ExpectTileFill(2, 0xFF00FF00);
    EXPECT_EQ(FrameFills(1), tile1);
    EXPECT_EQ(page_.StepColour(2), 0x00FF00u);

    page_.SetStepColour(3, 0x000000);  // opaque black, not see-through
    ExpectTileFill(3, 0xFF000000);
    // 0 and 5 lie just outside 1..4. The checks of entries 0 and 3 below show that neither call
    // spilled over into step 1 or step 4.
    page_.SetStepColour(0, 0x123456);  // no such step
    page_.SetStepColour(5, 0x123456);

    const ProfileRecord after = Stored();
    EXPECT_EQ(after.cpiLedColour[0], before.cpiLedColour[0]);
    EXPECT_EQ(after.cpiLedColour[1], 0x00FF00);
    EXPECT_EQ(after.cpiLedColour[2], 0x000000);
    EXPECT_EQ(after.cpiLedColour[3], before.cpiLedColour[3]);
}

TEST_F(SensorPageTest, ClickingAnyFrameBarOpensThePopupForItsStep)
{
    for (int step = 1; step <= 4; ++step) {
        for (int side = 0; side < 4; ++side) {
            int seenStep = 0;
            // The popup is modal, so the click on the bar returns only after it has closed. This
            // zero timer, queued before the click, fires in the popup's own event loop and presses
            // its buttons from there.
            QTimer::singleShot(0, [&] {
                auto* popup = qobject_cast<ColourPopup*>(QApplication::activeModalWidget());
                if (!popup) {
                    // seenStep then stays 0, so the comparison with the step fails as well.
                    ADD_FAILURE() << "no colour popup";
                    return;
                }
                seenStep = popup->Step();
                Click(popup->ColourButton(11));  // B3
                Click(Control(*popup, QStringLiteral("Save")));
            });
            // Red is in the low byte of these values, so 0x0000FF is red. The popup's pick
            // 0xFFFF00 is therefore cyan, which the frame shows as 0xFF00FFFF.
            page_.SetStepColour(step, 0x0000FF);
            ProfileRecord record;
            // A record filled before the click, to prove later that saving in the popup does not
            // write to it.
            Store(page_, record);
            Click(Frame(step, side));
            EXPECT_EQ(seenStep, step) << "side " << side;
            ExpectTileFill(step, 0xFF00FFFF);
            for (int other = 1; other <= 4; ++other) {
                if (other != step) {
                    // One bar is enough here: the question is only whether the pick went to a
                    // wrong tile.
                    EXPECT_NE(Frame(other, 0)->FillColor(), 0xFF00FFFFu);
                }
            }
            // The record keeps the old colour until the page is stored again.
            EXPECT_EQ(record.cpiLedColour[static_cast<std::size_t>(step - 1)], 0x0000FF);
            EXPECT_EQ(Stored().cpiLedColour[static_cast<std::size_t>(step - 1)], 0xFFFF00);
            // Back to red, because a tile left cyan would fail the check of the other tiles in the
            // next step's round.
            page_.SetStepColour(step, 0x0000FF);
        }
    }
}

TEST_F(SensorPageTest, ApplyAsksTheOwnerOnceAndEnterOrEscapeKeepThePage)
{
    QSignalSpy apply(&page_, &SensorPage::applyRequested);
    Click(Button(sensor_page::kApply.name));
    EXPECT_EQ(apply.count(), 1);

    Edit(1)->setFocus();
    // Dialogs usually close on Escape and press their default button on Return. A page inside a
    // window must do neither, or a key typed in an edit would hide it or apply the settings.
    QTest::keyClick(Edit(1), Qt::Key_Escape);
    QTest::keyClick(Edit(1), Qt::Key_Return);
    EXPECT_TRUE(page_.isVisible());
    EXPECT_EQ(apply.count(), 1);
}

TEST(SensorPageHostTest, PressesOnThePageNeverReachItsOwner)
{
    // The owner (the main window) moves itself when a press reaches its surface.
    struct Owner : QWidget {
        int presses = 0;
        void mousePressEvent(QMouseEvent*) override { ++presses; }
    } owner;
    owner.resize(1100, 700);
    SensorPage page(RenderedSkin(), &owner);
    page.move(3, 90);
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    // Between the tiles and the sensor options: no control there.
    QTest::mouseClick(&page, Qt::LeftButton, {}, QPoint(610, 500));
    QTest::mouseClick(&page, Qt::LeftButton, {}, QPoint(1050, 20));
    EXPECT_EQ(owner.presses, 0);
}

TEST_F(SensorPageTest, ApplyMakesAPendingCorrectionFirst)
{
    std::uint16_t storedAtApply = 0;
    // Plays the owner's part. The connection is direct, so the record is taken while the signal is
    // being emitted, at the point where an owner reads the page.
    QObject::connect(&page_, &SensorPage::applyRequested, [&] {
        ProfileRecord record;
        Store(page_, record);
        storedAtApply = record.cpiX[0];
    });
    // Typed and applied before the correction ran: stored as shown, not as its low 16 bits.
    Edit(1)->setText(QStringLiteral("70000"));
    Click(Button(sensor_page::kApply.name));
    // Without the correction the store would read 70000 as 4464 and snap it to 4450, a speed the
    // user never saw.
    EXPECT_EQ(storedAtApply, 16000);
    EXPECT_EQ(Edit(1)->text(), QStringLiteral("16000"));
}

// ---------------------------------------------------------------------------------------------
// The page as it is drawn, against the cut pictures of the states it should show.

TEST_F(SensorPageTest, ControlsShowTheCutPicturesOfTheirState)
{
    ProfileRecord record;
    // Step 2 is off and the others on, so both pictures of marks and labels appear in one shot.
    record.cpiStepOff = {kCpiStepOn, kCpiStepOff, kCpiStepOn, kCpiStepOn};
    record.smoothing = 1;
    Load(page_, record);
    const QImage shot = page_.grab().toImage();
    SkinImageSet& skin = RenderedSkin();

    struct Expect {
        layout::Rect rect;
        SheetId sheet;
    };
    const std::vector<Expect> expects{
        {sensor_page::kApply.rect, SheetId::MSensorOff},  // Apply's normal picture
        {sensor_page::kSmoothing.rect, SheetId::MSensorDown},
        {sensor_page::kSmoothingIndicator.rect, SheetId::MSensorDown},
        {Tile(1).enableMark.rect, SheetId::MSensorDown},
        {Tile(1).stepLabel.rect, SheetId::MSensorDown},
        {Tile(2).enableMark.rect, SheetId::MSensorNormal},
        {Tile(2).stepLabel.rect, SheetId::MSensorNormal},
        {Tile(3).up.rect, SheetId::MSensorNormal},
        {Tile(4).down.rect, SheetId::MSensorNormal},
    };
    // The states must look different, or the comparison proves nothing.
    for (const layout::Rect& r :
         {Tile(1).enableMark.rect, Tile(1).stepLabel.rect, sensor_page::kSmoothing.rect,
          sensor_page::kSmoothingIndicator.rect}) {
        // DifferingPixels ignores differences of up to 2 per colour channel, so the two sheets
        // have to differ by more than that somewhere in each rectangle.
        EXPECT_GT(DifferingPixels(skin.CutSkinImage(SheetId::MSensorNormal, r),
                                  skin.CutSkinImage(SheetId::MSensorDown, r)),
                  0);
    }
    for (const Expect& e : expects) {
        // One layout rectangle serves twice: it is the control's place on the page and the area to
        // cut from the sheet.
        const QImage want = skin.CutSkinImage(e.sheet, e.rect);
        const QImage got = shot.copy(ToQRect(e.rect));
        EXPECT_LE(DifferingPixels(got, want), 0)
            << e.rect.left << "," << e.rect.top << " sheet " << static_cast<int>(e.sheet);
    }

    // A frame bar: its step colour under the see-through parts of the normal sheet.
    const layout::Rect bar = Tile(2).frame[0].rect;
    // Built in the order it should appear: the step colour first, the sheet over it, so the colour
    // shows only where the sheet is transparent.
    QImage want(bar.Width(), bar.Height(), QImage::Format_ARGB32);
    want.fill(
        QColor::fromRgba(RgbFromColorRef(static_cast<std::uint32_t>(record.cpiLedColour[1]))));
    {
        // The inner block ends the painter before the picture is read.
        QPainter p(&want);
        p.drawImage(0, 0, skin.CutSkinImage(SheetId::MSensorNormal, bar));
    }
    EXPECT_LE(DifferingPixels(shot.copy(ToQRect(bar)), want), 0);
}

// ---------------------------------------------------------------------------------------------
// Load and store: the page gives back what the record said, in the form the mouse takes.

TEST_F(SensorPageTest, LoadThenStoreGivesTheRecordBack)
{
    // change turns a default record into the input, and stored turns a copy of that input into the
    // expected output, so a case names only the fields that differ.
    struct Case {
        const char* name;
        std::function<void(ProfileRecord&)> change;
        // What storing turns the record into; the other fields stay as they were.
        std::function<void(ProfileRecord&)> stored;
    };
    ProfileRecord factory;
    BlockToProfile(sim::FactoryBlock(), factory);

    const std::vector<Case> cases{
        {"defaults", [](ProfileRecord&) {}, [](ProfileRecord&) {}},
        {"emulator factory block", [&](ProfileRecord& r) { r = factory; }, [](ProfileRecord&) {}},
        {"everything changed",
         [](ProfileRecord& r) {
             r.cpiStepOff = {kCpiStepOff, kCpiStepOn, kCpiStepOn, kCpiStepOff};
             r.cpiX = {100, 12000, 16000, 50};
             r.cpiY = r.cpiX;
             r.cpiLedColour = {MakeColour(255, 0, 0), MakeColour(0, 255, 0), MakeColour(0, 0, 255),
                               MakeColour(255, 255, 255)};
             r.liftOffCode = kLiftOff3mm;
             r.smoothing = 1;
         },
         [](ProfileRecord&) {}},
        {"Y differs from X",
         [](ProfileRecord& r) {
             // Only X is shown and edited, so the loaded Y is lost: 1234 snaps to 1250, and Y
             // becomes a copy of X.
             r.cpiX = {1234, 800, 1600, 3200};
             r.cpiY = {999, 801, 50, 16000};
         },
         [](ProfileRecord& r) {
             r.cpiX = {1250, 800, 1600, 3200};
             r.cpiY = r.cpiX;
         }},
        {"out of range",
         [](ProfileRecord& r) {
             // 0 and 20 are raised to 50, and 16025 is brought down to 16000.
             r.cpiX = {0, 40000, 16025, 20};
             r.cpiY = r.cpiX;
         },
         [](ProfileRecord& r) {
             // 40000 shows as -25536 and is read back as 40000.
             r.cpiX = {50, 16000, 16000, 50};
             r.cpiY = r.cpiX;
         }},
        {"unknown lift-off and odd flags",
         [](ProfileRecord& r) {
             // None of these has a meaning on the page. The lift-off choice and the first mark
             // keep what a new page starts with, 2mm and on, and any non-zero smoothing is stored
             // as 1.
             r.liftOffCode = 9;
             r.smoothing = 5;
             r.cpiStepOff = {3, kCpiStepOn, kCpiStepOn, kCpiStepOn};
         },
         [](ProfileRecord& r) {
             r.liftOffCode = kLiftOff2mm;
             r.smoothing = 1;
             r.cpiStepOff[0] = kCpiStepOn;
         }},
    };
    for (const Case& c : cases) {
        // A new page for each case, because unknown values keep what the page showed before, and a
        // shared one would carry that over from the previous case.
        SensorPage page(RenderedSkin());
        ProfileRecord input;
        c.change(input);
        Load(page, input);
        ProfileRecord expected = input;
        c.stored(expected);
        // Starts as the input, not as defaults, so fields the page does not edit, such as the
        // button bindings, have to survive the store.
        ProfileRecord output = input;
        Store(page, output);
        EXPECT_EQ(output, expected) << c.name;
        // Storing twice changes nothing more.
        ProfileRecord again = output;
        Store(page, again);
        EXPECT_EQ(again, output) << c.name;
    }
    // The factory block is what a new mouse holds: the default steps, all in use.
    EXPECT_EQ(factory.cpiX, kDefaultCpi);
}

TEST_F(SensorPageTest, LoadShowsTheValuesAsSignedSixteenBit)
{
    ProfileRecord record;
    // Values from 32768 up lose 65536 when shown: 40000 becomes -25536 and 65535 becomes -1.
    record.cpiX = {400, 40000, 65535, 0};
    record.cpiY = {1, 2, 3, 4};  // never shown
    Load(page_, record);
    EXPECT_EQ(Edit(1)->text(), QStringLiteral("400"));
    EXPECT_EQ(Edit(2)->text(), QStringLiteral("-25536"));
    EXPECT_EQ(Edit(3)->text(), QStringLiteral("-1"));
    // Loading alone does not limit the number, so 0 stays visible although it is under the
    // minimum. A call to Stored before these checks would have replaced it with 50.
    EXPECT_EQ(Edit(4)->text(), QStringLiteral("0"));
}

}  // namespace
}  // namespace vx7
