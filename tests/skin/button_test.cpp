/*
 * Drives skinned push buttons and check boxes with simulated mouse input and checks the signals
 * they send, the states they pass through and the pixels they paint. Make puts a button into the
 * host window and has log_ record its signals; a test then shows the host, moves the mouse and
 * compares the log, a state or a pixel. Tests that loop over a table call SetUp and TearDown
 * around each row, in addition to the calls gtest makes around the test body. Disabled pictures
 * must be given after SetImages, which drops an earlier one.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "skin_test_support.h"
#include "vx7/skin/skinned_button.h"

namespace vx7 {
namespace {

using test::Rgb;
using test::Signals;
using test::Solid;

constexpr int kId = 1033;
// Covers x 100 to 179 and y 100 to 129. kInside is its middle, kInside2 a second point for moves
// that stay within it, and kOutside lies clear of it.
constexpr QRect kPlace(100, 100, 80, 30);
constexpr QPoint kOutside(20, 20);
constexpr QPoint kInside(140, 115);
constexpr QPoint kInside2(150, 118);

// One plain colour for each picture, so that a single pixel tells which of them was drawn.
constexpr QRgb kNormal = 0xFFC00000;
constexpr QRgb kOver = 0xFF00C000;
constexpr QRgb kDown = 0xFF0000C0;
constexpr QRgb kOff = 0xFF808080;

class SkinnedButtonTest : public test::HostTest {
protected:
    // Returns the pointer with its own type, so callers can go on to use SkinnedCheckBox methods.
    // The host becomes the Qt parent and so owns the button; a button added once the host is
    // showing needs its own show().
    template <class Button>
    Button* Make(Button* button)
    {
        button->setParent(host_.get());
        button->setGeometry(kPlace);
        button->setControlId(kId);
        log_.Watch(button);
        return button;
    }

    test::SignalLog log_;
};

TEST_F(SkinnedButtonTest, HoverSignalsByFlavour)
{
    struct Case {
        SkinFlavour flavour;
        Signals perEntry;
    };
    const Case cases[] = {
        {SkinFlavour::Configurator, {"hovered", "hoverStarted"}},
        {SkinFlavour::Updater, {"hovered"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.flavour));
        SetUp();
        auto* button = Make(new SkinnedButton(nullptr, c.flavour));
        // The slots run while the signal is being sent, so this holds the button's state at each
        // notice rather than the state it ends up in.
        std::vector<int> stateAtSignal;
        QObject::connect(button, &SkinnedButton::hovered,
                         [&] { stateAtSignal.push_back(button->State()); });
        QObject::connect(button, &SkinnedButton::hoverStarted,
                         [&] { stateAtSignal.push_back(button->State()); });
        ShowHost();
        // Starting outside makes the next move a true entry, and clearing the log drops whatever
        // showing the window may have sent.
        MoveTo(kOutside);
        log_.Clear();

        MoveTo(kInside);
        EXPECT_EQ(log_.entries, c.perEntry);
        EXPECT_EQ(button->State(), SkinnedButton::kStateHover);
        if (c.flavour == SkinFlavour::Configurator) {
            // hovered() reaches the parent before the button takes the hover state,
            // hoverStarted() after.
            EXPECT_EQ(stateAtSignal, (std::vector<int>{0, 1}));
        }

        // Moving within the button sends nothing more; leaving sends nothing.
        MoveTo(kInside2);
        // The log is compared only after both moves, so one check covers the move within the
        // button and the leaving.
        MoveTo(kOutside);
        EXPECT_EQ(log_.entries, c.perEntry);
        EXPECT_EQ(button->State(), SkinnedButton::kStateNormal);

        // Each new entry sends the notices again.
        log_.Clear();
        MoveTo(kInside);
        EXPECT_EQ(log_.entries, c.perEntry);

        // A click lets the mouse go, so the next move inside starts hover afresh.
        ClickAt(kInside);
        log_.Clear();
        MoveTo(kInside2);
        EXPECT_EQ(log_.entries, c.perEntry);
        TearDown();
        // The log belongs to the fixture and is shared by both flavours, so it is emptied before
        // the next one.
        log_.Clear();
    }
}

// The order is the reverse of the Configurator push button's. The log is not cleared here, so
// showing the host and moving outside must send nothing either.
TEST_F(SkinnedButtonTest, CheckBoxHoverSignalsComeHoverStartedFirst)
{
    Make(new SkinnedCheckBox);
    ShowHost();
    MoveTo(kOutside);
    MoveTo(kInside);
    EXPECT_EQ(log_.entries, (Signals{"hoverStarted", "hovered"}));
}

enum class Mouse { None, Hover, Press };
// Where a button paints nothing, the host's own colour shows through.
constexpr QRgb kNothing = test::kHostColor;

// The flags over, down and off say which pictures the button is given; selected, disabled and
// mouse set its condition, and expected is the colour at its centre.
struct PictureCase {
    const char* name;
    bool over;
    bool down;
    bool off;
    bool selected;
    bool disabled;
    Mouse mouse;
    QRgb expected;
};

// The rows fix an order of precedence: a disabled button with an off picture shows that, otherwise
// a selected one shows the pressed picture, and only then does the mouse decide. So selected,
// disabled and off together give kOff, while selected and hovered gives kDown.
TEST_F(SkinnedButtonTest, PictureChoice)
{
    const PictureCase cases[] = {
        {"normal", true, true, false, false, false, Mouse::None, kNormal},
        {"hover", true, true, false, false, false, Mouse::Hover, kOver},
        {"pressed", true, true, false, false, false, Mouse::Press, kDown},
        {"hover without its picture draws nothing", false, true, false, false, false, Mouse::Hover,
         kNothing},
        {"pressed without its picture draws nothing", true, false, false, false, false,
         Mouse::Press, kNothing},
        {"selected at rest", true, true, false, true, false, Mouse::None, kDown},
        {"selected while hovered", true, true, false, true, false, Mouse::Hover, kDown},
        {"selected and disabled without off", true, true, false, true, true, Mouse::None, kDown},
        {"selected and disabled with off", true, true, true, true, true, Mouse::None, kOff},
        {"disabled with off", true, true, true, false, true, Mouse::None, kOff},
        {"disabled without off shows its state", true, true, false, false, true, Mouse::None,
         kNormal},
        {"disabled ignores the mouse", true, true, false, false, true, Mouse::Hover, kNormal},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        auto* button = Make(new SkinnedButton);
        // A null image means that the picture is missing. The button does not fall back on the
        // normal one, which is why such rows expect kNothing.
        button->SetImages(Solid({8, 8}, kNormal), c.over ? Solid({8, 8}, kOver) : QImage(),
                          c.down ? Solid({8, 8}, kDown) : QImage());
        // This has to follow SetImages, which would otherwise throw the off picture away.
        if (c.off) button->SetImageOff(Solid({8, 8}, kOff));
        button->SetSelected(c.selected);
        button->setEnabled(!c.disabled);
        ShowHost();
        MoveTo(kOutside);
        if (c.mouse == Mouse::Hover) MoveTo(kInside);
        if (c.mouse == Mouse::Press) PressAt(kInside);
        EXPECT_EQ(CenterPixel(button), Rgb(c.expected));
        // Lets go of the mouse so that a held press does not reach into the next row.
        if (c.mouse == Mouse::Press) ReleaseAt(kInside);
        TearDown();
    }
}

// Hover and pressed pictures given as sources are made when the button first shows them, once
// each; a selected button shows its pressed one at once; a picture set before a source was
// used replaces it.
TEST_F(SkinnedButtonTest, HoverAndPressedPicturesAreMadeWhenFirstShown)
{
    int overMade = 0;
    int downMade = 0;
    // Builds a source for the hover picture: the colour is copied into it, while the counter is
    // shared by all sources made here.
    auto over = [&overMade](QRgb colour) {
        return [&overMade, colour] {
            ++overMade;
            return Solid({8, 8}, colour);
        };
    };
    auto down = [&downMade] {
        ++downMade;
        return Solid({8, 8}, kDown);
    };
    auto* button = Make(new SkinnedButton);
    button->SetImages(Solid({8, 8}, kNormal), over(kOver), down);
    ShowHost();
    MoveTo(kOutside);
    EXPECT_EQ(CenterPixel(button), Rgb(kNormal));
    // At rest only the normal picture is needed. Neither counter can fall below zero, so a sum of
    // 0 means that neither source has run.
    EXPECT_EQ(overMade + downMade, 0);
    MoveTo(kInside);
    EXPECT_EQ(CenterPixel(button), Rgb(kOver));
    PressAt(kInside);
    EXPECT_EQ(CenterPixel(button), Rgb(kDown));
    ReleaseAt(kInside);
    // A second round of hover and press has to reuse the pictures already made, leaving both
    // counts at 1.
    MoveTo(kOutside);
    MoveTo(kInside);
    PressAt(kInside);
    ReleaseAt(kInside);
    EXPECT_EQ(overMade, 1);
    EXPECT_EQ(downMade, 1);

    // Fresh sources are set, then the hover one is replaced before use. kOff serves merely as a
    // colour unlike kOver here, and overMade staying at 1 shows that the replaced source never
    // ran.
    button->SetImages(Solid({8, 8}, kNormal), over(kOver), down);
    button->SetImageOver(Solid({8, 8}, kOff));
    // The mouse is still inside after the last release, so it has to leave before it can enter
    // again.
    MoveTo(kOutside);
    MoveTo(kInside);
    EXPECT_EQ(CenterPixel(button), Rgb(kOff));
    EXPECT_EQ(overMade, 1);

    auto* selected = Make(new SkinnedButton);
    // Moved down to y 150, clear of the first button, which ends at y 129.
    selected->setGeometry(kPlace.translated(0, 50));
    selected->SetImages(Solid({8, 8}, kNormal), over(kOver), down);
    selected->SetSelected(true);
    // The host is already visible, and Qt does not show a child added later by itself.
    selected->show();
    EXPECT_EQ(CenterPixel(selected), Rgb(kDown));
    // One call came from the first button's press and one from this button. The sources given to
    // the first button the second time were not pressed into use, so they add nothing.
    EXPECT_EQ(downMade, 2);
}

TEST_F(SkinnedButtonTest, SetImagesDropsTheDisabledPicture)
{
    auto* button = Make(new SkinnedButton);
    // Set before SetImages on purpose, to show that the later call clears it. The disabled button
    // then paints its normal picture, not greyed.
    button->SetImageOff(Solid({8, 8}, kOff));
    button->SetImages(Solid({8, 8}, kNormal), Solid({8, 8}, kOver), Solid({8, 8}, kDown));
    EXPECT_TRUE(button->ImageOff().isNull());
    button->setEnabled(false);
    ShowHost();
    EXPECT_EQ(CenterPixel(button), Rgb(kNormal));
}

TEST_F(SkinnedButtonTest, CheckBoxPictures)
{
    auto* box = Make(new SkinnedCheckBox);
    box->SetImages(Solid({8, 8}, kNormal), Solid({8, 8}, kOver), Solid({8, 8}, kDown));
    ShowHost();
    MoveTo(kInside);  // no hover picture of its own
    EXPECT_EQ(CenterPixel(box), Rgb(kNormal));
    // The pressed picture doubles as the check mark. Disabling the box keeps it until an off
    // picture is given, which then wins over the mark.
    box->SetChecked(true);
    EXPECT_EQ(CenterPixel(box), Rgb(kDown));
    box->setEnabled(false);
    EXPECT_EQ(CenterPixel(box), Rgb(kDown));
    box->SetImageOff(Solid({8, 8}, kOff));
    EXPECT_EQ(CenterPixel(box), Rgb(kOff));
}

// Press, move and release sequences; `clicks` counts the parent's click notices.
enum class Gesture { Click, PressLeaveRelease, PressLeaveReturnRelease };

// Here clicks is the count expected from the check box and from the push button alike; toggled is
// the box's final mark, starting from unchecked.
struct ClickCase {
    const char* name;
    Gesture gesture;
    int clicks;
    bool toggled;
};

TEST_F(SkinnedButtonTest, ClickAndCheckBoxToggle)
{
    const ClickCase cases[] = {
        {"click", Gesture::Click, 1, true},
        {"pressed and left before release", Gesture::PressLeaveRelease, 0, false},
        // Leaving let the mouse go: coming back does not bring the press back.
        {"pressed, left and back before release", Gesture::PressLeaveReturnRelease, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        auto* box = Make(new SkinnedCheckBox);
        auto* button = Make(new SkinnedButton);
        // Sits 100 pixels below the box, so the loop's second offset turns kInside into (140,
        // 215), which is on this button.
        button->move(kPlace.topLeft() + QPoint(0, 100));
        QSignalSpy boxClicks(box, &QAbstractButton::clicked);
        QSignalSpy boxToggles(box, &QAbstractButton::toggled);
        QSignalSpy buttonClicks(button, &QAbstractButton::clicked);
        bool checkedAtClick = false;
        // Reads the mark while the click is being delivered; reading it after the gesture could
        // not show which came first.
        QObject::connect(box, &QAbstractButton::clicked,
                         [&] { checkedAtClick = box->IsChecked(); });
        ShowHost();
        for (const QPoint offset : {QPoint(0, 0), QPoint(0, 100)}) {
            MoveTo(kOutside);
            MoveTo(kInside + offset);
            PressAt(kInside + offset);
            if (c.gesture != Gesture::Click) DragTo(kOutside);
            if (c.gesture == Gesture::PressLeaveReturnRelease) DragTo(kInside2 + offset);
            // Only PressLeaveRelease lets go outside. The other two gestures release over the
            // widget, so a missing click there is due to the earlier leaving.
            ReleaseAt(c.gesture == Gesture::PressLeaveRelease ? kOutside : kInside2 + offset);
        }
        EXPECT_EQ(box->IsChecked(), c.toggled);
        EXPECT_EQ(boxClicks.count(), c.clicks);
        // Each click's change of the mark is sent as toggled, with the new mark.
        ASSERT_EQ(boxToggles.count(), c.toggled ? 1 : 0);
        // With no toggle the spy is empty and has no first entry to read.
        if (c.toggled) {
            EXPECT_TRUE(boxToggles[0][0].toBool());
        }
        EXPECT_EQ(buttonClicks.count(), c.clicks);
        if (c.clicks > 0) {
            EXPECT_TRUE(checkedAtClick);  // toggled before the click goes out
        }
        EXPECT_EQ(box->State(), 0);
        EXPECT_FALSE(box->IsPressed());
        TearDown();
    }
}

// The rows also rank the colours: selected beats hover, and disabled beats selected.
TEST_F(SkinnedButtonTest, UpdaterCaptionColours)
{
    struct Case {
        const char* name;
        bool selected;
        bool disabled;
        bool hover;
        QRgb expected;
    };
    const Case cases[] = {
        {"rest", false, false, false, 0xFFD2D2D2},
        {"hover", false, false, true, 0xFFFFFFFF},
        {"selected", true, false, true, 0xFFB3D335},
        {"disabled", true, true, false, 0xFF787878},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        auto* button = Make(new SkinnedButton(nullptr, SkinFlavour::Updater));
        // All three pictures are black, so the bright colours searched for can come from the
        // caption alone, whichever picture is drawn.
        button->SetImages(Solid({8, 8}, 0xFF000000), Solid({8, 8}, 0xFF000000),
                          Solid({8, 8}, 0xFF000000));
        button->SetCaption(QStringLiteral("HHHH"));
        button->SetSelected(c.selected);
        button->setEnabled(!c.disabled);
        ShowHost();
        MoveTo(kOutside);
        if (c.hover) MoveTo(kInside);
        const QImage shot = Shot(button);
        EXPECT_TRUE(test::ContainsColor(shot, c.expected));
        // The caption starts 5 pixels in from the left edge: the picture alone there, greyed
        // when the button is disabled.
        const QRgb margin = c.disabled ? Rgb(GreyedImage(Solid({1, 1}, 0xFF000000)).pixel(0, 0))
                                       : 0u;
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < 5; ++x) ASSERT_EQ(Rgb(shot.pixel(x, y)), margin);
        }
        TearDown();
    }
}

}  // namespace
}  // namespace vx7
