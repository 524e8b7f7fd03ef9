// The sensor page, its colour popup and the bind combo used with the keyboard alone: keys go
// where the window system sends them, to the focused control, on the offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <functional>
#include <vector>

#include "sensor_test_support.h"
#include "vx7/layout/palette.h"
#include "vx7/layout/windows.h"
#include "vx7/pages/bind_button.h"
#include "vx7/pages/bind_menu.h"
#include "vx7/pages/colour_popup.h"
#include "vx7/profiles/settings_words.h"
#include "vx7/skin/focus_ring.h"
#include "vx7/skin/skinned_button.h"
#include "vx7/skin/skinned_edit.h"
#include "vx7/skin/skinned_label.h"

namespace vx7 {
namespace {

namespace sensor_page = layout::sensor_page;
namespace colour_popup = layout::colour_popup;
using namespace sensor_test;

// Where the toolkit sends a key: an open popup's focused control (or the popup itself),
// otherwise whatever has the focus.
QWidget* KeyReceiver()
{
    if (QWidget* popup = QApplication::activePopupWidget()) {
        return popup->focusWidget() ? popup->focusWidget() : popup;
    }
    return QApplication::focusWidget();
}

// A key as the window system delivers it.
void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* focus = KeyReceiver();
    ASSERT_NE(focus, nullptr) << "nothing has the focus";
    QTest::keyClick(focus, static_cast<Qt::Key>(key), modifiers);
}

QString FocusName()
{
    const QWidget* focus = KeyReceiver();
    return focus ? focus->accessibleName() : QStringLiteral("(none)");
}

bool RingAt(const QImage& shot, QPoint p)
{
    return shot.pixel(p) == focus_ring::kColour;
}

class KeyboardPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        focus_ring::SetVisible(false);
        page_.show();
        page_.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page_));
        ASSERT_TRUE(QTest::qWaitFor([&] { return page_.isActiveWindow(); }, 1000));
    }

    // Runs `inPopup` on the colour popup once the page has opened it with `open`.
    int WithPopup(const std::function<void()>& open,
                  const std::function<void(ColourPopup&)>& inPopup)
    {
        int seenStep = 0;
        QTimer::singleShot(0, [&] {
            // A popup window: the application's active popup, not a modal dialog.
            auto* popup = qobject_cast<ColourPopup*>(QApplication::activePopupWidget());
            if (!popup) {
                ADD_FAILURE() << "no colour popup";
                return;
            }
            seenStep = popup->Step();
            if (!QTest::qWaitFor([&] { return popup->isActiveWindow(); }, 1000)) {
                ADD_FAILURE() << "the popup is not active";
            }
            inPopup(*popup);
            if (popup->isVisible()) {
                ADD_FAILURE() << "the popup stayed open";
                popup->reject();
            }
        });
        open();
        return seenStep;
    }

    // A control as the page draws it, its ground included.
    QImage Shot(const QWidget* control) { return page_.grab(control->geometry()).toImage(); }

    SensorPage page_{RenderedSkin()};
};

TEST_F(KeyboardPageTest, TabVisitsEveryControlTileByTileThenLiftOffSmoothingApply)
{
    page_.CpiEdit(1)->setFocus(Qt::OtherFocusReason);
    page_.ColourFrame(1)->setFocus(Qt::TabFocusReason);
    std::vector<QString> expected;
    for (const sensor_page::CpiTile& tile : sensor_page::kTiles) {
        for (const layout::Control* c :
             {&tile.frame[0], &tile.edit, &tile.up, &tile.down, &tile.enableMark}) {
            expected.push_back(Name(c->name));
        }
    }
    for (const layout::Control* c :
         {&sensor_page::kLiftOff, &sensor_page::kSmoothing, &sensor_page::kApply}) {
        expected.push_back(Name(c->name));
    }
    std::vector<QString> seen{FocusName()};
    for (std::size_t i = 1; i < expected.size(); ++i) {
        Key(Qt::Key_Tab);
        seen.push_back(FocusName());
    }
    EXPECT_EQ(seen, expected);
    // Shift+Tab walks back.
    Key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(FocusName(), Name(sensor_page::kSmoothing.name));
}

TEST_F(KeyboardPageTest, CpiFieldsStepByFiftyAndFiveHundredWithinTheRange)
{
    struct Case {
        int start;
        int key;
        int want;
    };
    const std::vector<Case> cases{
        {1250, Qt::Key_Up, 1300},         {1250, Qt::Key_Down, 1200},
        {1250, Qt::Key_PageUp, 1750},     {1250, Qt::Key_PageDown, 750},
        {kCpiMax, Qt::Key_Up, kCpiMax},   {kCpiMax - 200, Qt::Key_PageUp, kCpiMax},
        {kCpiMin, Qt::Key_Down, kCpiMin}, {kCpiMin + 250, Qt::Key_PageDown, kCpiMin},
    };
    for (const Case& c : cases) {
        SkinnedEdit* edit = page_.CpiEdit(3);
        edit->setFocus(Qt::TabFocusReason);
        edit->setText(QString::number(c.start));
        Key(c.key);
        EXPECT_EQ(edit->text(), QString::number(c.want)) << c.start << " key " << c.key;
    }
    // A step reaches the stored settings as typed text does.
    page_.CpiEdit(1)->setText(QStringLiteral("800"));
    page_.CpiEdit(1)->setFocus(Qt::TabFocusReason);
    Key(Qt::Key_Up);
    Key(Qt::Key_PageUp);
    EXPECT_EQ(page_.Settings().steps[0].cpi, 1350);
}

TEST_F(KeyboardPageTest, RingShowsOnlyWhenTheKeyboardMovedTheFocus)
{
    SkinnedEdit* edit = page_.CpiEdit(1);
    SkinnedButton* apply = page_.ApplyButton();
    const QImage plainEdit = Shot(edit);
    const QImage plainApply = Shot(apply);

    // Focus given by the window (activation) or by a click: no ring (the field shows its
    // caret, as ever).
    edit->setFocus(Qt::ActiveWindowFocusReason);
    EXPECT_FALSE(RingAt(Shot(edit), QPoint(edit->width() / 2, 1)));
    EXPECT_FALSE(RingAt(Shot(edit), QPoint(edit->width() - 2, edit->height() / 2)));
    edit->setFocus(Qt::MouseFocusReason);
    EXPECT_FALSE(RingAt(Shot(edit), QPoint(edit->width() / 2, 1)));
    page_.ColourFrame(1)->setFocus(Qt::TabFocusReason);
    Key(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), edit);
    EXPECT_TRUE(RingAt(Shot(edit), QPoint(edit->width() / 2, 1)));
    EXPECT_TRUE(RingAt(Shot(edit), QPoint(edit->width() - 2, edit->height() / 2)));
    EXPECT_NE(Shot(edit), plainEdit);

    // Tab: a ring of the accent colour one pixel inside the control.
    apply->setFocus(Qt::TabFocusReason);
    const QImage ringed = Shot(apply);
    EXPECT_TRUE(RingAt(ringed, QPoint(ringed.width() / 2, 1)));
    EXPECT_TRUE(RingAt(ringed, QPoint(1, ringed.height() / 2)));
    EXPECT_TRUE(RingAt(ringed, QPoint(ringed.width() - 2, ringed.height() - 2)));
    Key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(FocusName(), Name(sensor_page::kSmoothing.name));
    EXPECT_EQ(Shot(apply), plainApply);  // gone with the focus

    // A click anywhere on a control hides the ring again.
    Key(Qt::Key_Tab);
    EXPECT_NE(Shot(apply), plainApply);
    QTest::mouseClick(edit, Qt::LeftButton, {}, edit->rect().center());
    EXPECT_EQ(Shot(apply), plainApply);
    EXPECT_FALSE(RingAt(Shot(edit), QPoint(edit->width() / 2, 1)));

    // The colour frame's ring goes round the whole frame, drawn on its four bars.
    page_.ColourFrame(2)->setFocus(Qt::TabFocusReason);
    const layout::Rect bounds = sensor_page::kTiles[1].Bounds();
    const QImage pageShot = page_.grab().toImage();
    EXPECT_TRUE(RingAt(pageShot, QPoint(bounds.left + 1, bounds.top + 40)));
    EXPECT_TRUE(RingAt(pageShot, QPoint(bounds.left + 100, bounds.top + 1)));
    EXPECT_TRUE(RingAt(pageShot, QPoint(bounds.left + bounds.Width() - 2, bounds.top + 80)));
    EXPECT_TRUE(RingAt(pageShot, QPoint(bounds.left + 100, bounds.top + bounds.Height() - 2)));
}

TEST_F(KeyboardPageTest, ColourFramesOpenWithSpaceOrEnterAndSwatchesPickWithTheKeyboard)
{
    struct Case {
        int step;
        int openKey;
        int pickKey;
    };
    const std::vector<Case> cases{{1, Qt::Key_Space, Qt::Key_Space},
                                  {2, Qt::Key_Return, Qt::Key_Return},
                                  {4, Qt::Key_Enter, Qt::Key_Space}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        page_.SetStepColour(c.step, 0x0000FF);
        page_.ColourFrame(c.step)->setFocus(Qt::TabFocusReason);
        const int seen =
            WithPopup([&] { Key(c.openKey); },
                      [&](ColourPopup& popup) {
                          // The first swatch has the keys at first; Tab goes on to the
                          // second, which is picked, then on to Save, which saves it.
                          EXPECT_EQ(KeyReceiver(),
                                    popup.ColourButton(colour_popup::kSwatches[0].paletteIndex));
                          Key(Qt::Key_Tab);
                          EXPECT_EQ(KeyReceiver(),
                                    popup.ColourButton(colour_popup::kSwatches[1].paletteIndex));
                          Key(c.pickKey);
                          for (std::size_t i = 2; i < colour_popup::kSwatches.size(); ++i) {
                              Key(Qt::Key_Tab);
                          }
                          Key(Qt::Key_Tab);
                          EXPECT_EQ(FocusName(), QStringLiteral("Save"));
                          Key(Qt::Key_Return);
                      });
        EXPECT_EQ(seen, c.step);
        EXPECT_EQ(page_.StepColour(c.step),
                  layout::palette::ColourRef(colour_popup::kSwatches[1].paletteIndex));
        // The keyboard is back on the frame once the page is active again (offscreen, nothing
        // activates it on its own).
        page_.activateWindow();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return QApplication::focusWidget() == page_.ColourFrame(c.step); }, 2000));
    }
}

TEST_F(KeyboardPageTest, EnterPicksATabbedSwatchAndAnswersThePopupForTheMouseUser)
{
    page_.SetStepColour(3, 0x0000FF);
    page_.ColourFrame(3)->setFocus(Qt::TabFocusReason);
    // From the keyboard: the first swatch, ringed, takes Enter and Space; Escape cancels.
    WithPopup([&] { Key(Qt::Key_Space); },
              [&](ColourPopup& popup) {
                  SkinnedButton* first =
                      popup.ColourButton(colour_popup::kSwatches[0].paletteIndex);
                  ASSERT_EQ(KeyReceiver(), first);
                  Key(Qt::Key_Return);
                  EXPECT_TRUE(first->IsSelected());
                  EXPECT_TRUE(popup.isVisible());
                  Key(Qt::Key_Space);
                  EXPECT_FALSE(first->IsSelected());
                  Key(Qt::Key_Escape);
                  EXPECT_EQ(popup.result(), 2);
              });
    EXPECT_EQ(page_.StepColour(3), 0x0000FFu);
    page_.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page_.isActiveWindow(); }, 2000));
    // Opened with a click, no ring: Enter answers the popup as OK and saves nothing.
    WithPopup(
        [&] {
            QWidget* frame = page_.ColourFrame(3);
            QTest::mouseClick(frame, Qt::LeftButton, {}, frame->rect().center());
        },
        [&](ColourPopup& popup) {
            EXPECT_FALSE(focus_ring::Visible());
            Key(Qt::Key_Return);
            EXPECT_EQ(popup.result(), 1);
        });
    EXPECT_EQ(page_.StepColour(3), 0x0000FFu);
}

TEST_F(KeyboardPageTest, LiftOffOpensWithEveryOpenKeyAndItsMenuRunsOnKeys)
{
    BindButton* liftOff = page_.LiftOff();
    BindMenu* menu = liftOff->Menu();
    ASSERT_NE(menu, nullptr);
    liftOff->setFocus(Qt::TabFocusReason);
    struct Open {
        int key;
        Qt::KeyboardModifiers modifiers;
    };
    for (const Open& open :
         {Open{Qt::Key_Space, Qt::NoModifier}, Open{Qt::Key_Return, Qt::NoModifier},
          Open{Qt::Key_Enter, Qt::KeypadModifier}, Open{Qt::Key_F4, Qt::NoModifier},
          Open{Qt::Key_Down, Qt::AltModifier}}) {
        SCOPED_TRACE(open.key);
        Key(open.key, open.modifiers);
        ASSERT_TRUE(menu->isVisible());
        // Opened on the current choice, 2mm.
        EXPECT_EQ(menu->HoverIndex(), 0);
        Key(Qt::Key_Escape);
        EXPECT_FALSE(menu->isVisible());
        EXPECT_EQ(liftOff->CurrentId(), kLiftOff2mm);
    }
    // A plain Down does not open it; arrows, Home and End move the mark round the ends.
    Key(Qt::Key_Down);
    EXPECT_FALSE(menu->isVisible());
    // (A plain arrow is the button's: it may move the focus on.)
    liftOff->setFocus(Qt::TabFocusReason);
    Key(Qt::Key_F4);
    const std::vector<std::pair<int, int>> moves{
        {Qt::Key_Down, 1}, {Qt::Key_Down, 0}, {Qt::Key_Up, 1}, {Qt::Key_Home, 0}, {Qt::Key_End, 1}};
    for (const auto& [key, mark] : moves) {
        Key(key);
        EXPECT_EQ(menu->HoverIndex(), mark) << key;
    }
    Key(Qt::Key_Return);
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(liftOff->CurrentId(), kLiftOff3mm);
    EXPECT_EQ(page_.Settings().liftOffCode, kLiftOff3mm);
    // Reopened on 3mm; F4 closes without a pick.
    Key(Qt::Key_Space);
    EXPECT_EQ(menu->HoverIndex(), 1);
    Key(Qt::Key_Up);
    Key(Qt::Key_F4);
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(liftOff->CurrentId(), kLiftOff3mm);
    // Tab closes the menu and moves on.
    Key(Qt::Key_Space);
    Key(Qt::Key_Tab);
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(FocusName(), Name(sensor_page::kSmoothing.name));
}

TEST_F(KeyboardPageTest, ApplyAndTogglesAnswerSpace)
{
    int applies = 0;
    QObject::connect(&page_, &SensorPage::applyRequested, [&] { ++applies; });
    page_.ApplyButton()->setFocus(Qt::TabFocusReason);
    Key(Qt::Key_Space);
    EXPECT_EQ(applies, 1);
    Key(Qt::Key_Backtab, Qt::ShiftModifier);  // smoothing
    const bool before = page_.Settings().smoothing != 0;
    Key(Qt::Key_Space);
    EXPECT_NE(page_.Settings().smoothing != 0, before);
}

}  // namespace
}  // namespace vx7
