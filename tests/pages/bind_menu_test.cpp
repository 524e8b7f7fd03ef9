// The bind menu and the bind combo button as the user meets them: real windows on the offscreen
// platform, clicked through the window system's path.
#include "vx7/pages/bind_menu.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../skin/skin_test_support.h"
#include "vx7/base/clock.h"
#include "vx7/pages/bind_button.h"
#include "vx7/skin/skin_common.h"

namespace vx7 {
namespace {

// The bind button's pick and closing signals, in order ("itemPicked 2106", "menuClosed").
using Signals = std::vector<std::string>;

constexpr int kId = 1025;
constexpr QRect kPlace(20, 20, 282, 31);
constexpr QPoint kOnButton(150, 35);
constexpr QPoint kOnHostElsewhere(350, 250);
constexpr QPoint kHostAt(280, 200);
constexpr QRgb kNormalPicture = 0xFF203040;
constexpr QRgb kHoverPicture = 0xFF405060;

// A window that records the presses it gets, to prove a closing press goes on to it.
class PressRecorder : public QWidget {
public:
    using QWidget::QWidget;
    std::vector<QPoint> presses;

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        presses.push_back(event->position().toPoint());
    }
};

class BindMenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        clock_.Advance(std::chrono::milliseconds(100000));
        host_ = std::make_unique<PressRecorder>(nullptr);
        host_->setWindowFlag(Qt::FramelessWindowHint);
        // Room above and below the button on the 800×600 offscreen screen.
        host_->setGeometry(QRect(kHostAt, QSize(500, 400)));
        edit_ = new QLineEdit(host_.get());
        edit_->setGeometry(20, 300, 100, 24);
        button_ = new BindButton(host_.get(), &clock_);
        button_->setGeometry(kPlace);
        button_->setControlId(kId);
        button_->SetImages(test::Solid(kPlace.size(), kNormalPicture),
                           test::Solid(kPlace.size(), kHoverPicture),
                           test::Solid(kPlace.size(), 0xFF000000));
        connect();
    }
    void TearDown() override { host_.reset(); }

    void connect()
    {
        QObject::connect(button_, &BindButton::itemPicked, [this](int entry) {
            signals_.push_back("itemPicked " + std::to_string(entry));
            if (onPick_) onPick_(entry);
        });
        QObject::connect(button_, &BindButton::menuClosed,
                         [this] { signals_.emplace_back("menuClosed"); });
    }

    void AddNine()
    {
        const std::pair<int, const char*> entries[] = {
            {2101, "Left click"},  {2102, "Right click"},  {2103, "Middle click"},
            {2105, "IE Forward"},  {2104, "IE Backward"},  {2106, "Scroll Up"},
            {2107, "Scroll Down"}, {1000, "Keyboard key"}, {0, "Disable button"}};
        for (const auto& [id, caption] : entries)
            button_->AddMenuItem(id, QString::fromLatin1(caption));
    }

    void ShowHost()
    {
        host_->show();
        host_->activateWindow();
        edit_->setFocus();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host_.get()));
    }

    void ClickButton()
    {
        QTest::mouseMove(host_.get(), kOnButton);
        QTest::mouseClick(host_.get(), Qt::LeftButton, {}, kOnButton);
    }

    BindMenu* Menu() const { return button_->Menu(); }

    // A point of the menu window, in its own pixels.
    void PressMenu(QPoint p, Qt::MouseButton b = Qt::LeftButton)
    {
        QTest::mousePress(Menu(), b, {}, p);
    }
    void ReleaseMenu(QPoint p, Qt::MouseButton b = Qt::LeftButton)
    {
        QTest::mouseRelease(Menu(), b, {}, p);
    }
    QPoint EntryCentre(int index) const { return Menu()->Entries().at(index).rect.center(); }

    FakeClock clock_;
    std::unique_ptr<PressRecorder> host_;
    QLineEdit* edit_ = nullptr;
    BindButton* button_ = nullptr;
    Signals signals_;
    std::function<void(int)> onPick_;
};

TEST_F(BindMenuTest, MenuGeometryFollowsItsFirstCaptionAndPlacement)
{
    AddNine();
    ShowHost();
    BindMenu* menu = Menu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->width(), kPlace.width() - 2);
    EXPECT_FALSE(menu->isVisible());

    const int h = QFontMetrics(CreateSkinFont(16)).height();
    EXPECT_EQ(menu->EntryHeight(), h);

    const QPoint corner = button_->mapToGlobal(QPoint(0, 0));
    struct Case {
        int placement;
        QPoint expectedCorner;  // relative to (x, y) = the button's bottom-left
    };
    const int fullHeight = 9 * h + 8;
    const int w = kPlace.width() - 2;
    const Case cases[] = {{BindMenu::kPlaceBelow, {0, 0}},
                          {BindMenu::kPlaceAbove, {0, -fullHeight}},
                          {BindMenu::kPlaceAboveRight, {-w, -fullHeight}}};
    const QPoint anchor(corner.x(), corner.y() + kPlace.height());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.placement);
        menu->ShowMenu(c.placement, anchor.x(), anchor.y());
        ASSERT_TRUE(menu->isVisible());
        EXPECT_EQ(menu->geometry(), QRect(anchor + c.expectedCorner, QSize(w, fullHeight)));
        menu->CloseMenu();
    }
    // Entries: 1 pixel in from the left, 4 below the top, 15 pixels short of the right edge.
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(menu->Entries().at(i).rect,
                  QRect(QPoint(1, 4 + i * h), QPoint(w - 16, 4 + (i + 1) * h - 1)))
            << i;
    }
}

TEST_F(BindMenuTest, EntriesKeepTheirFirstCaptionAndAnEmptyMenuHides)
{
    auto* menu = new BindMenu(host_.get(), QRect(0, 0, 200, 10));
    menu->ShowMenu(BindMenu::kPlaceBelow, 10, 10);
    EXPECT_FALSE(menu->isVisible());  // nothing to show

    menu->AddEntry(5, QStringLiteral("Five"));
    menu->AddEntry(0, QStringLiteral("Zero"));
    menu->AddEntry(5, QStringLiteral("Other five"));
    ASSERT_EQ(menu->Entries().size(), 2);
    EXPECT_EQ(menu->FindEntry(5)->caption, QStringLiteral("Five"));
    EXPECT_EQ(menu->FindEntry(0)->caption, QStringLiteral("Zero"));  // 0 is a valid id
    EXPECT_EQ(menu->FindEntry(9), nullptr);
}

TEST_F(BindMenuTest, MenuPaintsItsColoursAndHoveredEntry)
{
    AddNine();
    ShowHost();
    ClickButton();
    BindMenu* menu = Menu();
    ASSERT_TRUE(menu->isVisible());
    QTest::mouseMove(menu, EntryCentre(2));
    EXPECT_EQ(menu->HoverIndex(), 2);
    QTest::mouseMove(menu, QPoint(2, 1));  // top margin: no entry, hover stays
    EXPECT_EQ(menu->HoverIndex(), 2);

    const QImage shot = menu->grab().toImage();
    EXPECT_EQ(shot.pixel(0, 0) & 0xFFFFFF, 0xFDC415u);  // frame
    EXPECT_EQ(shot.pixel(shot.width() - 1, shot.height() - 1) & 0xFFFFFF, 0xFDC415u);
    EXPECT_EQ(shot.pixel(shot.width() - 5, 2) & 0xFFFFFF, 0x1A1A1Au);  // background
    const QRect hovered = menu->Entries().at(2).rect;
    const QRect plain = menu->Entries().at(3).rect;
    EXPECT_TRUE(test::ContainsColor(shot.copy(hovered), 0xFDC415, 8));
    EXPECT_FALSE(test::ContainsColor(shot.copy(hovered), 0xFFFFFF, 8));
    EXPECT_TRUE(test::ContainsColor(shot.copy(plain), 0xFFFFFF, 8));
    EXPECT_FALSE(test::ContainsColor(shot.copy(plain), 0xFDC415, 8));
    menu->CloseMenu();
}

TEST_F(BindMenuTest, PickIsReportedBeforeTheButtonAdoptsIt)
{
    AddNine();
    button_->SelectMenuItem(2103);
    ShowHost();
    ClickButton();
    ASSERT_TRUE(Menu()->isVisible());

    QString captionDuringReport;
    bool visibleDuringReport = false;
    onPick_ = [&](int) {
        captionDuringReport = button_->Caption();
        visibleDuringReport = Menu()->isVisible();
    };
    PressMenu(EntryCentre(5));
    ReleaseMenu(EntryCentre(5));
    EXPECT_EQ(captionDuringReport, QStringLiteral("Middle click"));  // not adopted yet
    // The popup is gone before the report (a popup run for the pick gets the pointer and the
    // keyboard); the closing notice comes after it.
    EXPECT_FALSE(visibleDuringReport);
    EXPECT_EQ(signals_, (Signals{"itemPicked 2106", "menuClosed"}));
    EXPECT_EQ(button_->Caption(), QStringLiteral("Scroll Up"));
    EXPECT_EQ(button_->CurrentId(), 2106);
    EXPECT_FALSE(Menu()->isVisible());

    // The owner clears adopt pick during the report: the pick is reported, not shown, once.
    onPick_ = [&](int) { button_->SetAdoptPick(false); };
    clock_.Advance(std::chrono::milliseconds(1000));
    ClickButton();
    PressMenu(EntryCentre(0));
    ReleaseMenu(EntryCentre(0));
    EXPECT_EQ(button_->Caption(), QStringLiteral("Scroll Up"));
    EXPECT_EQ(button_->CurrentId(), 2106);
    EXPECT_TRUE(button_->AdoptPick());
}

TEST_F(BindMenuTest, MarginsAndTheRightStripPickNothing)
{
    AddNine();
    ShowHost();
    ClickButton();
    BindMenu* menu = Menu();
    const int w = menu->width();
    const int h = menu->height();
    struct Case {
        const char* what;
        QPoint point;
    };
    const Case closing[] = {{"top margin", {20, 2}},
                            {"bottom margin", {20, h - 2}},
                            {"right strip", {w - 8, EntryCentre(1).y()}}};
    for (const Case& c : closing) {
        SCOPED_TRACE(c.what);
        signals_.clear();
        clock_.Advance(std::chrono::milliseconds(1000));
        if (!menu->isVisible()) ClickButton();
        ASSERT_TRUE(menu->isVisible());
        PressMenu(c.point);
        EXPECT_FALSE(menu->isVisible());
        ReleaseMenu(c.point);
        EXPECT_EQ(signals_, (Signals{"menuClosed"}));
    }

    // Pressed on an entry, released over a margin: nothing reported, the menu stays.
    clock_.Advance(std::chrono::milliseconds(1000));
    ClickButton();
    signals_.clear();
    PressMenu(EntryCentre(3));
    ReleaseMenu(QPoint(20, h - 2));
    EXPECT_TRUE(signals_.empty());
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(button_->Caption(), QString());
    menu->CloseMenu();
}

TEST_F(BindMenuTest, LeftPressOutsideClosesRightPressDoesNotAndFocusStays)
{
    AddNine();
    ShowHost();
    ASSERT_EQ(QApplication::focusWidget(), edit_);
    ClickButton();
    edit_->setFocus();
    BindMenu* menu = Menu();
    ASSERT_TRUE(menu->isVisible());
    // A real popup of the host's window (on Wayland: placed relative to it, ended by the
    // compositor on a press elsewhere), which leaves the keyboard focus where it was.
    EXPECT_EQ(menu->windowType(), Qt::Popup);
    ASSERT_NE(menu->windowHandle(), nullptr);
    EXPECT_EQ(menu->windowHandle()->transientParent(), host_->windowHandle());
    EXPECT_EQ(QApplication::activePopupWidget(), menu);
    EXPECT_EQ(QApplication::focusWidget(), edit_);
    EXPECT_TRUE(menu->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(menu->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));

    // A click on the menu's own window area never closes it as an outside press.
    QTest::mousePress(menu, Qt::RightButton, {}, EntryCentre(1));
    QTest::mouseRelease(menu, Qt::RightButton, {}, EntryCentre(1));
    EXPECT_TRUE(menu->isVisible());

    // Right press on another of our windows: stays open.
    QTest::mousePress(host_.get(), Qt::RightButton, {}, kOnHostElsewhere);
    QTest::mouseRelease(host_.get(), Qt::RightButton, {}, kOnHostElsewhere);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_TRUE(signals_.empty());

    // Left press there: closes, with the notices in order, and the press goes on to the window.
    host_->presses.clear();
    QTest::mousePress(host_.get(), Qt::LeftButton, {}, kOnHostElsewhere);
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(signals_, (Signals{"menuClosed"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !host_->presses.empty(); }, 5000));
    EXPECT_EQ(host_->presses.size(), std::size_t{1});
    EXPECT_EQ(host_->presses[0], kOnHostElsewhere);
    QTest::mouseRelease(host_.get(), Qt::LeftButton, {}, kOnHostElsewhere);
    EXPECT_EQ(QApplication::focusWidget(), edit_);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);  // the pointer is free again
}

TEST_F(BindMenuTest, ClosingByTheWindowSystemIsReportedOnce)
{
    // Wayland's compositor ends a popup on a press anywhere else; Qt then closes the window.
    AddNine();
    ShowHost();
    ClickButton();
    ASSERT_TRUE(Menu()->isVisible());
    Menu()->close();
    EXPECT_FALSE(Menu()->isVisible());
    EXPECT_EQ(signals_, (Signals{"menuClosed"}));
    Menu()->CloseMenu();
    EXPECT_EQ(signals_, (Signals{"menuClosed"}));
}

TEST(BindMenuPlacementTest, FlipsToTheAnchorsOtherSideOrSlidesOntoTheScreen)
{
    const QRect screen(0, 0, 1280, 1024);
    const QSize size(280, 179);
    const QRect button(100, 900, 282, 31);  // bottom-left corner (100, 931)
    struct Case {
        const char* what;
        int placement;
        QPoint point;
        QRect anchor;
        QRect screen;
        QPoint corner;
    };
    const Case cases[] = {
        {"room below", BindMenu::kPlaceBelow, {100, 331}, {100, 300, 282, 31}, screen, {100, 331}},
        {"near the bottom: above the button",
         BindMenu::kPlaceBelow,
         {100, 931},
         button,
         screen,
         {100, 900 - 179}},
        {"near the top: below the button",
         BindMenu::kPlaceAbove,
         {100, 20},
         {100, 20, 282, 31},
         screen,
         {100, 51}},
        {"room on neither side: slid up",
         BindMenu::kPlaceBelow,
         {100, 931},
         button,
         QRect(0, 800, 1280, 224),
         {100, 1024 - 179}},
        {"right edge: slid left",
         BindMenu::kPlaceBelow,
         {1200, 331},
         {1200, 300, 282, 31},
         screen,
         {1000, 331}},
        {"beside a tray icon at the top: below the point",
         BindMenu::kPlaceAboveRight,
         {1270, 10},
         {1270, 10, 0, 0},
         screen,
         {990, 10}},
        {"beside a tray icon at the bottom: above it",
         BindMenu::kPlaceAboveRight,
         {1270, 1020},
         {1270, 1020, 0, 0},
         screen,
         {990, 1020 - 179}},
        {"no screen known: as asked",
         BindMenu::kPlaceBelow,
         {100, 931},
         button,
         QRect(),
         {100, 931}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BindMenu::PlaceMenu(c.placement, c.point, c.anchor, size, c.screen), c.corner)
            << c.what;
    }
}

TEST_F(BindMenuTest, NearTheScreensBottomTheMenuOpensAboveItsButton)
{
    AddNine();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    host_->move(kHostAt.x(), screen.bottom() - 80);
    ShowHost();
    ClickButton();
    BindMenu* menu = Menu();
    ASSERT_TRUE(menu->isVisible());
    EXPECT_TRUE(screen.contains(menu->geometry())) << menu->geometry().y();
    EXPECT_EQ(menu->geometry().bottom() + 1, button_->mapToGlobal(QPoint(0, 0)).y());
    menu->CloseMenu();
}

TEST_F(BindMenuTest, AMenuOfItsOwnOpensBesideItsAnchorNeverOverIt)
{
    // As a tray menu: no combo button, the main window as parent, an icon as the anchor.
    ShowHost();
    BindMenu menu(host_.get(), QRect(0, 0, 120, 10));
    menu.AddEntry(1, QStringLiteral("Open"));
    menu.AddEntry(2, QStringLiteral("Exit"));
    const QRect icon(700, 2, 24, 24);  // in a panel along the top of the 800×600 screen
    menu.ShowMenuBeside(BindMenu::kPlaceAboveRight, icon.topRight() + QPoint(1, 0), icon);
    ASSERT_TRUE(menu.isVisible());
    EXPECT_FALSE(menu.geometry().intersects(icon)) << menu.geometry().y();
    EXPECT_EQ(menu.geometry().top(), icon.bottom() + 1);
    menu.CloseMenu();
}

TEST_F(BindMenuTest, ReopenGuardAndDisabledMenu)
{
    AddNine();
    ShowHost();
    ClickButton();
    ASSERT_TRUE(Menu()->isVisible());
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return button_->LastSeenOpen() == clock_.TickCount(); }, 2000));

    // The click on the button itself closes the menu and does not open it again.
    clock_.Advance(std::chrono::milliseconds(150));
    signals_.clear();
    ClickButton();
    EXPECT_FALSE(Menu()->isVisible());
    EXPECT_EQ(signals_, (Signals{"menuClosed"}));

    // 200 ms after it was last seen open a click opens it again.
    clock_.Advance(std::chrono::milliseconds(50));
    ClickButton();
    EXPECT_TRUE(Menu()->isVisible());
    Menu()->CloseMenu();

    button_->SetMenuEnabled(false);
    clock_.Advance(std::chrono::milliseconds(1000));
    ClickButton();
    EXPECT_FALSE(Menu()->isVisible());
}

TEST_F(BindMenuTest, OpensUpwardWhenAsked)
{
    AddNine();
    button_->SetOpenUpward(true);
    ShowHost();
    ClickButton();
    ASSERT_TRUE(Menu()->isVisible());
    EXPECT_EQ(Menu()->geometry().bottom() + 1, button_->mapToGlobal(QPoint(0, 0)).y());
    EXPECT_EQ(Menu()->geometry().left(), button_->mapToGlobal(QPoint(0, 0)).x());
    Menu()->CloseMenu();
}

TEST_F(BindMenuTest, CaptionWhiteHoverYellowSelectionAndAccessibleValue)
{
    AddNine();
    ShowHost();
    button_->SelectMenuItem(2107);
    EXPECT_EQ(button_->Caption(), QStringLiteral("Scroll Down"));
    button_->SelectMenuItem(4242);  // not in the menu: nothing changes
    EXPECT_EQ(button_->Caption(), QStringLiteral("Scroll Down"));
    EXPECT_EQ(button_->CurrentId(), 2107);
    EXPECT_EQ(button_->Modifiers(), -1);

    QTest::mouseMove(host_.get(), kOnHostElsewhere);
    QImage shot = host_->grab(kPlace).toImage();
    EXPECT_TRUE(test::ContainsColor(shot, 0xFFFFFF, 8));
    EXPECT_FALSE(test::ContainsColor(shot, 0xFDC415, 8));
    QTest::mouseMove(host_.get(), kOnButton);
    ASSERT_EQ(button_->State(), 1);
    shot = host_->grab(kPlace).toImage();
    EXPECT_TRUE(test::ContainsColor(shot, 0xFDC415, 8));
    EXPECT_TRUE(test::ContainsColor(shot, kHoverPicture));
    EXPECT_FALSE(test::ContainsColor(shot, 0xFFFFFF, 8));

    button_->SetBinding(QStringLiteral("CTRL+A"), 1067, 1);
    EXPECT_EQ(button_->Caption(), QStringLiteral("CTRL+A"));
    EXPECT_EQ(button_->CurrentId(), 1067);
    EXPECT_EQ(button_->Modifiers(), 1);
    EXPECT_TRUE(signals_.empty());  // set directly, no report

    button_->setAccessibleName(QStringLiteral("Button 3"));
    QAccessibleInterface* access = QAccessible::queryAccessibleInterface(button_);
    ASSERT_NE(access, nullptr);
    EXPECT_EQ(access->text(QAccessible::Name), QStringLiteral("Button 3"));
    EXPECT_EQ(access->text(QAccessible::Value), QStringLiteral("CTRL+A"));
}

}  // namespace
}  // namespace vx7
