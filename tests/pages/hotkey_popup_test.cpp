// The custom hotkey popup fed with key events as X delivers them (real keysyms), and the
// keysym table behind it.
#include "vx7/pages/hotkey_popup.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <memory>
#include <optional>
#include <vector>

#include "vx7/layout/windows.h"
#include "vx7/pages/bind_button.h"
#include "vx7/pages/virtual_keys.h"
#include "vx7/skin/skin_images.h"
#include "vx7/skin/skinned_button.h"

namespace vx7 {
namespace {

// X keysyms of the keys the cases press.
constexpr std::uint32_t XK_a = 0x61, XK_b = 0x62, XK_A = 0x41, XK_Escape = 0xff1b,
                        XK_Return = 0xff0d, XK_Shift_L = 0xffe1, XK_F13 = 0xffca, XK_KP_1 = 0xffb1,
                        XK_KP_End = 0xff9c, XK_Tab = 0xff09, XK_unknown = 0x12345,
                        XK_Back = 0x1008ff26;

TEST(VirtualKeyFromKeysym, MapsKeysAsWindowsNamesThem)
{
    struct Case {
        std::uint32_t keysym;
        int vk;
    };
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

QKeyEvent KeyEvent(QEvent::Type type, std::uint32_t keysym)
{
    return QKeyEvent(type, 0, Qt::NoModifier, 0, keysym, 0);
}

class HotkeyPopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        target_ = std::make_unique<BindButton>();
        target_->SetBinding(QStringLiteral("Middle click"), 2103, -1);
        Open();
    }
    void TearDown() override
    {
        popup_.reset();
        target_.reset();
    }

    void Open(HotkeyPopup::Hooks hooks = {})
    {
        popup_ = std::make_unique<HotkeyPopup>(skin_, nullptr, std::move(hooks));
        // The row takes a saved binding when the popup has ended, as the button page does.
        HotkeyPopup* popup = popup_.get();
        QObject::connect(popup, &QDialog::finished, [this, popup] {
            saved_ = popup->SavedBinding();
            if (saved_) target_->SetBinding(saved_->caption, saved_->id, saved_->modifiers);
        });
        popup_->move(200, 150);
        popup_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(popup_.get()));
        QTest::qWait(1);  // the keyboard is taken once the popup is on screen
    }

    // Press and release, as the keyboard sends them, to whatever has the focus in the popup.
    void Tap(std::uint32_t keysym)
    {
        QWidget* to = QApplication::focusWidget() ? QApplication::focusWidget() : popup_.get();
        QKeyEvent press = KeyEvent(QEvent::KeyPress, keysym);
        QApplication::sendEvent(to, &press);
        QKeyEvent release = KeyEvent(QEvent::KeyRelease, keysym);
        QApplication::sendEvent(to, &release);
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
    std::optional<HotkeyBinding> saved_;
};

TEST_F(HotkeyPopTest, SaveBuildsTheBindingFromBoxesAndTheLastKey)
{
    struct Case {
        const char* what;
        bool shift, ctrl, alt, win;
        std::vector<std::uint32_t> keys;
        QString caption;
        int id;
        int modifiers;
    };
    const Case cases[] = {
        {"Ctrl and A", false, true, false, false, {XK_a}, "CTRL+A", 1067, 1},
        {"Shift and Ctrl alone", true, true, false, false, {}, "Shift+CTRL", 1502, 3},
        {"left Shift is a key", false, false, false, false, {XK_Shift_L}, "Left SHIFT", 1162, 0},
        {"A then B", false, false, false, false, {XK_a, XK_b}, "B", 1068, 0},
        {"shifted letter", false, false, false, false, {XK_A}, "A", 1067, 0},
        {"Escape is captured", false, false, false, false, {XK_Escape}, "ESC", 1029, 0},
        {"Enter is captured", false, false, true, false, {XK_Return}, "Alt+ENTER", 1015, 4},
        {"all four and F13", true, true, true, true, {XK_F13}, "Shift+CTRL+Alt+Win+F13", 1126, 15},
        {"keypad stays apart", false, false, false, false, {XK_KP_1}, "NUM 1", 1099, 0},
        {"keypad without Num Lock", false, false, false, false, {XK_KP_End}, "END", 1037, 0},
        {"unknown key is no key", false, false, false, true, {XK_unknown}, "Win", 1502, 8},
        // A browser key has a name but no keyboard usage: the mouse cannot send it as a key.
        {"browser key is no key", false, true, false, false, {XK_Back}, "CTRL", 1502, 1},
        {"a known key then an unknown one",
         false,
         true,
         false,
         false,
         {XK_a, XK_unknown},
         "CTRL",
         1502,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        target_->SetBinding(QStringLiteral("Middle click"), 2103, -1);
        Open();
        ASSERT_TRUE(popup_->HoldsKeyboard());
        popup_->ShiftBox()->SetChecked(c.shift);
        popup_->CtrlBox()->SetChecked(c.ctrl);
        popup_->AltBox()->SetChecked(c.alt);
        popup_->WinBox()->SetChecked(c.win);
        for (std::uint32_t key : c.keys) Tap(key);
        EXPECT_TRUE(popup_->isVisible());  // no key ends the popup, Escape and Enter included
        QTest::mouseClick(popup_->SaveButton(), Qt::LeftButton);
        EXPECT_FALSE(popup_->isVisible());
        EXPECT_EQ(target_->Caption(), c.caption);
        EXPECT_EQ(target_->CurrentId(), c.id);
        EXPECT_EQ(target_->Modifiers(), c.modifiers);
        EXPECT_EQ(saved_, (HotkeyBinding{c.caption, c.id, c.modifiers}));
        EXPECT_FALSE(popup_->HoldsKeyboard());
        EXPECT_EQ(QWidget::keyboardGrabber(), nullptr);
    }
}

TEST_F(HotkeyPopTest, NothingChosenOrCancelLeavesTheRow)
{
    // Save without modifier and key.
    QTest::mouseClick(popup_->SaveButton(), Qt::LeftButton);
    EXPECT_FALSE(popup_->isVisible());
    EXPECT_EQ(popup_->result(), 1);
    EXPECT_FALSE(saved_.has_value());
    EXPECT_EQ(target_->Caption(), QStringLiteral("Middle click"));
    EXPECT_EQ(target_->CurrentId(), 2103);

    Open();
    popup_->CtrlBox()->SetChecked(true);
    Tap(XK_a);
    QTest::mouseClick(popup_->CancelButton(), Qt::LeftButton);
    EXPECT_FALSE(popup_->isVisible());
    EXPECT_FALSE(saved_.has_value());
    EXPECT_EQ(target_->Caption(), QStringLiteral("Middle click"));
    EXPECT_EQ(target_->CurrentId(), 2103);
}

TEST_F(HotkeyPopTest, EveryKeyReachesTheCaptureWhereverTheFocusIs)
{
    popup_->SaveButton()->setFocus();
    // Tab would move the focus and Enter would press a focused button in a plain dialog.
    Tap(XK_Tab);
    EXPECT_EQ(popup_->KeyText(), QStringLiteral("TAB"));
    QKeyEvent press = KeyEvent(QEvent::KeyPress, XK_Return);
    QApplication::sendEvent(popup_->SaveButton(), &press);
    EXPECT_EQ(popup_->KeyText(), QStringLiteral("ENTER"));
    EXPECT_TRUE(popup_->isVisible());
    // The release alone captures too: the last event decides.
    QKeyEvent release = KeyEvent(QEvent::KeyRelease, XK_Shift_L);
    QApplication::sendEvent(popup_.get(), &release);
    EXPECT_EQ(popup_->KeyText(), QStringLiteral("Left SHIFT"));
    EXPECT_EQ(popup_->Key(), 160);
    EXPECT_TRUE(popup_->Captured());
    EXPECT_EQ(QWidget::keyboardGrabber(), popup_.get());
}

TEST_F(HotkeyPopTest, WithoutTheKeyboardItSaysSoOnceAndOffersModifiersAlone)
{
    std::vector<QString> messages;
    int grabs = 0;
    HotkeyPopup::Hooks hooks;
    hooks.grabKeyboard = [&](QWidget&) {
        ++grabs;
        return false;
    };
    hooks.showMessage = [&](QWidget*, const QString& text) { messages.push_back(text); };
    Open(hooks);
    popup_->update();
    QTest::qWait(5);
    EXPECT_EQ(grabs, 1);
    EXPECT_EQ(messages, std::vector<QString>{QStringLiteral("set hook failed.")});
    EXPECT_FALSE(popup_->HoldsKeyboard());

    Tap(XK_a);
    EXPECT_EQ(popup_->KeyText(), QString());
    popup_->CtrlBox()->SetChecked(true);
    QTest::mouseClick(popup_->SaveButton(), Qt::LeftButton);
    EXPECT_EQ(target_->Caption(), QStringLiteral("CTRL"));
    EXPECT_EQ(target_->CurrentId(), 1502);
    EXPECT_EQ(target_->Modifiers(), 1);
}

TEST_F(HotkeyPopTest, CheckBoxesToggleByClickAndTheBodyDrags)
{
    QTest::mouseMove(popup_.get(), popup_->CtrlBox()->geometry().center());
    QTest::mouseClick(popup_.get(), Qt::LeftButton, {}, popup_->CtrlBox()->geometry().center());
    EXPECT_TRUE(popup_->CtrlBox()->IsChecked());
    QTest::mouseClick(popup_.get(), Qt::LeftButton, {}, popup_->CtrlBox()->geometry().center());
    EXPECT_FALSE(popup_->CtrlBox()->IsChecked());

    const QPoint before = popup_->pos();
    QTest::mousePress(popup_.get(), Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(popup_.get(), QPoint(50, 30));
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
        auto* control = popup_->findChild<QWidget*>(name);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->accessibleName(), name);
        EXPECT_EQ(control->geometry(),
                  QRect(spec.rect.left, spec.rect.top, spec.rect.Width(), spec.rect.Height()));
    }
    popup_->ShiftBox()->SetChecked(true);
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
    EXPECT_NE(cut(down, hotkey_popup::kShift), cut(normal, hotkey_popup::kShift));
    EXPECT_EQ(shown(hotkey_popup::kCtrl), cut(normal, hotkey_popup::kCtrl));
    EXPECT_EQ(shown(hotkey_popup::kSave), cut(normal, hotkey_popup::kSave));
    EXPECT_EQ(shown(hotkey_popup::kKeyField), cut(normal, hotkey_popup::kKeyField));  // no text yet
}

}  // namespace
}  // namespace vx7
