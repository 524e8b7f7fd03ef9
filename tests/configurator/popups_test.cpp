// The message popups, the help page and the no-mouse page, on the offscreen platform with the
// pictures the build renders.

#include <QGuiApplication>
#include <QScreen>
#include <optional>

#include "help_page.h"
#include "no_mouse_page.h"
#include "page_test_support.h"
#include "message_popup.h"
#include "vx7/skin/skinned_button.h"
#include "vx7/skin/skinned_label.h"

namespace vx7 {
namespace {

namespace message_popup = layout::message_popup;
namespace help_page = layout::help_page;
using layout::SheetId;
using test::ClickCentre;
using test::ModalAnswerer;
using test::Skin;
using test::Opaque;
using test::Shot;
using test::ToQRect;

// A plain frameless window standing in for the main window.
std::unique_ptr<QWidget> MakeOwner(const QRect& geometry)
{
    auto owner = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint);
    owner->setGeometry(geometry);
    owner->show();
    // The owner has to be on the screen before a popup is run over it, since popups are placed by
    // its geometry.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(owner.get()));
    return owner;
}

// The last four values need no button, so RunAndAnswer sends them to the popup window itself.
enum class Answer { Yes, No, Close, Enter, KeypadEnter, Escape, WindowManagerClose };

// Runs the popup modally, answers it and gives its result; none when the control the answer
// needs is not offered.
std::optional<int> RunAndAnswer(int number, Answer answer, QWidget* owner)
{
    MessagePopup popup(number, Skin().set, owner);
    SkinnedButton* button = answer == Answer::Yes     ? popup.YesButton()
                         : answer == Answer::No    ? popup.NoButton()
                         : answer == Answer::Close ? popup.CloseButton()
                                                   : nullptr;
    // isHidden is asked rather than isVisible: the popup is not shown yet, so isVisible would be
    // false even for the buttons it offers.
    if (button != nullptr && button->isHidden()) return std::nullopt;
    // The answerer's timer ticks once exec() below runs the event loop. It is declared after the
    // popup, so it is destroyed first and its action cannot run on a popup that is gone.
    ModalAnswerer answerer({[&](QWidget* modal) {
        EXPECT_EQ(modal, &popup);
        switch (answer) {
            case Answer::Yes:
            case Answer::No:
            case Answer::Close:
                ClickCentre(button);
                break;
            case Answer::Enter:
                QTest::keyClick(modal, Qt::Key_Return);
                break;
            case Answer::KeypadEnter:
                QTest::keyClick(modal, Qt::Key_Enter, Qt::KeypadModifier);
                break;
            case Answer::Escape:
                QTest::keyClick(modal, Qt::Key_Escape);
                break;
            case Answer::WindowManagerClose:
                modal->close();
                break;
        }
    }});
    // An answer that does not end the popup must not hang the run.
    QTimer::singleShot(5000, &popup, [&popup] { popup.done(99); });
    const int result = popup.exec();
    // One modal window in all: a second one opened by the answer would be counted as well and fail
    // here.
    EXPECT_EQ(answerer.Count(), 1);
    return result;
}

// Yes and the Enter keys give 1; No, Close, Escape and a close by the window manager give 2, even
// for a message that hides the No button. A case that expects no result states that its button is
// hidden for that message.
TEST(MessagePopupTest, ResultsOfEveryAnswerForEveryMessage)
{
    constexpr std::optional<int> kHidden = std::nullopt;
    struct Case {
        int number;
        Answer answer;
        std::optional<int> result;
    };
    const Case cases[] = {
        {kSysMsgResetConfirm, Answer::Yes, 1},
        {kSysMsgResetConfirm, Answer::No, 2},
        {kSysMsgResetConfirm, Answer::Close, 2},
        {kSysMsgResetConfirm, Answer::Enter, 1},
        {kSysMsgResetConfirm, Answer::KeypadEnter, 1},
        {kSysMsgResetConfirm, Answer::Escape, 2},
        {kSysMsgResetConfirm, Answer::WindowManagerClose, 2},
        {kSysMsgDefaultConfirm, Answer::Yes, 1},
        {kSysMsgDefaultConfirm, Answer::No, 2},
        {kSysMsgDefaultConfirm, Answer::Close, kHidden},
        {kSysMsgDefaultConfirm, Answer::Enter, 1},
        {kSysMsgDefaultConfirm, Answer::Escape, 2},
        {kSysMsgDefaultConfirm, Answer::WindowManagerClose, 2},
        {kSysMsgNoMouse, Answer::Yes, 1},
        {kSysMsgNoMouse, Answer::No, kHidden},
        {kSysMsgNoMouse, Answer::Close, kHidden},
        {kSysMsgNoMouse, Answer::Enter, 1},
        {kSysMsgNoMouse, Answer::Escape, 2},
        {kSysMsgNoMouse, Answer::WindowManagerClose, 2},
    };
    auto owner = MakeOwner(QRect(40, 40, 700, 500));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.number << " answer " << static_cast<int>(c.answer));
        // Both sides are optional, so none equals none only: a button that shows up where kHidden
        // is expected fails, and so does a hidden button where 1 or 2 is expected.
        EXPECT_EQ(RunAndAnswer(c.number, c.answer, owner.get()), c.result);
    }
    // The set is shared by the whole test program and its count is not reset here, so a cut that
    // failed in an earlier test of the same run shows up too.
    EXPECT_EQ(Skin().failures, 0);
}

// Which buttons each message offers, where, and that the popup shows exactly its pictures.
TEST(MessagePopupTest, EachMessageShowsItsPicturesAndButtons)
{
    struct Case {
        int number;
        SheetId background;
        std::vector<layout::Control> buttons;  // shown, with their places
        bool version;
    };
    const Case cases[] = {
        {kSysMsgResetConfirm,
         SheetId::ResetMsgNormal,
         {message_popup::kResetConfirmClose, message_popup::kResetConfirmNo,
          message_popup::kResetConfirmYes},
         true},
        {kSysMsgDefaultConfirm,
         SheetId::SystemMsgNormal,
         {message_popup::kDefaultConfirmNo, message_popup::kDefaultConfirmYes},
         true},
        {kSysMsgNoMouse, SheetId::NodevNormal, {message_popup::kNoMouseYes}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        MessagePopup popup(c.number, Skin().set, nullptr);
        EXPECT_EQ(popup.size(), QSize(message_popup::kSize.width, message_popup::kSize.height));
        EXPECT_TRUE(popup.windowFlags().testFlag(Qt::FramelessWindowHint));
        EXPECT_FALSE(popup.accessibleName().isEmpty());

        // All three buttons exist for each message, and those it does not offer are hidden.
        // Walking through all of them therefore checks both directions: the listed ones are shown
        // and the others are not.
        SkinnedButton* const all[] = {popup.CloseButton(), popup.NoButton(), popup.YesButton()};
        for (SkinnedButton* button : all) {
            // Popup buttons and layout entries are matched by control id, so the order of the list
            // in the case does not matter.
            const auto it = std::find_if(c.buttons.begin(), c.buttons.end(),
                                         [&](const layout::Control& control) {
                                             return control.id == button->controlId();
                                         });
            const bool expected = it != c.buttons.end();
            EXPECT_EQ(!button->isHidden(), expected) << button->controlId();
            if (!expected) continue;
            EXPECT_EQ(button->geometry(), ToQRect(it->rect));
            EXPECT_EQ(button->objectName(), test::NameOf(*it));
            EXPECT_FALSE(button->ImageNormal().isNull());
        }
        EXPECT_EQ(!popup.VersionText()->isHidden(), c.version);
        // The version label may be shown, but it must hold no text here, or the comparison with
        // the bare background picture below would fail.
        EXPECT_TRUE(popup.VersionText()->GetText().isEmpty());

        // At rest every button shows its normal cut, which is the background at its place:
        // the whole popup is the background picture.
        const QImage shown = Shot(&popup, popup.rect());
        EXPECT_EQ(shown, Opaque(Skin().set.Sheet(c.background)));
    }
    EXPECT_EQ(Skin().failures, 0);
}

TEST(MessagePopupTest, AnUnknownNumberKeepsThePlainLayout)
{
    // Number 1 stands for a message without a layout of its own: the popup then has no background
    // picture, keeps its size and leaves its buttons at the template places.
    MessagePopup popup(1, Skin().set, nullptr);
    EXPECT_EQ(popup.size(), QSize(message_popup::kSize.width, message_popup::kSize.height));
    EXPECT_TRUE(popup.BackgroundImage().isNull());
    EXPECT_EQ(popup.YesButton()->geometry(), ToQRect(message_popup::kTemplateYes.rect));
    EXPECT_EQ(popup.NoButton()->geometry(), ToQRect(message_popup::kTemplateNo.rect));
    EXPECT_FALSE(popup.YesButton()->isHidden());
}

// A cut as a button of another size shows it: stretched to the button. A cut of the button's
// own size must come out exactly.
QImage Fitted(const QImage& cut, const QWidget& button)
{
    if (cut.size() == button.size()) return Opaque(cut);
    return Opaque(cut.scaled(button.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

// The largest difference of one channel between two pictures of one size; 256 for sizes
// that differ.
int MaxDifference(const QImage& a, const QImage& b)
{
    // Two channels differ by 255 at most, so 256 is above any tolerance and pictures of different
    // sizes cannot pass as similar.
    if (a.size() != b.size()) return 256;
    int most = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            // The largest single channel counts, not the sum: (10, 20, 30) against (12, 15, 30)
            // gives 5. Alpha is left out, as both pictures are opaque.
            most = std::max({most, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                             std::abs(qBlue(p) - qBlue(q))});
        }
    }
    return most;
}

// Stretching by one row leaves small differences of filtering only; the normal picture it
// stands over differs far more.
int Tolerance(const QImage& cut, const QWidget& button)
{
    // With equal sizes nothing was filtered, so the pictures must match exactly; a stretched cut
    // may be off by up to 8 of 255 in a channel.
    return cut.size() == button.size() ? 0 : 8;
}

// Hover and pressed pictures, including the no-mouse button's taken from the other place.
TEST(MessagePopupTest, ButtonStatesShowTheirCuts)
{
    // The source is the place in the hover and pressed sheets. For the no-mouse button it is not
    // the button's own rectangle, which is why the cut may have another size and goes through
    // Fitted before it is compared.
    struct Case {
        int number;
        int id;
        SheetId hover;
        SheetId pressed;
        layout::Rect source;
    };
    const Case cases[] = {
        {kSysMsgDefaultConfirm, message_popup::kDefaultConfirmYes.id, SheetId::SystemMsgOver,
         SheetId::SystemMsgDown, message_popup::kDefaultConfirmYes.rect},
        {kSysMsgDefaultConfirm, message_popup::kDefaultConfirmNo.id, SheetId::SystemMsgOver,
         SheetId::SystemMsgDown, message_popup::kDefaultConfirmNo.rect},
        {kSysMsgNoMouse, message_popup::kNoMouseYes.id, SheetId::SystemMsgOver,
         SheetId::SystemMsgDown, message_popup::kNoMouseYesHoverSource},
        {kSysMsgResetConfirm, message_popup::kResetConfirmClose.id, SheetId::ResetMsgOver,
         SheetId::ResetMsgDown, message_popup::kResetConfirmClose.rect},
        {kSysMsgResetConfirm, message_popup::kResetConfirmNo.id, SheetId::ResetMsgOver,
         SheetId::ResetMsgDown, message_popup::kResetConfirmNo.rect},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.number << " / " << c.id);
        MessagePopup popup(c.number, Skin().set, nullptr);
        // The popup is shown with show() instead of exec(), so the test keeps control and can take
        // pictures between the single mouse steps.
        popup.setWindowModality(Qt::NonModal);
        popup.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&popup));
        SkinnedButton* button = nullptr;
        for (SkinnedButton* b : {popup.CloseButton(), popup.NoButton(), popup.YesButton()}) {
            if (b->controlId() == c.id) button = b;
        }
        // This ends the test if no button has the id, since the lines below use the pointer.
        ASSERT_NE(button, nullptr);
        const QPoint centre = button->geometry().center();
        // The pointer is put elsewhere first, so that the next move makes it enter the button and
        // brings up the hover picture.
        QTest::mouseMove(&popup, QPoint(5, 120));
        QTest::mouseMove(&popup, centre);
        const QImage hover = Skin().set.CutSkinImage(c.hover, c.source);
        EXPECT_LE(MaxDifference(Shot(&popup, button->geometry()), Fitted(hover, *button)),
                  Tolerance(hover, *button));
        // The button is held down while its picture is taken. The release completes the click,
        // which closes the popup, so it has to come after the comparison.
        QTest::mousePress(&popup, Qt::LeftButton, {}, centre);
        const QImage pressed = Skin().set.CutSkinImage(c.pressed, c.source);
        EXPECT_LE(MaxDifference(Shot(&popup, button->geometry()), Fitted(pressed, *button)),
                  Tolerance(pressed, *button));
        QTest::mouseRelease(&popup, Qt::LeftButton, {}, centre);
        EXPECT_FALSE(popup.isVisible());  // the click answered it
    }
}

// The expected places follow from centring a popup of 400 by 240. Over the 600 by 400 window it
// starts (600 - 400) / 2 = 100 to the right and (400 - 240) / 2 = 80 down; over the 300 high
// window it starts 30 down.
TEST(MessagePopupTest, CentredOverItsOwnersWindowAndKeptOnTheScreen)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QSize size(message_popup::kSize.width, message_popup::kSize.height);
    struct Case {
        const char* what;
        QRect owner;
        bool ownerIsPage;  // the popup's owner is a page inside that window
        QPoint expected;
    };
    const QRect central(area.left() + 50, area.top() + 60, 600, 400);
    // This window begins 200 pixels before the right edge of the screen area and is as wide as the
    // popup, so a centred popup would stick out and has to be moved left.
    const QRect nearRight(area.right() - 200, area.top() + 50, 400, 300);
    const Case cases[] = {
        {"over a window", central, false, central.topLeft() + QPoint(100, 80)},
        {"over a page's window", central, true, central.topLeft() + QPoint(100, 80)},
        {"pushed back onto the screen", nearRight, false,
         QPoint(area.right() + 1 - size.width(), nearRight.top() + 30)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto owner = MakeOwner(c.owner);
        QWidget* parent = owner.get();
        if (c.ownerIsPage) {
            // The page is a child of the window, which deletes it. Its own offset of (3, 90) must
            // not change the result: the same place is expected as for the bare window.
            parent = new QWidget(owner.get());
            parent->setGeometry(3, 90, 300, 200);
            parent->show();
        }
        MessagePopup popup(kSysMsgDefaultConfirm, Skin().set, parent);
        EXPECT_EQ(popup.windowModality(), Qt::WindowModal);
        QPoint at;
        ModalAnswerer answerer({[&](QWidget* modal) {
            // The place is read while the popup is open, because exec() returns only after it has
            // closed.
            at = modal->geometry().topLeft();
            QTest::keyClick(modal, Qt::Key_Escape);
        }});
        EXPECT_EQ(popup.exec(), 2);
        EXPECT_EQ(at, c.expected);
    }
}

// ---------------------------------------------------------------------------------------------
// Help and no-mouse pages

TEST(HelpPageTest, ControlsStandAtTheirPlacesWithTheirPictures)
{
    HelpPage page(Skin().set, QStringLiteral("www.quorvex.com"));
    EXPECT_EQ(page.size(), QSize(help_page::kSize.width, help_page::kSize.height));
    // The page is pictured before it is shown and before the pointer moves over it, so its
    // controls are at rest and the whole must equal the normal sheet.
    EXPECT_EQ(Shot(&page, page.rect()), Opaque(Skin().set.Sheet(SheetId::SupportNormal)));
    for (const layout::Control& control : help_page::kControls) {
        SCOPED_TRACE(std::string(control.name));
        // childAt gives the topmost child at that point, so this also proves that no other widget
        // covers the control.
        QWidget* found = page.childAt(ToQRect(control.rect).center());
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->geometry(), ToQRect(control.rect));
        EXPECT_EQ(found->accessibleName(), test::NameOf(control));
    }
    // This reaches the shown children that are not in the control list as well, so a new widget on
    // the page needs an accessible name.
    for (QWidget* child : test::ShownChildren(&page)) {
        EXPECT_FALSE(child->accessibleName().isEmpty());
    }
    EXPECT_EQ(page.Emblem()->BackgroundImage(),
              Skin().set.CutSkinImage(SheetId::SupportNormal, help_page::kEmblem.rect));

    // Hover needs real mouse events on a window that is exposed, so the page is shown only now,
    // after the checks at rest.
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    for (const layout::Control& control : {help_page::kFaq, help_page::kEmail}) {
        SCOPED_TRACE(std::string(control.name));
        QTest::mouseMove(&page, QPoint(300, 500));
        QTest::mouseMove(&page, ToQRect(control.rect).center());
        // These controls have the size of their cuts, so no stretching comes in and the pixels
        // must match exactly.
        EXPECT_EQ(Shot(&page, ToQRect(control.rect)),
                  Opaque(Skin().set.CutSkinImage(SheetId::SupportOver, control.rect)));
    }
    EXPECT_EQ(Skin().failures, 0);
}

TEST(NoMousePageTest, IsTheWholeNoDevicePicture)
{
    NoMousePage page(Skin().set);
    EXPECT_EQ(page.size(),
              QSize(layout::no_mouse_page::kSize.width, layout::no_mouse_page::kSize.height));
    // Without child widgets the page paints everything itself, and its accessible name is the one
    // text a screen reader can get from it.
    EXPECT_TRUE(test::ShownChildren(&page).empty());
    EXPECT_FALSE(page.accessibleName().isEmpty());
    EXPECT_EQ(Shot(&page, page.rect()), Opaque(Skin().set.Sheet(SheetId::NoDeviceNormal)));
}

}  // namespace
}  // namespace vx7
