// The custom hotkey popup fed with key events as X and Wayland deliver them (scan codes, keysyms,
// texts of several layouts), and the tables behind it.
#include "vx7/pages/hotkey_popup.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWindow>
#include <memory>
#include <optional>
#include <vector>

#include "vx7/layout/windows.h"
#include "vx7/pages/bind_button.h"
#include "vx7/pages/virtual_keys.h"
#include "vx7/profiles/actions.h"
#include "vx7/skin/skin_images.h"
#include "vx7/skin/skinned_button.h"
#include "vx7/skin/skinned_label.h"

namespace vx7 {
namespace {

// X keysyms of the keys the cases press.
constexpr std::uint32_t XK_a = 0x61, XK_b = 0x62, XK_A = 0x41, XK_Escape = 0xff1b,
                        XK_Return = 0xff0d, XK_Shift_L = 0xffe1, XK_F13 = 0xffca,
                        XK_KP_End = 0xff9c, XK_Tab = 0xff09, XK_unknown = 0x12345,
                        XK_Back = 0x1008ff26;

// Checks the mapping used when an event brings no scan code. A character typed with Shift leads to
// its US key: 0x21, the exclamation mark, gives 49, the key of digit 1, and plus and equals both
// give 187.
TEST(VirtualKeyFromKeysym, MapsKeysAsWindowsNamesThem)
{
    struct Case {
        std::uint32_t keysym;
        int vk;
    };
    // Runs are tested at their ends: F1 (0xffbe) is 112 and F24 (0xffd5) is 135, while 0xffd6, one
    // past it, gives 0. The keypad's End (0xff9c) becomes plain End, 35, because a keysym carries
    // the key's meaning and not its place; the scan code table below gives the keypad key itself.
    const Case cases[] = {
        {0x61, 65},        {0x41, 65},
        {0x7a, 90},        {0x30, 48},
        {0x39, 57},        {0x21, 49},
        {0x20, 32},        {0xffe1, 160},
        {0xffe2, 161},     {0xffe3, 162},
        {0xffe4, 163},     {0xffe9, 164},
        {0xffea, 165},     {0xfe03, 165},
        {0xffeb, 91},      {0xffec, 92},
        {0xffb0, 96},      {0xffb9, 105},
        {0xffab, 107},     {0x2b, 187},
        {0x3d, 187},       {0xffad, 109},
        {0x2d, 189},       {0xff8d, 13},
        {0xff0d, 13},      {0xff9c, 35},
        {0xff57, 35},      {0xffbe, 112},
        {0xffc9, 123},     {0xffca, 124},
        {0xffd5, 135},     {0x1008ff11, 174},
        {0x1008ff13, 175}, {0x1008ff27, 167},
        {0x1008ff29, 168}, {0x1008ff26, 166},
        {0xff1b, 27},      {0xffff, 46},
        {0xff63, 45},      {0xff67, 93},
        {0xff7f, 144},     {0xff14, 145},
        {0xffe5, 20},      {0x60, 192},
        {0x5b, 219},       {0x27, 222},
        {0x3b, 186},       {0x2c, 188},
        {0x2f, 191},       {0, 0},
        {0x12345, 0},      {0xffd6, 0},
        {0x1008ffff, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VirtualKeyFromKeysym(c.keysym), c.vk) << std::hex << c.keysym;
    }
}

// Example: keycode 38 is Linux input code 30, the key at the US A position, with usage 4 and
// virtual-key code 65. The layout in use plays no part.
TEST(UsageFromScanCode, EveryKeyPositionGivesItsUsageAndUsKeyCode)
{
    // X keycodes (Linux input code + 8), as X11 and Wayland both report them.
    struct Case {
        std::uint32_t scanCode;
        int usage;
        int vk;
    };
    const Case cases[] = {
        {10, 0x1E, 49},
        {19, 0x27, 48},
        {38, 0x04, 65},
        {24, 0x14, 81},
        {52, 0x1D, 90},
        {20, 0x2D, 189},
        {21, 0x2E, 187},
        {34, 0x2F, 219},
        {35, 0x30, 221},
        {51, 0x31, 220},
        {47, 0x33, 186},
        {48, 0x34, 222},
        {49, 0x35, 192},
        {59, 0x36, 188},
        {60, 0x37, 190},
        {61, 0x38, 191},
        {9, 0x29, 27},
        {23, 0x2B, 9},
        {36, 0x28, 13},
        {65, 0x2C, 32},
        {22, 0x2A, 8},
        {66, 0x39, 20},
        {67, 0x3A, 112},
        {95, 0x44, 122},
        {96, 0x45, 123},
        {191, 0x68, 124},
        {202, 0x73, 135},
        {107, 0x46, 44},
        {127, 0x48, 19},
        {118, 0x49, 45},
        {119, 0x4C, 46},
        {110, 0x4A, 36},
        {115, 0x4D, 35},
        {112, 0x4B, 33},
        {117, 0x4E, 34},
        {111, 0x52, 38},
        {116, 0x51, 40},
        {113, 0x50, 37},
        {114, 0x4F, 39},
        {77, 0x53, 144},
        {78, 0x47, 145},
        {87, 0x59, 97},
        {90, 0x62, 96},
        {63, 0x55, 106},
        {86, 0x57, 107},
        {82, 0x56, 109},
        {91, 0x63, 110},
        {106, 0x54, 111},
        {37, 0xE0, 162},
        {50, 0xE1, 160},
        {64, 0xE2, 164},
        {133, 0xE3, 91},
        {105, 0xE4, 163},
        {62, 0xE5, 161},
        {108, 0xE6, 165},
        {134, 0xE7, 92},
        {135, 0x65, 93},
        {122, 0x81, 174},
        {123, 0x80, 175},
        // The ISO key has no named code: its usage rides in an unnamed one.
        {94, 0x64, kUnnamedUsageVkBase + 0x64},
        // The keypad's Enter has its own usage but the Enter key's code, as on Windows.
        {104, 0x58, 13},
        // No keyboard key: out of range, the reserved codes, media and browser keys.
        {0, 0, 0},
        {7, 0, 0},
        {8, 0, 0},
        {172, 0, 0},
        {166, 0, 0},
        {264, 0, 0},
        {0xFFFFFFFF, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UsageFromScanCode(c.scanCode), c.usage) << c.scanCode;
        EXPECT_EQ(VirtualKeyFromScanCode(c.scanCode), c.vk) << c.scanCode;
    }
    // Every position the table knows comes back as its own usage through the stored code, so
    // the mouse is sent the very key that was pressed (the keypad's Enter aside).
    int positions = 0;
    // Goes beyond 255, the highest X keycode, so that an index past the table is tried as well.
    for (std::uint32_t scan = 0; scan < 300; ++scan) {
        const int usage = UsageFromScanCode(scan);
        // Skips positions without a key, and the keypad's Enter, whose code 13 leads back to the
        // main Enter's usage 0x28 and not to 0x58.
        if (usage == 0 || usage == 0x58) continue;
        ++positions;
        EXPECT_EQ(VkToUsage(VirtualKeyFromScanCode(scan)), usage) << scan;
    }
    // Without a lower bound a nearly empty table would pass the loop.
    EXPECT_GT(positions, 120);
}

// A key as the window system delivers it: its position (scan code), the keysym the layout gives
// it, Qt's key and the text it types.
struct Key {
    // The scan code stays the same when the user changes the layout; the keysym, Qt key and text
    // change with it. The cases use this to tell what the stored id follows from what the caption
    // follows.
    std::uint32_t scanCode;
    std::uint32_t keysym;
    int qtKey;
    const char* text;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

// The keysym travels as the event's native virtual key, which is where Qt puts it on X11 and
// Wayland.
QKeyEvent KeyEvent(QEvent::Type type, const Key& key)
{
    return QKeyEvent(type, key.qtKey, key.modifiers, key.scanCode, key.keysym, 0,
                     QString::fromUtf8(key.text));
}

// The keys the cases press.
const Key kA{38, XK_a, Qt::Key_A, "a"};
const Key kB{56, XK_b, Qt::Key_B, "b"};
const Key kTab{23, XK_Tab, Qt::Key_Tab, "\t"};
const Key kEscape{9, XK_Escape, Qt::Key_Escape, "\x1b"};
const Key kReturn{36, XK_Return, Qt::Key_Return, "\r"};
const Key kLeftShift{50, XK_Shift_L, Qt::Key_Shift, ""};
const Key kLeftCtrl{37, 0xffe3, Qt::Key_Control, ""};

// Keeps a popup next to a row button that plays the button page's row, and feeds keys to whatever
// has the focus, so that the focus rules are tested along with the capture.
class HotkeyPopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        target_ = std::make_unique<BindButton>();
        // A mouse binding no popup can produce; a row that still shows it was not written to.
        target_->SetBinding(QStringLiteral("Middle click"), 2103, -1);
        Open();
    }
    void TearDown() override
    {
        // The popup goes first, because its finished handler writes to the row.
        popup_.reset();
        target_.reset();
    }

    // May be called again within a test to start over with an empty popup. The row is not reset,
    // so a test that needs it fresh sets its binding before.
    void Open()
    {
        saved_.reset();
        popup_ = std::make_unique<HotkeyPopup>(skin_, nullptr);
        // The row takes a saved binding when the popup has ended, as the button page does.
        HotkeyPopup* popup = popup_.get();
        // Runs for Save and Cancel alike; an empty binding leaves the row as it was.
        QObject::connect(popup, &QDialog::finished, [this, popup] {
            saved_ = popup->SavedBinding();
            if (saved_) target_->SetBinding(saved_->caption, saved_->id, saved_->modifiers);
        });
        popup_->move(200, 150);
        popup_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(popup_.get()));
        popup_->activateWindow();
        // Only an active window has a focus widget. Without this wait Focus() could be null and
        // the keys would have no receiver.
        ASSERT_TRUE(QTest::qWaitForWindowActive(popup_.get()));
    }

    static QWidget* Focus() { return QApplication::focusWidget(); }

    // As the keyboard sends them, to whatever has the focus in the popup.
    static void Press(const Key& key)
    {
        QKeyEvent event = KeyEvent(QEvent::KeyPress, key);
        QApplication::sendEvent(Focus(), &event);
    }
    static void Release(const Key& key)
    {
        QKeyEvent event = KeyEvent(QEvent::KeyRelease, key);
        QApplication::sendEvent(Focus(), &event);
    }
    // The focus is asked for anew at the release, so the release goes to the widget that has the
    // focus after the press. The key field must keep the focus until then, or it would miss the
    // end of its own key.
    static void Tap(const Key& key)
    {
        Press(key);
        Release(key);
    }

    // The sheets are read once for all cases, as the program reads them once.
    static SkinImageSet& SharedSkin()
    {
        static SkinImageSet skin{QStringLiteral(VX7_BUILD_DIR "/opt/vx7/Resources")};
        return skin;
    }
    SkinImageSet& skin_ = SharedSkin();
    std::unique_ptr<BindButton> target_;
    std::unique_ptr<HotkeyPopup> popup_;
    // Empty until a popup ends with a binding to take, and cleared again by Open().
    std::optional<HotkeyBinding> saved_;
};

// Ticks boxes, taps a key, saves, and compares what reaches the row. The id comes from the key's
// position, the caption from what the layout makes of it.
TEST_F(HotkeyPopTest, SaveBuildsTheBindingFromBoxesAndThePhysicalKey)
{
    struct Case {
        const char* what;
        bool shift, ctrl, alt, win;
        std::vector<Key> keys;
        QString caption;
        int id;
        int modifiers;
    };
    // The id is 1002 plus the virtual-key code, or 1502 if there is no key; the modifiers add up
    // Ctrl 1, Shift 2, Alt 4 and Win 8. Worked example: the French A has scan code 24, the US Q
    // position with code 81, so the id is 1083 while the caption says A. With all four boxes and
    // F13 (124) the id is 1126 and the modifiers are 15.
    const Case cases[] = {
        {"Ctrl and A", false, true, false, false, {kA}, "CTRL+A", 1067, 1},
        {"Shift and Ctrl alone", true, true, false, false, {}, "Shift+CTRL", 1502, 3},
        {"left Shift alone is a key",
         false,
         false,
         false,
         false,
         {kLeftShift},
         "Left SHIFT",
         1162,
         0},
        {"a held Shift is ticked",
         false,
         false,
         false,
         false,
         {{38, XK_A, Qt::Key_A, "A", Qt::ShiftModifier}},
         "Shift+A",
         1067,
         2},
        {"Escape is captured", false, false, false, false, {kEscape}, "ESC", 1029, 0},
        {"Enter is captured", false, false, true, false, {kReturn}, "Alt+ENTER", 1015, 4},
        {"Tab is captured", false, false, false, false, {kTab}, "TAB", 1011, 0},
        {"all four and F13",
         true,
         true,
         true,
         true,
         {{191, XK_F13, Qt::Key_F13, ""}},
         "Shift+CTRL+Alt+Win+F13",
         1126,
         15},
        {"keypad 1 with Num Lock off is still the keypad key",
         false,
         false,
         false,
         false,
         {{87, XK_KP_End, Qt::Key_End, ""}},
         "NUM 1",
         1099,
         0},
        {"keypad Enter is Enter",
         false,
         false,
         false,
         false,
         {{104, 0xff8d, Qt::Key_Enter, "\r"}},
         "ENTER",
         1015,
         0},
        // French: the 1/& key types "&" (the US "7"'s symbol) and is the 1 key.
        {"French 1/& key",
         false,
         false,
         false,
         false,
         {{10, 0x26, Qt::Key_Ampersand, "&"}},
         "&",
         1051,
         0},
        {"French é key",
         false,
         false,
         false,
         false,
         {{11, 0xe9, Qt::Key_Eacute, "é"}},
         "É",
         1052,
         0},
        {"French A on the US Q key",
         false,
         true,
         false,
         false,
         {{24, XK_a, Qt::Key_A, "a"}},
         "CTRL+A",
         1083,
         1},
        {"German ü key",
         false,
         false,
         false,
         false,
         {{34, 0xfc, Qt::Key_Udiaeresis, "ü"}},
         "Ü",
         1221,
         0},
        {"German ß stays ß",
         false,
         false,
         false,
         false,
         {{20, 0xdf, Qt::Key_ssharp, "ß"}},
         "ß",
         1191,
         0},
        {"German dead circumflex",
         false,
         false,
         false,
         false,
         {{49, 0xfe52, Qt::Key_Dead_Circumflex, ""}},
         "^",
         1194,
         0},
        {"Russian ф key", false, false, false, false, {{38, 0x6c6, 0x424, "ф"}}, "Ф", 1067, 0},
        // Ctrl held makes a control character of the text; the key still names the letter.
        {"Russian ф with Ctrl held",
         false,
         false,
         false,
         false,
         {{38, 0x6c6, 0x424, "\x06", Qt::ControlModifier}},
         "CTRL+Ф",
         1067,
         1},
        {"the ISO key", false, false, false, false, {{94, 0x3c, Qt::Key_Less, "<"}}, "<", 1614, 0},
        {"a media key is no key",
         false,
         false,
         false,
         true,
         {{172, 0x1008ff14, Qt::Key_MediaPlay, ""}},
         "Win",
         1502,
         8},
        // Without a scan code the keysym decides, as X names it.
        {"no scan code: the keysym",
         false,
         false,
         false,
         false,
         {{0, XK_b, Qt::Key_B, "b"}},
         "B",
         1068,
         0},
        {"no scan code: a browser key is no key",
         false,
         true,
         false,
         false,
         {{0, XK_Back, Qt::Key_Back, ""}},
         "CTRL",
         1502,
         1},
        {"no scan code: an unknown keysym is no key",
         false,
         false,
         false,
         true,
         {{0, XK_unknown, Qt::Key_unknown, ""}},
         "Win",
         1502,
         8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Put back for each case, or a save that did nothing could pass on the result of the case
        // before.
        target_->SetBinding(QStringLiteral("Middle click"), 2103, -1);
        Open();
        // A new popup must have its key field ready without a click. If it had not, the taps below
        // would go to another control.
        ASSERT_EQ(Focus(), popup_->KeyField());
        popup_->ShiftBox()->SetChecked(c.shift);
        popup_->CtrlBox()->SetChecked(c.ctrl);
        popup_->AltBox()->SetChecked(c.alt);
        popup_->WinBox()->SetChecked(c.win);
        // A modifier held during the key is taken from the event itself: the Shift case ticks no
        // box and still ends with modifiers 2.
        for (const Key& key : c.keys) Tap(key);
        EXPECT_TRUE(popup_->isVisible());  // no key in the field ends the popup
        QTest::mouseClick(popup_->SaveButton(), Qt::LeftButton);
        EXPECT_FALSE(popup_->isVisible());
        EXPECT_EQ(target_->Caption(), c.caption);
        EXPECT_EQ(target_->CurrentId(), c.id);
        EXPECT_EQ(target_->Modifiers(), c.modifiers);
        // The popup's own answer and the row must agree, so neither can be right by accident of
        // the other.
        EXPECT_EQ(saved_, (HotkeyBinding{c.caption, c.id, c.modifiers}));
    }
}

TEST_F(HotkeyPopTest, NothingChosenOrCancelLeavesTheRow)
{
    // Save without modifier and key.
    QTest::mouseClick(popup_->SaveButton(), Qt::LeftButton);
    EXPECT_FALSE(popup_->isVisible());
    // Save ends with 1 even when there was nothing to save, so the result is no sign of a binding;
    // the optional is.
    EXPECT_EQ(popup_->result(), 1);
    EXPECT_FALSE(saved_.has_value());
    EXPECT_EQ(target_->Caption(), QStringLiteral("Middle click"));
    EXPECT_EQ(target_->CurrentId(), 2103);

    Open();
    // Box and key are both set, so Cancel has a complete binding to throw away.
    popup_->CtrlBox()->SetChecked(true);
    Tap(kA);
    QTest::mouseClick(popup_->CancelButton(), Qt::LeftButton);
    EXPECT_FALSE(popup_->isVisible());
    EXPECT_FALSE(saved_.has_value());
    EXPECT_EQ(target_->Caption(), QStringLiteral("Middle click"));
    EXPECT_EQ(target_->CurrentId(), 2103);
}

TEST_F(HotkeyPopTest, TheFirstKeyIsTakenThenTheFocusMovesOnAndKeysWorkAsInADialog)
{
    // No grab: the keyboard stays the window system's.
    EXPECT_EQ(QWidget::keyboardGrabber(), nullptr);
    EXPECT_FALSE(popup_->KeyField()->accessibleDescription().isEmpty());
    // The description has to mention Escape because the field takes that key for itself, which a
    // user relying on a screen reader could not otherwise tell.
    EXPECT_TRUE(popup_->KeyField()->accessibleDescription().contains(QStringLiteral("Escape")));

    // Tab in the field is the key; the focus moves on only once it is let go.
    Press(kTab);
    EXPECT_EQ(popup_->KeyText(), QStringLiteral("TAB"));
    EXPECT_EQ(Focus(), popup_->KeyField());
    Press(kA);  // a second key before the release is not taken
    EXPECT_EQ(popup_->KeyText(), QStringLiteral("TAB"));
    // Letting go of a key that was not taken does not move the focus; the field waits for the
    // release of the Tab it captured.
    Release(kA);
    EXPECT_EQ(Focus(), popup_->KeyField());
    Release(kTab);
    EXPECT_EQ(Focus(), popup_->SaveButton());

    // Out of the field keys are the dialog's: Tab moves, B is no capture.
    Tap(kB);
    EXPECT_EQ(popup_->KeyText(), QStringLiteral("TAB"));
    QTest::keyClick(Focus(), Qt::Key_Tab);
    EXPECT_EQ(Focus(), popup_->CancelButton());
    // Two steps back from Cancel: over Save to the Win box.
    QTest::keyClick(Focus(), Qt::Key_Backtab, Qt::ShiftModifier);
    QTest::keyClick(Focus(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(Focus(), popup_->WinBox());

    // Back in the field it captures again, a held modifier first waiting for the key.
    popup_->KeyField()->setFocus(Qt::BacktabFocusReason);
    // A modifier's press by itself replaces nothing, since a key may still follow. In the table
    // above, Left Shift pressed and released alone does become the key.
    Press(kLeftCtrl);
    EXPECT_EQ(popup_->KeyText(), QStringLiteral("TAB"));
    // With Ctrl held the text is the control character 2, so the B in the caption has to come from
    // the key. The Ctrl box is ticked by the event's modifiers; nobody clicks it.
    Tap({56, XK_b, Qt::Key_B, "\x02", Qt::ControlModifier});
    Release(kLeftCtrl);
    EXPECT_EQ(popup_->KeyText(), QStringLiteral("B"));
    EXPECT_TRUE(popup_->CtrlBox()->IsChecked());
    EXPECT_EQ(Focus(), popup_->SaveButton());

    // Enter on Save saves.
    QTest::keyClick(Focus(), Qt::Key_Return);
    EXPECT_FALSE(popup_->isVisible());
    // 1068 is 1002 + 66, the code of B.
    EXPECT_EQ(saved_, (HotkeyBinding{QStringLiteral("CTRL+B"), 1068, 1}));
}

// Escape means two things: a key while the field has the focus, and cancel once the focus has
// moved on. Enter on a button presses that button, and on a box it saves.
TEST_F(HotkeyPopTest, EscapeOutOfTheFieldCancels)
{
    Tap(kEscape);  // the key
    EXPECT_EQ(popup_->KeyText(), QStringLiteral("ESC"));
    EXPECT_TRUE(popup_->isVisible());
    QTest::keyClick(Focus(), Qt::Key_Escape);  // from Save: the dialog's cancel
    EXPECT_FALSE(popup_->isVisible());
    EXPECT_FALSE(saved_.has_value());
    EXPECT_EQ(target_->CurrentId(), 2103);

    // Enter from Cancel cancels, from a box it saves.
    Open();
    Tap(kA);
    QTest::keyClick(Focus(), Qt::Key_Tab);
    // Return would save from most other places, so the case is void unless the focus really is on
    // Cancel.
    ASSERT_EQ(Focus(), popup_->CancelButton());
    QTest::keyClick(Focus(), Qt::Key_Return);
    EXPECT_FALSE(popup_->isVisible());
    EXPECT_FALSE(saved_.has_value());
    Open();
    Tap(kA);
    popup_->ShiftBox()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(Focus(), Qt::Key_Return);
    // The Shift box had the focus but was not ticked, so the modifiers stay 0.
    EXPECT_EQ(saved_, (HotkeyBinding{QStringLiteral("A"), 1067, 0}));
}

TEST_F(HotkeyPopTest, IsExactlyItsPictureAlsoWithAParent)
{
    // The button page opens it as its child window; the picture must not be stretched.
    const QSize picture = skin_.Sheet(layout::SheetId::KeyNormal).size();
    ASSERT_EQ(picture,
              QSize(layout::hotkey_popup::kSize.width, layout::hotkey_popup::kSize.height));
    QWidget page;
    page.resize(600, 400);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    // Declared after the page so that it is destroyed before it. The other way round the page
    // would delete a child that lives on the stack.
    HotkeyPopup popup(skin_, &page);
    EXPECT_EQ(popup.size(), picture);
    popup.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&popup));
    EXPECT_EQ(popup.size(), picture);
    // Asks the platform window as well, because it could have been given another size than the
    // widget reports.
    EXPECT_EQ(popup.windowHandle()->size(), picture);
}

TEST_F(HotkeyPopTest, CheckBoxesToggleByClickAndTheBodyDrags)
{
    QTest::mouseMove(popup_.get(), popup_->CtrlBox()->geometry().center());
    // The click goes to the popup at the box's place, so the box must be reachable there. The
    // second click has to clear the tick again.
    QTest::mouseClick(popup_.get(), Qt::LeftButton, {}, popup_->CtrlBox()->geometry().center());
    EXPECT_TRUE(popup_->CtrlBox()->IsChecked());
    QTest::mouseClick(popup_.get(), Qt::LeftButton, {}, popup_->CtrlBox()->geometry().center());
    EXPECT_FALSE(popup_->CtrlBox()->IsChecked());

    // The window must follow the pointer by the distance moved: from (10, 10) to (50, 30) is (40,
    // 20).
    const QPoint before = popup_->pos();
    QTest::mousePress(popup_.get(), Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(popup_.get(), QPoint(50, 30));
    // Again at (10, 10), since the window has moved under the pointer and the pointer is back over
    // the spot where it was pressed.
    QTest::mouseRelease(popup_.get(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(popup_->pos(), before + QPoint(40, 20));
}

TEST_F(HotkeyPopTest, ControlsStandWhereTheLayoutSaysWithTheirPictures)
{
    const QImage normal = skin_.Sheet(layout::SheetId::KeyNormal);
    const QImage down = skin_.Sheet(layout::SheetId::KeyDown);
    EXPECT_EQ(popup_->size(),
              QSize(layout::hotkey_popup::kSize.width, layout::hotkey_popup::kSize.height));
    for (const layout::Control& spec : layout::hotkey_popup::kControls) {
        const QString name =
            QString::fromUtf8(spec.name.data(), static_cast<int>(spec.name.size()));
        SCOPED_TRACE(name.toStdString());
        // Found by object name, and the accessible name must be the same, so that tests and screen
        // readers know the control by one name.
        auto* control = popup_->findChild<QWidget*>(name);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->accessibleName(), name);
        EXPECT_EQ(control->geometry(),
                  QRect(spec.rect.left, spec.rect.top, spec.rect.Width(), spec.rect.Height()));
    }
    // Set before the screenshot, so that one picture shows a checked and an unchecked box.
    popup_->ShiftBox()->SetChecked(true);
    // Brought to the format the cut pictures get below; QImage compares unequal across formats
    // with and without alpha.
    const QImage shot = popup_->grab().toImage().convertToFormat(QImage::Format_RGB32);
    auto cut = [](const QImage& sheet, const layout::Control& c) {
        return sheet.copy(c.rect.left, c.rect.top, c.rect.Width(), c.rect.Height())
            .convertToFormat(QImage::Format_RGB32);
    };
    auto shown = [&](const layout::Control& c) {
        return shot.copy(c.rect.left, c.rect.top, c.rect.Width(), c.rect.Height());
    };
    namespace hotkey_popup = layout::hotkey_popup;
    EXPECT_EQ(shown(hotkey_popup::kShift), cut(down, hotkey_popup::kShift));  // checked
    // Shows that the checked and unchecked pictures differ, without which the line above would
    // also pass for a box that is drawn unchecked.
    EXPECT_NE(cut(down, hotkey_popup::kShift), cut(normal, hotkey_popup::kShift));
    EXPECT_EQ(shown(hotkey_popup::kCtrl), cut(normal, hotkey_popup::kCtrl));
    EXPECT_EQ(shown(hotkey_popup::kSave), cut(normal, hotkey_popup::kSave));
    EXPECT_EQ(shown(hotkey_popup::kKeyField), cut(normal, hotkey_popup::kKeyField));  // no text yet
}

}  // namespace
}  // namespace vx7
