// The button assignment page on its own: its layout, the bindings it shows and stores, the
// hotkey popup it runs, its notices, tooltips and pictures; and a record read from the emulator.
#include "vx7/pages/button_page.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QTest>
#include <QTimer>
#include <memory>
#include <vector>

#include "sim_process.h"
#include "vx7/base/clock.h"
#include "vx7/device/sim_transport.h"
#include "vx7/layout/windows.h"
#include "vx7/pages/bind_button.h"
#include "vx7/pages/bind_menu.h"
#include "vx7/pages/hotkey_popup.h"
#include "vx7/profiles/mouse_flows.h"
#include "vx7/profiles/mouse_settings.h"
#include "vx7/profiles/settings_block.h"
#include "vx7/skin/skin_common.h"
#include "vx7/skin/skin_images.h"
#include "vx7/skin/skinned_button.h"
#include "vx7/skin/skinned_label.h"

namespace vx7 {
namespace {

namespace button_page = layout::button_page;

// Built from width and height, because QRect's own right() and bottom() lie one pixel inside left
// + width and top + height and would be easy to get wrong here.
QRect ToQRect(const layout::Rect& r)
{
    return QRect(r.left, r.top, r.Width(), r.Height());
}

// The length is passed along with the pointer, so the name needs no terminating zero.
QString Name(const layout::Control& c)
{
    return QString::fromUtf8(c.name.data(), static_cast<int>(c.name.size()));
}

// The record's bindings shown on the page, and the page's bindings taken back into a record, as
// the main window does both.
void Load(ButtonPage& page, const ProfileRecord& record)
{
    page.SetSettings(SettingsFromRecord(record));
}
void Store(const ButtonPage& page, ProfileRecord& record)
{
    // Starts from the record's own settings and replaces just the buttons, so whatever else the
    // record holds goes back as it came.
    MouseSettings settings = SettingsFromRecord(record);
    settings.buttons = page.Settings().buttons;
    WriteSettingsToRecord(settings, record);
}

// Row() counts from 1 while a record's buttons count from 0: row 3 shows buttons[2]. The page has
// five rows, one less than the record's bindings, whose buttons[5] is not shown.
QStringList Captions(const ButtonPage& page)
{
    QStringList out;
    for (int r = 1; r <= 5; ++r) out << page.Row(r)->Caption();
    return out;
}

// Gives each case a fresh page on a fake clock, counts the signals the page sends to its owner,
// and plays the user. The helpers act on the page through mouse and key events, so a case checks
// the page's wiring along with its state.
class ButtonPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Time passes for the page where a test advances this clock, so nothing here depends on
        // how fast the machine runs.
        clock_.Advance(std::chrono::milliseconds(100000));
        page_ = std::make_unique<ButtonPage>(skin_, nullptr, &clock_);
        page_->move(50, 50);
        // The counters hang on this one page object. A case that puts a new page into page_ gets
        // no counts from it unless it connects again.
        for (int row = 1; row <= ButtonPage::kRowCount; ++row) {
            QObject::connect(page_->Row(row), &BindButton::menuClosed, [this] { ++closings_; });
        }
        QObject::connect(page_.get(), &ButtonPage::applyRequested, [this] { ++applies_; });
    }
    // Ends the page while the clock it points to and the counters its connections capture still
    // exist.
    void TearDown() override { page_.reset(); }

    // A failed ASSERT leaves this helper alone; the calling test goes on after it.
    void Show()
    {
        page_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page_.get()));
    }

    // The mouse is aimed at the page, at the row's centre, and not at the row widget, so a row
    // that is covered or misplaced is noticed. The clock first moves on by a second, which keeps
    // successive clicks apart in the page's time.
    void ClickRow(int row)
    {
        const QPoint p = page_->Row(row)->geometry().center();
        clock_.Advance(std::chrono::milliseconds(1000));
        QTest::mouseMove(page_.get(), p);
        QTest::mouseClick(page_.get(), Qt::LeftButton, {}, p);
    }

    // Opens a row's menu and picks the entry with that id.
    void Pick(int row, int id)
    {
        ClickRow(row);
        // The menu must be open here. Rows 1 and 2 open none, so a Pick on them fails at the check
        // below instead of pressing into a hidden menu.
        BindMenu* menu = page_->Row(row)->Menu();
        ASSERT_TRUE(menu->isVisible());
        // The entry is used without a null check: the id must be one the row's menu offers. Its
        // rectangle is in the menu's coordinates, hence the events go to the menu and not to the
        // page.
        const QPoint p = menu->FindEntry(id)->rect.center();
        QTest::mousePress(menu, Qt::LeftButton, {}, p);
        // For id 1000 this release returns after the hotkey popup has ended, since the popup's
        // event loop runs inside it. Whatever is to drive the popup must therefore be set up
        // before Pick is called.
        QTest::mouseRelease(menu, Qt::LeftButton, {}, p);
    }

    // While the popup of the next "Keyboard key" pick runs: check the boxes, press the keys,
    // then press Save or Cancel.
    void OnNextPopup(int modifiers, std::vector<std::uint32_t> keysyms, bool save)
    {
        QObject::connect(
            page_.get(), &ButtonPage::hotkeyPopupOpened, page_.get(),
            [=](HotkeyPopup* popup) {
                // The steps wait on a timer so that they run within the popup's event loop, not
                // inside the signal that announces it. With the popup as context, the timer is
                // dropped if the popup is gone first. The values are captured by copy because this
                // runs long after OnNextPopup has returned.
                QTimer::singleShot(20, popup, [=] {
                    popup->CtrlBox()->SetChecked(modifiers & 1);
                    popup->ShiftBox()->SetChecked(modifiers & 2);
                    for (std::uint32_t keysym : keysyms) {
                        // Scan code, Qt key and text are left empty, so the keysym alone tells the
                        // popup which key it is: 0x61 gives A.
                        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, 0, keysym, 0);
                        // Keys reach the popup's focused key field, as the window system
                        // delivers them.
                        QApplication::sendEvent(popup->KeyField(), &press);
                    }
                    // One of the two has to be clicked, as the pick that opened the popup is still
                    // waiting for it to end.
                    QTest::mouseClick(save ? static_cast<QWidget*>(popup->SaveButton())
                                           : static_cast<QWidget*>(popup->CancelButton()),
                                      Qt::LeftButton);
                });
            },
            Qt::SingleShotConnection);
    }

    // The sheets are read once for all cases, as the program reads them once.
    static SkinImageSet& SharedSkin()
    {
        static SkinImageSet skin{QStringLiteral(VX7_BUILD_DIR "/opt/vx7/Resources")};
        return skin;
    }
    // A reference, because a new fixture is made for each case while the sheets stay in the
    // function's static.
    SkinImageSet& skin_ = SharedSkin();
    FakeClock clock_;
    std::unique_ptr<ButtonPage> page_;
    int closings_ = 0;
    int applies_ = 0;
};

TEST_F(ButtonPageTest, EveryControlOfTheLayoutStandsAtItsRectangle)
{
    Show();
    EXPECT_EQ(page_->size(), QSize(button_page::kSize.width, button_page::kSize.height));
    for (const layout::Control& control : button_page::kControls) {
        SCOPED_TRACE(control.name);
        QWidget* found = nullptr;
        // The search goes through all descendants and takes what is visible under the control's
        // accessible name, which is why the page is shown first. geometry() is relative to the
        // parent widget, so a control inside a container standing away from the page's corner
        // would fail the comparison.
        for (QWidget* child : page_->findChildren<QWidget*>()) {
            if (child->accessibleName() == Name(control) && child->isVisible()) found = child;
        }
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->geometry(), ToQRect(control.rect));
    }
    // No record has been loaded, so these are the bindings the page starts with by itself.
    EXPECT_EQ(Captions(*page_), (QStringList{"Left click", "Right click", "Middle click",
                                             "IE Forward", "IE Backward"}));
    // Each combo button tells a screen reader its binding.
    QAccessibleInterface* row3 = QAccessible::queryAccessibleInterface(page_->Row(3));
    ASSERT_NE(row3, nullptr);
    EXPECT_EQ(row3->text(QAccessible::Name), QStringLiteral("Button 3"));
    EXPECT_EQ(row3->text(QAccessible::Value), QStringLiteral("Middle click"));
}

TEST_F(ButtonPageTest, RowsOneAndTwoAreFixedTheOthersOfferNineEntries)
{
    Show();
    // A fixed row still has a menu, with a single entry, but a click must not open it.
    for (int row : {1, 2}) {
        SCOPED_TRACE(row);
        EXPECT_FALSE(page_->Row(row)->MenuEnabled());
        EXPECT_EQ(page_->Row(row)->Menu()->Entries().size(), 1);
        ClickRow(row);
        EXPECT_FALSE(page_->Row(row)->Menu()->isVisible());
    }
    // The order counts, since it is the order on screen: IE Forward (2105) stands before IE
    // Backward (2104), and the hotkey and disable entries come last.
    const std::vector<std::pair<int, QString>> nine{
        {2101, "Left click"},  {2102, "Right click"},  {2103, "Middle click"},
        {2105, "IE Forward"},  {2104, "IE Backward"},  {2106, "Scroll Up"},
        {2107, "Scroll Down"}, {1000, "Keyboard key"}, {0, "Disable button"}};
    for (int row : {3, 4, 5}) {
        SCOPED_TRACE(row);
        const auto& entries = page_->Row(row)->Menu()->Entries();
        // Stops here on another count, because the loop below indexes both lists by the same
        // position.
        ASSERT_EQ(entries.size(), 9);
        for (std::size_t i = 0; i < nine.size(); ++i) {
            EXPECT_EQ(entries[static_cast<int>(i)].id, nine[i].first);
            EXPECT_EQ(entries[static_cast<int>(i)].caption, nine[i].second);
        }
        EXPECT_FALSE(page_->Row(row)->OpenUpwards());
    }
}

TEST_F(ButtonPageTest, PicksAreStoredAndMenuClosingAndApplyReachTheOwner)
{
    Show();
    // Three kinds of result: 2106 becomes kind 1 with code 1, 0 becomes kind 255, and 2101 becomes
    // kind 0 with code 1. The first number of a binding is the button's index, one less than the
    // row.
    Pick(3, 2106);
    Pick(4, 0);
    Pick(5, 2101);
    EXPECT_EQ(Captions(*page_), (QStringList{"Left click", "Right click", "Scroll Up",
                                             "Disable button", "Left click"}));
    // One closing for each pick, neither missed nor doubled.
    EXPECT_EQ(closings_, 3);
    // The picks reach the page's settings.
    const MouseSettings settings = page_->Settings();
    EXPECT_EQ(settings.buttons[2], (ButtonBinding{2, 1, 1, 0}));
    EXPECT_EQ(settings.buttons[3].kind, 255);
    EXPECT_EQ(settings.buttons[4], (ButtonBinding{4, 0, 1, 0}));

    ProfileRecord record;
    record.buttons[3].key = 9;  // kept by a non-keyboard binding
    Store(*page_, record);
    EXPECT_EQ(record.buttons[2], (ButtonBinding{2, 1, 1, 0}));
    // The disabled row writes kind and code as 255 but leaves the key field alone, so the 9 set
    // above survives.
    EXPECT_EQ(record.buttons[3], (ButtonBinding{3, 255, 255, 9}));
    EXPECT_EQ(record.buttons[4], (ButtonBinding{4, 0, 1, 0}));
    EXPECT_EQ(record.buttons[5], DefaultBindings()[5]);  // the CPI button is not the page's

    QTest::mouseMove(page_.get(), ToQRect(button_page::kApply.rect).center());
    // Aimed at the layout's rectangle and not at the button object, so the position of Apply is
    // tested with its signal.
    QTest::mouseClick(page_.get(), Qt::LeftButton, {}, ToQRect(button_page::kApply.rect).center());
    EXPECT_EQ(applies_, 1);
}

TEST_F(ButtonPageTest, KeyboardKeyRunsThePopupAndKeepsItsOutcome)
{
    Show();
    // Saved: Ctrl and A.
    OnNextPopup(1, {0x61}, true);
    Pick(3, 1000);
    EXPECT_EQ(page_->Row(3)->Caption(), QStringLiteral("CTRL+A"));
    // The id of a key is 1002 plus its virtual-key code: A is 65, giving 1067. The modifiers are
    // held apart from it and do not change the id.
    EXPECT_EQ(page_->Row(3)->CurrentId(), 1067);
    EXPECT_FALSE(page_->Row(3)->Menu()->isVisible());
    EXPECT_TRUE(page_->Row(3)->AdoptPick());

    // Cancelled: the row keeps what it had.
    OnNextPopup(2, {0x62}, false);
    // The Shift tick and the B of this popup must leave no trace, neither in the caption nor in
    // the id.
    Pick(3, 1000);
    EXPECT_EQ(page_->Row(3)->Caption(), QStringLiteral("CTRL+A"));
    EXPECT_EQ(page_->Row(3)->CurrentId(), 1067);

    // Shift and Ctrl without a key.
    OnNextPopup(3, {}, true);
    Pick(4, 1000);
    // The caption names Shift before Ctrl whatever the order of ticking, and the popup writes CTRL
    // in capitals.
    EXPECT_EQ(page_->Row(4)->Caption(), QStringLiteral("Shift+CTRL"));

    // F13 is stored as the F13 key's usage, not as its virtual-key code (Copy).
    OnNextPopup(0, {0xffca}, true);
    Pick(5, 1000);
    EXPECT_EQ(page_->Row(5)->Caption(), QStringLiteral("F13"));

    ProfileRecord record;
    Store(*page_, record);
    // Kind 2 is a keyboard binding, followed by the modifier bits and the key's usage: Ctrl is 1
    // and A is usage 4. Modifiers without a key store 0 as the key.
    EXPECT_EQ(record.buttons[2], (ButtonBinding{2, 2, 1, 4}));
    EXPECT_EQ(record.buttons[3], (ButtonBinding{3, 2, 3, 0}));
    EXPECT_EQ(record.buttons[4], (ButtonBinding{4, 2, 0, 0x68}));

    // Read back: the core's caption, with "Ctrl" as the profile names it.
    Load(*page_, record);
    EXPECT_EQ(page_->Row(3)->Caption(), QStringLiteral("Ctrl+A"));
    EXPECT_EQ(page_->Row(4)->Caption(), QStringLiteral("Shift+Ctrl"));
    Store(*page_, record);
    // The same modifiers now store 0xF4 where the fresh pick stored 0: the key field of a binding
    // without a key depends on whether the row was filled by the popup or from a record.
    EXPECT_EQ(record.buttons[3], (ButtonBinding{3, 2, 3, 0xF4}));
}

// Sends a second pick of the same entry to the menu while the popup of the first is still running,
// and expects one popup in all.
TEST_F(ButtonPageTest, MenuUnderTheRunningPopupTakesNoSecondPick)
{
    Show();
    int opened = 0;
    QObject::connect(page_.get(), &ButtonPage::hotkeyPopupOpened, page_.get(),
                     [&](HotkeyPopup* popup) {
                         ++opened;
                         QTimer::singleShot(20, popup, [this, popup] {
                             BindMenu* menu = page_->Row(5)->Menu();
                             // Closed before the pick was reported: the popup has the pointer.
                             EXPECT_FALSE(menu->isVisible());
                             // The entry keeps its rectangle while the menu is hidden, and events
                             // sent straight to a widget arrive even then. If the menu acted on
                             // them, a second popup would open and the counter would reach 2.
                             const QPoint p = menu->FindEntry(1000)->rect.center();
                             QTest::mousePress(menu, Qt::LeftButton, {}, p);
                             QTest::mouseRelease(menu, Qt::LeftButton, {}, p);
                             // Without this the outer Pick would not return.
                             QTest::mouseClick(popup->CancelButton(), Qt::LeftButton);
                         });
                     });
    Pick(5, 1000);
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(page_->Row(5)->Menu()->isVisible());
    EXPECT_EQ(page_->Row(5)->Caption(), QStringLiteral("IE Backward"));
}

TEST_F(ButtonPageTest, EnterAndEscapeLeaveThePageOpen)
{
    Show();
    page_->Row(3)->setFocus();
    // Qt tells the main Enter key (Key_Return) from the keypad's (Key_Enter), so both are tried.
    // In a plain dialog Escape would close the window.
    for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
        QTest::keyClick(page_.get(), key);
        EXPECT_TRUE(page_->isVisible()) << key;
    }
}

// Each case loads one binding into a new page, checks the caption, then stores into another record
// and compares. The third column of the table is what the record gives, the last what it must hold
// afterwards; where the two differ, the page has normalised the binding.
TEST_F(ButtonPageTest, LoadShowsAndStoreWritesBack)
{
    struct Case {
        const char* what;
        int button;
        ButtonBinding given;
        QString caption;
        ButtonBinding stored;
    };
    // Worked example: {3, 2, 12, 62} is button 3, kind 2, modifiers 12 = Alt 4 + Win 8, usage 62 =
    // F5, shown as Alt+Win+F5. A key that has no name to show leaves just its modifiers in the
    // caption but is stored unchanged, as with usage 87 or 124.
    const Case cases[] = {
        {"scroll up", 2, {2, 1, 1, 0}, "Scroll Up", {2, 1, 1, 0}},
        {"scroll down", 3, {3, 1, 255, 0}, "Scroll Down", {3, 1, 255, 0}},
        {"disabled", 4, {4, 255, 255, 0}, "Disable button", {4, 255, 255, 0}},
        {"disabled, other code", 4, {4, 255, 37, 0}, "Disable button", {4, 255, 255, 0}},
        {"Ctrl+A", 2, {2, 2, 1, 4}, "Ctrl+A", {2, 2, 1, 4}},
        {"modifiers alone", 3, {3, 2, 3, 0}, "Shift+Ctrl", {3, 2, 3, 0xF4}},
        {"Enter", 4, {4, 2, 0, 40}, "ENTER", {4, 2, 0, 40}},
        {"a key named +", 2, {2, 2, 1, 87}, "Ctrl", {2, 2, 1, 87}},
        {"Alt+Win+F5", 3, {3, 2, 12, 62}, "Alt+Win+F5", {3, 2, 12, 62}},
        {"F13", 4, {4, 2, 0, 0x68}, "F13", {4, 2, 0, 0x68}},
        {"F24", 4, {4, 2, 2, 0x73}, "Shift+F24", {4, 2, 2, 0x73}},
        {"usage 124 is Copy, not F13, and stays", 4, {4, 2, 1, 124}, "Ctrl", {4, 2, 1, 124}},
        {"a modifier key is not named twice", 2, {2, 2, 1, 224}, "Left CONTROL", {2, 2, 1, 224}},
        {"CPI function: the row keeps its binding",
         2,
         {2, 9, 241, 0},
         "Middle click",
         {2, 0, 4, 0}},
        {"left button stays left click", 0, {0, 0, 2, 0}, "Left click", {0, 0, 1, 0}},
        {"right button stays right click", 1, {1, 1, 1, 0}, "Right click", {1, 0, 2, 0}},
        {"a key on the left button is not shown", 0, {0, 2, 1, 4}, "Left click", {0, 0, 1, 4}},
        {"odd mouse code reads as left click", 3, {3, 0, 3, 0}, "Left click", {3, 0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new page for each case, because a row keeps its binding when the record's cannot be
        // shown. On a reused page the CPI case would show what an earlier case left there, not
        // Middle click.
        page_ = std::make_unique<ButtonPage>(skin_, nullptr, &clock_);
        ProfileRecord record;
        record.buttons[static_cast<std::size_t>(c.button)] = c.given;
        Load(*page_, record);
        EXPECT_EQ(page_->Row(c.button + 1)->Caption(), c.caption);
        ProfileRecord out;
        // Bindings other than keyboard ones leave the record's key field as it is, so the given
        // key is put there first. That is where the 4 in {0, 0, 1, 4} comes from, although the
        // left button itself is stored as a plain left click.
        out.buttons[static_cast<std::size_t>(c.button)].key = c.given.key;
        Store(*page_, out);
        EXPECT_EQ(out.buttons[static_cast<std::size_t>(c.button)], c.stored);
        // A second round trip changes nothing more.
        Load(*page_, out);
        ProfileRecord again = out;
        Store(*page_, again);
        // Compares all buttons, not just the one of the case, so a change spilling over to a
        // neighbour is caught too.
        EXPECT_EQ(again.buttons, out.buttons);
    }
}

TEST_F(ButtonPageTest, TooltipsDescribeTheBinding)
{
    struct Case {
        int id;
        const char* text;
    };
    // The ids include both ends of the hotkey group, 1000 and 1999, and id 1, which has no text of
    // its own and gets the one for standard mouse functions.
    const Case cases[] = {
        {0, "Disable button"},
        {1000, "Bind button to a custom hotkey"},
        {1999, "Bind button to a custom hotkey"},
        {2002, "Bind CPI up button"},
        {2003, "Bind CPI down button"},
        {2007, "Bind to CPI settings"},
        {2101, "Bind left button"},
        {2102, "Bind right button"},
        {2103, "Bind wheel button"},
        {2104, "Bind IE backward button"},
        {2105, "Bind IE forward button"},
        {2106, "Bind to standard mouse functions"},
        {2201, "Bind to multimedia functionality"},
        {2301, "Bind to profile"},
        {2500, "Bind button to basic skype setting"},
        {2701, "Bind button to a Windows hotkey"},
        {3050, "Bind button to a key"},
        {4002, "Record a macro"},
        {5002, "Bind button to any file, folder or url adress"},
        {6002, "Bind button to a textblock message"},
        {1, "Bind to standard mouse functions"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ButtonPage::BindingTooltip(c.id), QString::fromLatin1(c.text)) << c.id;
    }
    Show();
    EXPECT_EQ(page_->Row(3)->toolTip(), QStringLiteral("Bind wheel button"));
    EXPECT_EQ(page_->ApplyButton()->toolTip(),
              QStringLiteral("Apply settings and store it onboard mouse memory"));
    Pick(3, 2107);
    // The text is read after a tooltip request, as that is the moment at which it has to match the
    // new binding; before the pick the row still described the wheel button.
    QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), page_->Row(3)->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(page_->Row(3), &help);
    EXPECT_EQ(page_->Row(3)->toolTip(), QStringLiteral("Bind to standard mouse functions"));
}

TEST_F(ButtonPageTest, ControlsShowTheCutPicturesOfTheirState)
{
    Show();
    // Both sheets and the screenshots are brought to one pixel format, because QImage compares
    // unequal when the formats differ in alpha.
    const QImage normal =
        skin_.Sheet(layout::SheetId::ButtonsNormal).convertToFormat(QImage::Format_RGB32);
    const QImage over =
        skin_.Sheet(layout::SheetId::ButtonsOver).convertToFormat(QImage::Format_RGB32);
    // Grabs anew at each call, so every comparison sees the state at that moment, hover included.
    auto shot = [&] { return page_->grab().toImage().convertToFormat(QImage::Format_RGB32); };
    const QRect apply = ToQRect(button_page::kApply.rect);
    // Apply has no caption: its pixels are the cut picture's.
    EXPECT_EQ(shot().copy(apply), normal.copy(apply));
    QTest::mouseMove(page_.get(), apply.center());
    EXPECT_EQ(shot().copy(apply), over.copy(apply));
    // If the two sheets were alike here, the hover check above would prove nothing.
    EXPECT_NE(normal.copy(apply), over.copy(apply));
    // Takes the pointer off Apply and leaves it on no row, so the rows below are seen in their
    // normal state.
    QTest::mouseMove(page_.get(), QPoint(5, 5));

    // The rows: right of their captions the picture shows unchanged; the background around
    // them is the page's sheet.
    for (const layout::Control& row : button_page::kRows) {
        SCOPED_TRACE(row.name);
        const QRect r = ToQRect(row.rect);
        // Leaves out the first 150 pixels, where the caption is drawn over the picture.
        const QRect clear(r.left() + 150, r.top(), r.width() - 150, r.height());
        EXPECT_EQ(shot().copy(clear), normal.copy(clear));
    }
    const QRect gap(0, 0, 600, 120);
    EXPECT_EQ(shot().copy(gap), normal.copy(gap));

    // Hovered row 3: its hover picture, with the caption in (253,196,21).
    const QRect row3 = ToQRect(button_page::kRow3.rect);
    QTest::mouseMove(page_.get(), row3.center());
    const QImage hovered = shot().copy(row3);
    // In the row's own coordinates, unlike the rectangles above, so the row is cut from the sheet
    // first and this part from the row.
    const QRect clear3(150, 0, row3.width() - 150, row3.height());
    EXPECT_EQ(hovered.copy(clear3), over.copy(row3).copy(clear3));
    // One caption pixel near the hover colour is enough. Each channel may be off by up to 9, since
    // smoothed letters mix their colour with the background at the edges.
    bool yellow = false;
    for (int y = 0; y < hovered.height() && !yellow; ++y) {
        for (int x = 0; x < 150 && !yellow; ++x) {
            const QRgb p = hovered.pixel(x, y);
            yellow = std::abs(qRed(p) - 253) < 10 && std::abs(qGreen(p) - 196) < 10 &&
                     std::abs(qBlue(p) - 21) < 10;
        }
    }
    EXPECT_TRUE(yellow);
}

// The record as the emulator's factory settings give it, and a keyboard binding written to the
// emulated mouse and read back.
TEST_F(ButtonPageTest, RecordsReadFromTheEmulatedMouse)
{
    // Declared before the transport and the channel that talk to it, so it is destroyed after
    // them.
    test::SimProcess sim;
    ASSERT_TRUE(sim.Running());
    SimTransport transport{sim.Socket()};
    HidChannel channel{transport, SystemClock()};
    ASSERT_EQ(channel.OpenHidDevice(0x22D4, 0x1803), 1);

    ProfileRecord factory;
    factory.buttons[2] = ButtonBinding{2, 1, 255, 0};  // overwritten by the read
    ASSERT_TRUE(ReadMouseIntoRecord(channel, factory).Ok());
    Load(*page_, factory);
    EXPECT_EQ(Captions(*page_), (QStringList{"Left click", "Right click", "Middle click",
                                             "IE Forward", "IE Backward"}));
    // Showing the factory bindings and storing them again must change none of them, including the
    // one the page does not show.
    ProfileRecord stored = factory;
    Store(*page_, stored);
    EXPECT_EQ(stored.buttons, factory.buttons);

    // Row 4 becomes Enter, row 5 Shift+Ctrl alone; through the mouse and back.
    page_->Row(4)->SetBinding(QStringLiteral("ENTER"), 1002 + 13, 0);
    page_->Row(5)->SetBinding(QStringLiteral("Shift+CTRL"), 1502, 3);
    Store(*page_, stored);
    ASSERT_TRUE(WriteBlockToMouse(channel, ProfileToBlock(stored), stored.onboardProfile).Ok());
    ProfileRecord readBack;
    ASSERT_TRUE(ReadMouseIntoRecord(channel, readBack).Ok());
    // A second page that has seen none of the changes, so its captions can come from nowhere but
    // the record read back.
    auto other = std::make_unique<ButtonPage>(skin_, nullptr, &clock_);
    Load(*other, readBack);
    EXPECT_EQ(Captions(*other),
              (QStringList{"Left click", "Right click", "Middle click", "ENTER", "Shift+Ctrl"}));
    ProfileRecord again = readBack;
    Store(*other, again);
    EXPECT_EQ(again.buttons[3], (ButtonBinding{3, 2, 0, 40}));
    EXPECT_EQ(again.buttons[4], (ButtonBinding{4, 2, 3, 0xF4}));
    channel.CloseHidDevice();
}

}  // namespace
}  // namespace vx7
