// The main window's rules on the offscreen platform, against the real emulator. The channel
// runs on a fake clock, so an apply's fixed waits cost nothing here.
#include "main_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>
#include <QToolTip>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include "config_app.h"
#include "gate_clock.h"
#include "help_page.h"
#include "message_popup.h"
#include "no_mouse_page.h"
#include "sim_process.h"
#include "support_page.h"
#include "tray_menu.h"
#include "vx7/base/program_folders.h"
#include "vx7/device/sim_transport.h"
#include "vx7/layout/windows.h"
#include "vx7/pages/bind_button.h"
#include "vx7/pages/bind_menu.h"
#include "vx7/pages/button_page.h"
#include "vx7/pages/sensor_page.h"
#include "vx7/profiles/profile_store.h"
#include "vx7/profiles/settings_block.h"
#include "vx7/skin/focus_ring.h"
#include "vx7/skin/skin_common.h"
#include "vx7/skin/skin_images.h"
#include "vx7/skin/skinned_edit.h"

namespace vx7 {
namespace {

namespace main_window = layout::main_window;

std::vector<std::uint8_t> ParseHex(const std::string& text)
{
    std::string digits;
    for (char c : text) {
        if (std::isxdigit(static_cast<unsigned char>(c))) digits += c;
    }
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2) {
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

std::vector<std::uint8_t> BlockBytes(const ProfileRecord& record)
{
    const SettingsBlock block = ProfileToBlock(record);
    return {block.begin(), block.end()};
}

TEST(MouseDevicePath, MatchesTheIdsAfterTheFirstCharacter)
{
    struct Case {
        const char* path;
        bool mouse;
    };
    const Case cases[] = {
        {"/devices/pci0000:00/usb1/1-1/1-1:1.2/0003:22D4:1803.0004/hidraw/hidraw2", true},
        {"\\\\?\\hid#vid_22d4&pid_1803&mi_02#7&1", true},
        {"/devices/x/0003:22D4:1802.0001/hidraw/hidraw0", false},  // the boot loader
        {"/devices/x/0003:046D:1803.0001/hidraw/hidraw0", false},  // 1803 alone
        {"22D4:1803", false},                                      // vendor at the very start
        {"x1803/22d4", true},                                      // order does not matter
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsMouseDevicePath(c.path), c.mouse) << c.path;
}

TEST(CommandLine, OnlyHelpAndVersionChangeAnything)
{
    struct Case {
        std::vector<const char*> argv;
        CommandLineRequest request;
    };
    const Case cases[] = {
        {{"vx7-config"}, CommandLineRequest::Run},
        {{"vx7-config", "--help"}, CommandLineRequest::Help},
        {{"vx7-config", "-h"}, CommandLineRequest::Help},
        {{"vx7-config", "--version"}, CommandLineRequest::Version},
        {{"vx7-config", "--bogus", "file"}, CommandLineRequest::Run},
        {{"vx7-config", "--", "--help"}, CommandLineRequest::Run},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseCommandLine(static_cast<int>(c.argv.size()), c.argv.data()), c.request)
            << c.argv.back();
    }
    EXPECT_TRUE(VersionText().startsWith("vx7-config "));
}

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sim_.Running());
        const std::filesystem::path resources = programFolder_.Path() / "Resources";
        std::filesystem::create_directories(resources);
        std::filesystem::create_directories(dataFolder());
        std::ofstream(resources / "Config.ini")
            << "[ConfigData]\nDataPath=" << dataFolder().string() << "\n";
    }

    void TearDown() override
    {
        window_.reset();
        EXPECT_TRUE(skinFailures_ == 0) << "a skin sheet failed to load";
    }

    std::filesystem::path dataFolder() const { return programFolder_.Path() / "data"; }

    // The window built, with the test's hooks, and not yet shown.
    void Build()
    {
        MainWindowHooks hooks;
        hooks.showMessage = [this](const QString& text) { messages_.push_back(text); };
        hooks.showPopup = [this](int number) {
            popups_.push_back(number);
            return popupAnswer_;
        };
        hooks.trayAvailable = [this] { return trayAvailable_; };
        hooks.quit = [this] { ++quits_; };
        hooks.releaseInstance = [this] { ++releases_; };
        hooks.busyWait = busyWait_;
        Clock& clock = gateClock_   ? static_cast<Clock&>(*gateClock_)
                       : realClock_ ? static_cast<Clock&>(*realClock_)
                                    : clock_;
        window_ = std::make_unique<MainWindow>(
            MainWindowContext{transport_, clock, model_, settings_, profile_, skin_,
                              programFolder_.Path().string()},
            std::move(hooks));
        window_->OnInitDialog();
    }

    // The window as the program opens it; unless told otherwise, once the mouse has been read.
    void Start(bool waitForTheRead = true)
    {
        Build();
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
        if (waitForTheRead) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return window_->StartupReadEnded(); }, 10000));
        }
    }

    SkinnedButton* Tab(int id) const { return window_->Button(id); }

    void Click(QWidget* widget)
    {
        QTest::mouseMove(widget);
        QTest::mouseClick(widget, Qt::LeftButton);
    }

    bool WaitForPage(QWidget* page, int ms = 5000)
    {
        return QTest::qWaitFor([&] { return window_->VisiblePage() == page; }, ms);
    }

    bool WaitForApplies()
    {
        return QTest::qWaitFor([&] { return !window_->ApplyRunning(); }, 10000);
    }

    std::vector<std::uint8_t> MouseBlock() { return ParseHex(sim_.Ctl("dump-block")); }

    // The record as the pages will give it back at the next save.
    void ShowOnPages(const ProfileRecord& record) { window_->ShowRecordOnPages(record); }

    test::SimProcess sim_;
    test::TempDir programFolder_;
    SimTransport transport_{sim_.Socket()};
    FakeClock clock_;
    HidChannel channel_{transport_, clock_};
    ModelConstants model_;
    ProgramSettings settings_;
    ProfileRecord profile_;
    int skinFailures_ = 0;
    SkinImageSet skin_{QStringLiteral(VX7_BUILD_DIR "/opt/vx7/Resources"),
                       SkinFailureHooks{[this] { ++skinFailures_; }, [] {}}};
    std::vector<QString> messages_;
    std::vector<int> popups_;
    int popupAnswer_ = 1;
    bool trayAvailable_ = true;
    int quits_ = 0;
    int releases_ = 0;
    // Set by tests whose waits on another program's hold must take real time.
    std::optional<RealClock> realClock_;
    // Set by tests that need a wait on another program in progress for as long as they look.
    std::optional<test::GateClock> gateClock_;
    std::optional<Milliseconds> busyWait_;
    std::unique_ptr<MainWindow> window_;
};

// The window's event loop answering: the ticks of a 10 ms timer that came while a condition held
// (the window waiting for the mouse). How fast they came is the start-up benchmark's figure.
class LoopTicks {
public:
    explicit LoopTicks(std::function<bool()> during) : during_(std::move(during))
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] { count_ += during_() ? 1 : 0; });
        timer_.start(10);
    }
    [[nodiscard]] int During() const { return count_; }

private:
    QTimer timer_;
    std::function<bool()> during_;
    int count_ = 0;
};

// Another program holds the mouse; the session waits for it on a real clock, shortened to 3 s.
class HeldMouseWindowTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        realClock_.emplace();
        busyWait_ = std::chrono::milliseconds(3000);
        // The skin's sheets are read before the clock runs: that is no wait on the mouse.
        skin_.EnsureLoaded();
    }

    bool WaitForMessage(const QString& text, int ms = 8000)
    {
        return QTest::qWaitFor(
            [&] { return std::find(messages_.begin(), messages_.end(), text) != messages_.end(); },
            ms);
    }

    const QString busy_ = QStringLiteral("The mouse is busy with another program.");
};

TEST_F(MainWindowTest, WithTheMouseTheButtonPageAndEveryTabAnswer)
{
    Start();
    EXPECT_TRUE(window_->StartedWithMouse());
    EXPECT_EQ(window_->size(), QSize(main_window::kSize.width, main_window::kSize.height));
    EXPECT_EQ(window_->windowTitle(), QStringLiteral("VX7 Configuration Software"));
    EXPECT_TRUE(window_->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(window_->VisiblePage(), window_->buttonPage());
    EXPECT_TRUE(Tab(main_window::kButtonSetting.id)->IsSelected());

    // Every page in its slot, every strip button at its rectangle with its tooltip.
    const std::array<QWidget*, 5> pages{window_->buttonPage(), window_->sensorPage(),
                                        window_->supportPage(), window_->helpPage(),
                                        window_->noMousePage()};
    for (const auto& slot : main_window::kPages) {
        const QWidget* page = pages[static_cast<std::size_t>(slot.page)];
        EXPECT_EQ(page->geometry(),
                  QRect(slot.rect.left, slot.rect.top, slot.rect.Width(), slot.rect.Height()));
    }
    for (const layout::Control& control : main_window::kControls) {
        SkinnedButton* button = Tab(control.id);
        ASSERT_NE(button, nullptr) << control.name;
        EXPECT_EQ(button->geometry(), QRect(control.rect.left, control.rect.top,
                                            control.rect.Width(), control.rect.Height()));
        EXPECT_FALSE(button->toolTip().isEmpty()) << control.name;
        EXPECT_TRUE(button->isEnabled()) << control.name;
        EXPECT_FALSE(button->ImageNormal().isNull()) << control.name;
    }
    EXPECT_EQ(Tab(1004)->toolTip(), QStringLiteral("minimize to system tray"));

    struct Step {
        int tab;
        QWidget* page;
    };
    const Step steps[] = {
        {main_window::kAdvanced.id, window_->sensorPage()},
        {main_window::kAdvanced.id, window_->sensorPage()},  // the shown tab again: nothing changes
        {main_window::kSupport.id, window_->supportPage()},
        {main_window::kHelp.id, window_->helpPage()},
        {main_window::kButtonSetting.id, window_->buttonPage()},
    };
    for (const Step& step : steps) {
        Click(Tab(step.tab));
        EXPECT_EQ(window_->VisiblePage(), step.page) << step.tab;
        for (int tab : {main_window::kButtonSetting.id, main_window::kAdvanced.id,
                        main_window::kSupport.id, main_window::kHelp.id}) {
            EXPECT_EQ(Tab(tab)->IsSelected(), tab == step.tab) << step.tab << " " << tab;
        }
    }
    EXPECT_TRUE(messages_.empty());
}

// The first frame is built of the page on screen alone; the others follow in idle turns once
// it is painted, and a page out of sight holds no background.
TEST_F(MainWindowTest, FirstFrameBuildsOnlyItsPageTheOthersFollow)
{
    for (const bool withMouse : {true, false}) {
        SCOPED_TRACE(withMouse ? "with the mouse" : "without");
        window_.reset();
        sim_.Ctl(withMouse ? "plug" : "unplug");
        Build();
        ASSERT_EQ(window_->BuiltPages().size(), 1u);
        QWidget* first = window_->BuiltPages()[0];
        EXPECT_EQ(first, withMouse ? static_cast<QWidget*>(window_->buttonPage())
                                   : static_cast<QWidget*>(window_->noMousePage()));
        window_->show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return window_->BuiltPages().size() == 5u; }, 5000));
        EXPECT_EQ(window_->VisiblePage(), first);
        for (QWidget* page : window_->BuiltPages()) {
            auto* panel = static_cast<SkinnedPanel*>(page);
            if (page == first) continue;
            EXPECT_TRUE(panel->BackgroundImage().isNull()) << page->accessibleName().toStdString();
        }
    }
    EXPECT_TRUE(messages_.empty());
}

// A page built after the mouse was read shows the reading, and an Apply with the sensor page
// never opened writes back exactly the block that was read.
TEST_F(MainWindowTest, PagesBuiltAfterTheReadShowItAndApplyWritesItBackUnchanged)
{
    ProfileRecord onMouse = StartupProfile();
    onMouse.cpiX[2] = onMouse.cpiY[2] = 3250;
    onMouse.cpiLedColour[1] = 0x00336699;
    {
        auto lock = channel_.LockAccess();
        ASSERT_EQ(WriteMouseBlock(channel_, ProfileToBlock(onMouse), 0), SequenceResult::Ok);
    }
    channel_.CloseHidDevice();
    const std::vector<std::uint8_t> before = MouseBlock();
    const std::uint32_t commits = std::stoul(sim_.Ctl("commit-count"));

    // Not shown: no page but the first is built before the reading arrives.
    Build();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window_->StartupReadEnded(); }, 10000));
    ASSERT_EQ(window_->BuiltPages().size(), 1u);
    const MouseSettings shown = window_->sensorPage()->Settings();
    EXPECT_EQ(shown.steps[2].cpi, 3250);
    EXPECT_EQ(shown.steps[1].colour, SettingsFromRecord(onMouse).steps[1].colour);

    QSignalSpy finished(window_.get(), &MainWindow::applyFinished);
    window_->ApplyActiveProfile();
    ASSERT_TRUE(WaitForApplies());
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished[0][0].toInt(), static_cast<int>(FlowStatus::kDone));
    EXPECT_EQ(MouseBlock(), before);
    EXPECT_GT(std::stoul(sim_.Ctl("commit-count")), commits);
    EXPECT_TRUE(messages_.empty());
}

TEST_F(MainWindowTest, APickInABindMenuReachesTheSavedRecordAndTheWindowStaysUsable)
{
    Start();
    BindButton* row = window_->buttonPage()->Row(3);
    Click(row);
    BindMenu* menu = row->Menu();
    ASSERT_TRUE(menu->isVisible());
    const QPoint entry = menu->FindEntry(2106)->rect.center();  // "Scroll Up"
    QTest::mousePress(menu, Qt::LeftButton, {}, entry);
    QTest::mouseRelease(menu, Qt::LeftButton, {}, entry);
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(row->Caption(), QStringLiteral("Scroll Up"));

    // The window is as it was: not kept above other windows, and its tabs answer.
    EXPECT_FALSE(window_->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    Click(Tab(main_window::kAdvanced.id));
    EXPECT_EQ(window_->VisiblePage(), window_->sensorPage());

    ASSERT_TRUE(window_->SaveActiveProfile().Ok());
    EXPECT_EQ(profile_.buttons[2], (ButtonBinding{2, 1, 1, 0}));
}

TEST_F(MainWindowTest, FollowsRemovalAndArrival)
{
    Start();
    sim_.Ctl("unplug");
    ASSERT_TRUE(WaitForPage(window_->noMousePage()));
    EXPECT_FALSE(window_->MouseConnected());
    for (int tab : {main_window::kButtonSetting.id, main_window::kAdvanced.id,
                    main_window::kSupport.id, main_window::kHelp.id}) {
        EXPECT_FALSE(Tab(tab)->isEnabled()) << tab;
        EXPECT_FALSE(Tab(tab)->IsSelected()) << tab;
    }
    EXPECT_TRUE(Tab(main_window::kMin.id)->isEnabled());
    EXPECT_TRUE(Tab(main_window::kClose.id)->isEnabled());
    // A disabled tab does nothing.
    Click(Tab(main_window::kAdvanced.id));
    EXPECT_EQ(window_->VisiblePage(), window_->noMousePage());

    sim_.Ctl("plug");
    // The arrival waits on a timer: the window keeps answering meanwhile.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window_->ArrivalPending(); }, 5000));
    EXPECT_EQ(window_->VisiblePage(), window_->noMousePage());
    ASSERT_TRUE(WaitForPage(window_->buttonPage()));
    EXPECT_TRUE(window_->MouseConnected());
    EXPECT_TRUE(Tab(main_window::kButtonSetting.id)->IsSelected());
    EXPECT_TRUE(Tab(main_window::kSupport.id)->isEnabled());
}

// A mouse that cuts its replies when it arrives: the window tells that the read failed and why,
// and never shows the zeros where the cut bytes were as the mouse's settings (CPI 0 for 700).
TEST_F(MainWindowTest, CutRepliesAtArrivalAreToldNeverShownAsSettings)
{
    ProfileRecord onMouse = StartupProfile();
    onMouse.cpiX[0] = onMouse.cpiY[0] = 700;
    {
        auto lock = channel_.LockAccess();
        ASSERT_EQ(WriteMouseBlock(channel_, ProfileToBlock(onMouse), 0), SequenceResult::Ok);
    }
    channel_.CloseHidDevice();
    Start();
    ASSERT_EQ(window_->sensorPage()->Settings().steps[0].cpi, 700);
    sim_.Ctl("unplug");
    ASSERT_TRUE(WaitForPage(window_->noMousePage()));
    // The status reply goes whole; each read of the block stops before the CPI steps.
    ASSERT_EQ(sim_.Ctl("short 64 5"), "next 5 replies cut to 64 bytes");
    messages_.clear();
    sim_.Ctl("plug");
    ASSERT_TRUE(WaitForPage(window_->buttonPage()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !messages_.empty(); }, 10000));
    EXPECT_TRUE(messages_.front().contains(
        QStringLiteral("the mouse's reply was cut short: 64 of its 1041 bytes")))
        << messages_.front().toStdString();
    EXPECT_EQ(window_->sensorPage()->Settings().steps[0].cpi, 700);
}

TEST_F(MainWindowTest, ArrivalWhileHiddenShowsTheMousePagesAndReadsIt)
{
    ProfileRecord onMouse = StartupProfile();
    onMouse.cpiX[0] = onMouse.cpiY[0] = 900;
    {
        auto lock = channel_.LockAccess();
        ASSERT_EQ(WriteMouseBlock(channel_, ProfileToBlock(onMouse), 0), SequenceResult::Ok);
    }
    channel_.CloseHidDevice();
    Start();
    Click(Tab(main_window::kClose.id));
    EXPECT_TRUE(window_->isHidden());
    sim_.Ctl("unplug");
    ASSERT_TRUE(WaitForPage(window_->noMousePage()));
    EXPECT_FALSE(window_->MouseConnected());
    // Meanwhile the pages show other settings: the arrival's read must replace them.
    profile_.cpiX[0] = profile_.cpiY[0] = 700;
    window_->ShowRecordOnPages(profile_);

    sim_.Ctl("plug");
    ASSERT_TRUE(WaitForPage(window_->buttonPage()));
    EXPECT_TRUE(window_->isHidden());
    ASSERT_TRUE(QTest::qWaitFor([&] { return profile_.cpiX[0] == 900; }, 5000));
    EXPECT_EQ(window_->sensorPage()->Settings().steps[0].cpi, 900);
    window_->ShowFromOutside();
    EXPECT_TRUE(window_->isVisible());
    for (int tab : {main_window::kButtonSetting.id, main_window::kAdvanced.id,
                    main_window::kSupport.id, main_window::kHelp.id}) {
        EXPECT_TRUE(Tab(tab)->isEnabled()) << tab;
    }
    EXPECT_TRUE(Tab(main_window::kButtonSetting.id)->IsSelected());
    Click(Tab(main_window::kAdvanced.id));
    EXPECT_EQ(window_->VisiblePage(), window_->sensorPage());

    // A removal while hidden is followed as before.
    Click(Tab(main_window::kClose.id));
    sim_.Ctl("unplug");
    ASSERT_TRUE(WaitForPage(window_->noMousePage()));
    EXPECT_FALSE(Tab(main_window::kAdvanced.id)->isEnabled());
}

TEST_F(MainWindowTest, StartsWithoutTheMouseOnTheNoMousePage)
{
    sim_.Ctl("unplug");
    Start();
    EXPECT_FALSE(window_->StartedWithMouse());
    EXPECT_EQ(window_->VisiblePage(), window_->noMousePage());
    EXPECT_FALSE(Tab(main_window::kHelp.id)->isEnabled());
    sim_.Ctl("plug");
    ASSERT_TRUE(WaitForPage(window_->buttonPage()));
}

TEST_F(MainWindowTest, KeysAndCloseRulesWithAndWithoutTray)
{
    Start();
    QTest::keyClick(window_.get(), Qt::Key_Escape);
    QTest::keyClick(window_.get(), Qt::Key_Return);
    QTest::keyClick(window_.get(), Qt::Key_Enter);
    EXPECT_TRUE(window_->isVisible());
    window_->close();  // the window manager's close
    EXPECT_TRUE(window_->isVisible());
    EXPECT_EQ(quits_, 0);

    Click(Tab(main_window::kMin.id));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window_->isMinimized(); }, 2000));
    window_->showNormal();

    Click(Tab(main_window::kClose.id));
    EXPECT_TRUE(window_->isHidden());
    EXPECT_EQ(quits_, 0);
    window_->ShowFromOutside();
    EXPECT_TRUE(window_->isVisible());

    // No notification area: Close and the window manager's close end the program.
    trayAvailable_ = false;
    window_->close();
    EXPECT_EQ(quits_, 1);
}

// The strip by keyboard alone: the window holds the keys at first with no control ringed, Tab
// walks the tabs, Min and Close and on into the page, Ctrl+Tab and Ctrl+Page Up/Down switch
// pages from wherever the focus is.
TEST_F(MainWindowTest, KeyboardReachesTheStripAndSwitchesPages)
{
    focus_ring::SetVisible(false);
    Start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window_->isActiveWindow(); }, 2000));
    EXPECT_EQ(QApplication::focusWidget(), window_.get());
    EXPECT_FALSE(focus_ring::Visible());
    const auto key = [](int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, static_cast<Qt::Key>(k), modifiers);
    };

    const QImage plainTab = Tab(main_window::kAdvanced.id)->grab().toImage();
    std::vector<int> walked;
    for (int i = 0; i < 6; ++i) {
        key(Qt::Key_Tab);
        auto* button = qobject_cast<SkinnedButton*>(QApplication::focusWidget());
        walked.push_back(button ? button->controlId() : -1);
    }
    EXPECT_EQ(walked, (std::vector<int>{main_window::kButtonSetting.id, main_window::kAdvanced.id,
                                        main_window::kSupport.id, main_window::kHelp.id,
                                        main_window::kMin.id, main_window::kClose.id}));
    key(Qt::Key_Tab);  // into the page shown
    EXPECT_TRUE(window_->buttonPage()->isAncestorOf(QApplication::focusWidget()));
    EXPECT_TRUE(focus_ring::Visible());
    EXPECT_EQ(Tab(main_window::kAdvanced.id)->grab().toImage(), plainTab);  // no focus, no ring

    struct Switch {
        int key;
        Qt::KeyboardModifiers modifiers;
        QWidget* page;
        int tab;
    };
    const std::vector<Switch> switches{
        {Qt::Key_Tab, Qt::ControlModifier, window_->sensorPage(), main_window::kAdvanced.id},
        {Qt::Key_PageDown, Qt::ControlModifier, window_->supportPage(), main_window::kSupport.id},
        {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, window_->sensorPage(),
         main_window::kAdvanced.id},
        {Qt::Key_PageUp, Qt::ControlModifier, window_->buttonPage(),
         main_window::kButtonSetting.id},
        {Qt::Key_PageUp, Qt::ControlModifier, window_->helpPage(), main_window::kHelp.id},
        {Qt::Key_Tab, Qt::ControlModifier, window_->buttonPage(), main_window::kButtonSetting.id},
    };
    for (const Switch& s : switches) {
        key(s.key, s.modifiers);
        EXPECT_EQ(window_->VisiblePage(), s.page) << s.key;
        EXPECT_TRUE(Tab(s.tab)->IsSelected()) << s.key;
        EXPECT_EQ(QApplication::focusWidget(), Tab(s.tab)) << s.key;
    }
    // The focused tab wears the ring.
    key(Qt::Key_Tab, Qt::ControlModifier);
    const QImage ringed = Tab(main_window::kAdvanced.id)->grab().toImage();
    EXPECT_EQ(ringed.pixel(ringed.width() / 2, 1), focus_ring::kColour);

    // From inside a CPI field too, and its arrows stay its own.
    SkinnedEdit* cpi = window_->sensorPage()->CpiEdit(1);
    cpi->setFocus(Qt::TabFocusReason);
    cpi->setText(QStringLiteral("800"));
    key(Qt::Key_Up);
    EXPECT_EQ(cpi->text(), QStringLiteral("850"));
    key(Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(window_->VisiblePage(), window_->supportPage());

    // Min and Close answer Space.
    Tab(main_window::kMin.id)->setFocus(Qt::TabFocusReason);
    key(Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window_->isMinimized(); }, 2000));
    window_->showNormal();
    Tab(main_window::kClose.id)->setFocus(Qt::TabFocusReason);
    key(Qt::Key_Space);
    EXPECT_TRUE(window_->isHidden());
    EXPECT_EQ(quits_, 0);
}

// Without the mouse every tab is disabled: the switching keys change nothing.
TEST_F(MainWindowTest, TabSwitchingSkipsDisabledTabs)
{
    sim_.Ctl("unplug");
    Start();
    QTest::keyClick(window_.get(), Qt::Key_Tab, Qt::ControlModifier);
    QTest::keyClick(window_.get(), Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(window_->VisiblePage(), window_->noMousePage());
}

TEST_F(MainWindowTest, CloseWithoutTrayEnds)
{
    trayAvailable_ = false;
    Start();
    Click(Tab(main_window::kClose.id));
    EXPECT_EQ(quits_, 1);
}

TEST_F(MainWindowTest, TrayIconAndMenu)
{
    Start();
    ASSERT_NE(window_->TrayIcon(), nullptr);
    EXPECT_EQ(window_->TrayIcon()->toolTip(), QStringLiteral("VX7 Configuration Software"));
    EXPECT_FALSE(window_->TrayIcon()->icon().isNull());
    ASSERT_NE(window_->TrayMenu(), nullptr);
    const QList<QAction*> actions = window_->TrayMenu()->actions();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("Config Mouse"));
    EXPECT_EQ(actions[1]->text(), QStringLiteral("Exit Software"));

    // A single click (what StatusNotifierItem hosts send) and a double-click both show.
    for (const auto reason : {QSystemTrayIcon::Trigger, QSystemTrayIcon::DoubleClick}) {
        window_->hide();
        emit window_->TrayIcon()->activated(reason);
        EXPECT_TRUE(window_->isVisible()) << reason;
    }
    window_->hide();
    emit window_->TrayIcon()->activated(QSystemTrayIcon::MiddleClick);
    EXPECT_TRUE(window_->isHidden());
    actions[0]->trigger();
    EXPECT_TRUE(window_->isVisible());

    // The icon's right click opens the menu beside the icon; the right button picks nothing.
    window_->hide();
    QCursor::setPos(640, 500);
    emit window_->TrayIcon()->activated(QSystemTrayIcon::Context);
    QMenu* menu = window_->TrayMenu();
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 2000));
    EXPECT_FALSE(menu->geometry().intersects(TrayIconMenu::AssumedIcon(QPoint(640, 500))))
        << menu->geometry().x() << "," << menu->geometry().y();
    for (QAction* action : actions) {
        const QPoint at = menu->actionGeometry(action).center();
        QTest::mouseMove(menu, at);
        QTest::mouseClick(menu, Qt::RightButton, {}, at);
    }
    QTest::qWait(100);
    EXPECT_TRUE(window_->isHidden());
    EXPECT_EQ(quits_, 0);
    const QPoint configMouse = menu->actionGeometry(actions[0]).center();
    QTest::mouseMove(menu, configMouse);
    QTest::mouseClick(menu, Qt::LeftButton, {}, configMouse);
    EXPECT_TRUE(window_->isVisible());

    window_->hide();
    actions[1]->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return quits_ == 1; }, 2000));
}

// The icon's menu is the bind menu's picture: the same frame, ground, font and entry rows.
TEST_F(MainWindowTest, TrayMenuLooksAndLaysOutLikeTheBindMenu)
{
    Start();
    auto* menu = static_cast<TrayIconMenu*>(window_->TrayMenu());
    const QSize size = menu->sizeHint();
    menu->resize(size);
    const QList<QAction*> actions = menu->actions();
    const int row = QFontMetrics(CreateSkinFont(16)).height();
    EXPECT_EQ(size.height(), 2 * row + 2 * BindMenu::kMargin);
    EXPECT_GE(size.width(), TrayIconMenu::kWidth);
    for (int i = 0; i < actions.size(); ++i) {
        // The rows the pointer picks are the rows painted.
        const QRect entry = menu->actionGeometry(actions[i]);
        EXPECT_EQ(entry.top(), BindMenu::kMargin + i * row) << i;
        EXPECT_EQ(entry.height(), row) << i;
    }

    BindMenu bind(window_.get(), QRect(0, 0, size.width(), 10));
    bind.AddEntry(300, QStringLiteral("Config Mouse"));
    bind.AddEntry(301, QStringLiteral("Exit Software"));
    bind.ShowMenu(BindMenu::kPlaceBelow, 0, 0);
    ASSERT_EQ(bind.size(), size);
    const QImage expected = bind.grab().toImage().convertToFormat(QImage::Format_RGB32);
    bind.CloseMenu();
    const QImage painted = menu->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(painted, expected);
}

// Beside the icon wherever the tray is, inside the screen's free area, never over the icon.
TEST(TrayIconMenuPlacement, BesideTheIconNeverOverIt)
{
    const QSize menu(105, 40);
    const QRect screen(0, 0, 1280, 1024);
    struct Case {
        const char* tray;
        QRect icon;
        QRect available;
    };
    const Case cases[] = {
        {"bottom right, panel reserved", QRect(1250, 996, 24, 24), QRect(0, 0, 1280, 992)},
        {"bottom right, panel not reserved", QRect(1250, 996, 24, 24), screen},
        {"top left", QRect(2, 2, 24, 24), QRect(0, 30, 1280, 994)},
        {"left edge, middle", QRect(0, 500, 32, 32), QRect(36, 0, 1244, 1024)},
        {"right edge, top", QRect(1248, 0, 32, 32), QRect(0, 0, 1244, 1024)},
        {"unknown, pointer at the corner", TrayIconMenu::AssumedIcon(QPoint(1279, 1023)), screen},
    };
    for (const Case& c : cases) {
        const QRect placed(TrayIconMenu::PlaceBeside(menu, c.icon, c.available, screen), menu);
        EXPECT_TRUE(c.available.contains(placed)) << c.tray;
        EXPECT_FALSE(placed.intersects(c.icon)) << c.tray;
    }
    // The usual bottom tray: above the icon, right edges aligned.
    const QRect icon(1200, 996, 24, 24);
    EXPECT_EQ(TrayIconMenu::PlaceBeside(menu, icon, screen, screen),
              QPoint(icon.right() - 104, icon.top() - TrayIconMenu::kGap - 40));
}

// Without a notification area Close ends the program, and its tooltip and the help page say so;
// with one, the texts are the pictures' own.
TEST_F(MainWindowTest, CloseTextsFollowTheNotificationArea)
{
    Start();
    SkinnedButton* close = Tab(main_window::kClose.id);
    const auto tooltip = [&] {
        QHelpEvent ask(QEvent::ToolTip, QPoint(4, 4), close->mapToGlobal(QPoint(4, 4)));
        QApplication::sendEvent(close, &ask);
        QTimer::singleShot(0, [] { QToolTip::hideText(); });
        return close->toolTip();
    };
    const auto helpShot = [&] {
        Click(Tab(main_window::kButtonSetting.id));
        Click(Tab(main_window::kHelp.id));
        EXPECT_EQ(window_->VisiblePage(), window_->helpPage());
        return window_->helpPage()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    EXPECT_EQ(tooltip(), QStringLiteral("minimize to system tray"));
    const QImage withTray = helpShot();
    EXPECT_TRUE(window_->helpPage()->CloseEndsNote() == nullptr ||
                window_->helpPage()->CloseEndsNote()->isHidden());

    trayAvailable_ = false;
    EXPECT_EQ(tooltip(), QStringLiteral("exit the program"));
    const QImage without = helpShot();
    QWidget* note = window_->helpPage()->CloseEndsNote();
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(note->accessibleName(), QStringLiteral("CLOSING THE WINDOW ENDS THE PROGRAM"));
    // Only the note's words changed: the rest of the page is the picture.
    const QRect words = note->geometry();
    int changedInside = 0;
    int changedOutside = 0;
    for (int y = 0; y < withTray.height(); ++y) {
        for (int x = 0; x < withTray.width(); ++x) {
            if (withTray.pixel(x, y) == without.pixel(x, y)) continue;
            ++(words.contains(x, y) ? changedInside : changedOutside);
        }
    }
    EXPECT_GT(changedInside, 500);
    EXPECT_EQ(changedOutside, 0);
    // The note's ground is the card's: its edge columns match the picture's.
    for (int y = words.top(); y <= words.bottom(); ++y) {
        EXPECT_LE(std::abs(qGray(without.pixel(words.right(), y)) -
                           qGray(withTray.pixel(words.right() + 1, y))),
                  2)
            << y;
    }

    trayAvailable_ = true;
    // Focus on Close words it too: a screen reader reads the tooltip.
    QFocusEvent focus(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(close, &focus);
    EXPECT_EQ(close->toolTip(), QStringLiteral("minimize to system tray"));
    EXPECT_EQ(tooltip(), QStringLiteral("minimize to system tray"));
    EXPECT_EQ(helpShot(), withTray);
}

TEST_F(MainWindowTest, OnlyTheWindowSurfaceDrags)
{
    Start();
    window_->move(0, 0);
    const auto drag = [&](QWidget* target, QPoint at) {
        const QPoint global = target->mapToGlobal(at);
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(global), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
        const QPoint to = global + QPoint(40, 30);
        QMouseEvent move(QEvent::MouseMove, QPointF(target->mapFromGlobal(to)), QPointF(to),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(target->mapFromGlobal(to)),
                            QPointF(to), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(target, &release);
    };
    // A press on the page passes up to the window, which leaves it alone.
    drag(window_->buttonPage(), QPoint(500, 500));
    EXPECT_EQ(window_->pos(), QPoint(0, 0));
    // The strip between the tabs is the window's own surface.
    drag(window_.get(), QPoint(280, 60));
    EXPECT_EQ(window_->pos(), QPoint(40, 30));
}

TEST_F(MainWindowTest, ApplyWritesTheRecordAsItStoodAtThePress)
{
    Start();
    ProfileRecord first = profile_;
    first.cpiX[0] = first.cpiY[0] = 1200;
    first.liftOffCode = kLiftOff3mm;
    profile_ = first;
    ShowOnPages(profile_);
    QSignalSpy finished(window_.get(), &MainWindow::applyFinished);
    window_->ApplyActiveProfile();
    EXPECT_TRUE(window_->ApplyRunning());
    EXPECT_EQ(window_->cursor().shape(), Qt::BusyCursor);

    ProfileRecord second = profile_;
    second.cpiX[1] = second.cpiY[1] = 2400;
    second.smoothing = 1;
    profile_ = second;
    ShowOnPages(profile_);
    window_->ApplyActiveProfile();
    // A change that no Apply took never reaches the mouse.
    profile_.cpiX[2] = profile_.cpiY[2] = 9000;

    ASSERT_TRUE(WaitForApplies());
    ASSERT_EQ(finished.size(), 2);
    EXPECT_EQ(finished[0][0].toInt(), static_cast<int>(FlowStatus::kDone));
    EXPECT_EQ(finished[1][0].toInt(), static_cast<int>(FlowStatus::kDone));
    EXPECT_EQ(MouseBlock(), BlockBytes(second));
    EXPECT_NE(BlockBytes(first), BlockBytes(second));
    EXPECT_NE(window_->cursor().shape(), Qt::BusyCursor);
    EXPECT_TRUE(messages_.empty());
    EXPECT_TRUE(popups_.empty());

    // The profile file holds the second apply's values.
    ProfileRecord saved = StartupProfile();
    ASSERT_EQ(LoadSavedProfile(saved, dataFolder().string()), 1);
    EXPECT_EQ(saved.cpiX[1], 2400);
    EXPECT_EQ(saved.smoothing, 1);
    EXPECT_EQ(BlockBytes(saved), BlockBytes(second));
}

TEST_F(MainWindowTest, ApplyFailuresAreToldOnTheWindowsThread)
{
    Start();
    struct Case {
        const char* fault;  // emulator control line before the apply, or none
        bool unplug;
        std::vector<QString> messages;
        std::vector<int> popups;
    };
    // write-fault is a transient class: the channel's retry absorbs one.
    const Case cases[] = {
        {"fail 1 write-fault", false, {}, {}},
        {"fail 1 general", false, {QStringLiteral("Apply Failed")}, {}},
        {"fail 3 access-denied", false, {QStringLiteral("Apply Failed")}, {}},
        {nullptr, true, {}, {kSysMsgNoMouse}},
    };
    for (const Case& c : cases) {
        messages_.clear();
        popups_.clear();
        if (c.fault != nullptr) sim_.Ctl(c.fault);
        if (c.unplug) sim_.Ctl("unplug");
        window_->ApplyActiveProfile();
        ASSERT_TRUE(WaitForApplies());
        // "Apply Failed" stays the first line; the step that failed and why follow it.
        std::vector<QString> firstLines;
        for (const QString& message : messages_) {
            firstLines.push_back(message.section(QLatin1Char('\n'), 0, 0));
            EXPECT_FALSE(message.section(QLatin1Char('\n'), 1).trimmed().isEmpty())
                << message.toStdString();
        }
        EXPECT_EQ(firstLines, c.messages) << (c.fault ? c.fault : "unplugged");
        EXPECT_EQ(popups_, c.popups) << (c.fault ? c.fault : "unplugged");
    }
    EXPECT_TRUE(window_->isVisible());
}

TEST_F(MainWindowTest, FailedSaveIsToldAndTheMouseStillWritten)
{
    Start();
    // The data folder becomes a file: nothing can be saved under it.
    std::filesystem::remove_all(dataFolder());
    std::ofstream(dataFolder()) << "x";
    profile_.cpiX[3] = profile_.cpiY[3] = 4800;
    ShowOnPages(profile_);
    window_->ApplyActiveProfile();
    ASSERT_TRUE(WaitForApplies());
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_TRUE(messages_[0].contains(QStringLiteral("could not be saved")))
        << messages_[0].toStdString();
    EXPECT_EQ(MouseBlock(), BlockBytes(profile_));
}

TEST_F(MainWindowTest, RestoreDefaultWritesTheFactoryBlockAndDiscardsEdits)
{
    Start();
    const std::vector<std::uint8_t> factory = MouseBlock();
    profile_.cpiX[0] = profile_.cpiY[0] = 5000;
    ShowOnPages(profile_);
    window_->ApplyActiveProfile();
    ASSERT_TRUE(WaitForApplies());
    ASSERT_NE(MouseBlock(), factory);

    window_->RestoreDefaultProfile();
    ASSERT_TRUE(WaitForApplies());
    EXPECT_EQ(MouseBlock(), factory);
    EXPECT_EQ(profile_.name, std::u16string(kDefaultProfileName));
}

TEST_F(MainWindowTest, ResetAsksFirstAndNeedsTheMouse)
{
    Start();
    const std::vector<std::uint8_t> factory = MouseBlock();
    profile_.cpiX[0] = profile_.cpiY[0] = 5000;
    ShowOnPages(profile_);

    popupAnswer_ = 2;
    // Whether the mouse is there is answered by the session's worker.
    window_->ResetActiveProfile();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !popups_.empty(); }, 5000));
    EXPECT_EQ(popups_, std::vector<int>{kSysMsgResetConfirm});
    EXPECT_EQ(profile_.cpiX[0], 5000);

    popups_.clear();
    popupAnswer_ = 1;
    window_->ResetActiveProfile();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !popups_.empty(); }, 5000));
    ASSERT_TRUE(WaitForApplies());
    EXPECT_EQ(popups_, std::vector<int>{kSysMsgResetConfirm});
    EXPECT_EQ(MouseBlock(), factory);

    popups_.clear();
    sim_.Ctl("unplug");
    window_->ResetActiveProfile();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !popups_.empty(); }, 5000));
    EXPECT_EQ(popups_, std::vector<int>{kSysMsgNoMouse});
}

TEST_F(MainWindowTest, ExitWaitsForTheRunningApply)
{
    Start();
    profile_.cpiX[0] = profile_.cpiY[0] = 6400;
    ShowOnPages(profile_);
    window_->ApplyActiveProfile();
    window_->ExitSoftware();
    EXPECT_EQ(quits_, 1);
    EXPECT_TRUE(window_->isHidden());
    // The write was finished before the program was let go.
    EXPECT_EQ(MouseBlock(), BlockBytes(profile_));
}

TEST_F(MainWindowTest, StartUpLoadsTheSavedProfileAndReadsTheMouseOverIt)
{
    // A profile saved by an earlier run, and a mouse that holds another block.
    ProfileRecord saved = StartupProfile();
    saved.cpiX[0] = saved.cpiY[0] = 700;
    ASSERT_EQ(SaveProfileFiles(saved, dataFolder().string()), 1);
    ProfileRecord onMouse = StartupProfile();
    onMouse.cpiX[0] = onMouse.cpiY[0] = 900;
    {
        auto lock = channel_.LockAccess();
        ASSERT_EQ(WriteMouseBlock(channel_, ProfileToBlock(onMouse), 0), SequenceResult::Ok);
    }
    channel_.CloseHidDevice();

    Start();
    EXPECT_EQ(profile_.cpiX[0], 900);
    EXPECT_EQ(settings_.dataFolder, dataFolder().string());
    EXPECT_EQ(model_.productId, 0x1803);

    // Without the mouse the saved profile stands.
    window_.reset();
    sim_.Ctl("unplug");
    Start();
    EXPECT_EQ(profile_.cpiX[0], 700);
}

// The wait for the other program stands still until the test lets it pass: whatever the
// machine's speed, the window is seen shown and answering while the read waits.
TEST_F(HeldMouseWindowTest, StartUpShowsTheWindowAtOnceAndTellsTheBusyMouse)
{
    gateClock_.emplace();
    test::ForeignHold hold(sim_.Socket());
    ASSERT_TRUE(hold.Locked());
    LoopTicks answering([&] { return window_ && window_->WaitingForMouse(); });
    Start(false);
    // The mouse is there: its page, waiting for it, with Apply off meanwhile.
    EXPECT_TRUE(window_->StartedWithMouse());
    EXPECT_EQ(window_->VisiblePage(), window_->buttonPage());
    // The window shows before the read begins; the wait follows at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window_->WaitingForMouse(); }, 10000));
    EXPECT_EQ(window_->cursor().shape(), Qt::BusyCursor);
    EXPECT_FALSE(Tab(1006)->isEnabled());
    EXPECT_TRUE(messages_.empty());
    // Meanwhile the window answers: its timers run, a tab click acts.
    EXPECT_TRUE(QTest::qWaitFor([&] { return answering.During() > 0; }, 10000));
    Click(Tab(main_window::kHelp.id));
    EXPECT_EQ(window_->VisiblePage(), window_->helpPage());
    Click(Tab(main_window::kButtonSetting.id));
    EXPECT_EQ(window_->VisiblePage(), window_->buttonPage());
    EXPECT_TRUE(window_->WaitingForMouse());
    gateClock_->Open();
    ASSERT_TRUE(WaitForMessage(busy_));
    EXPECT_FALSE(window_->WaitingForMouse());
    EXPECT_TRUE(Tab(1006)->isEnabled());
}

TEST_F(HeldMouseWindowTest, ArrivalWhileHeldShowsTheMouseAndTellsTheBusyMouse)
{
    Start();
    sim_.Ctl("unplug");
    ASSERT_TRUE(WaitForPage(window_->noMousePage()));
    test::ForeignHold hold(sim_.Socket());
    ASSERT_TRUE(hold.Locked());
    LoopTicks answering([&] { return window_->WaitingForMouse(); });
    sim_.Ctl("plug");
    ASSERT_TRUE(WaitForPage(window_->buttonPage(), 3000));
    ASSERT_TRUE(WaitForMessage(busy_));
    EXPECT_GT(answering.During(), 0) << "the window did not answer while it waited";

    // Let go: the next arrival reads the mouse.
    hold.Release();
    messages_.clear();
    sim_.Ctl("unplug");
    ASSERT_TRUE(WaitForPage(window_->noMousePage()));
    sim_.Ctl("plug");
    ASSERT_TRUE(WaitForPage(window_->buttonPage()));
    QTest::qWait(500);
    EXPECT_TRUE(messages_.empty());
}

TEST_F(HeldMouseWindowTest, ApplyWhileHeldWaitsVisiblyThenTellsTheBusyMouse)
{
    Start();
    const std::vector<std::uint8_t> before = MouseBlock();
    test::ForeignHold hold(sim_.Socket());
    ASSERT_TRUE(hold.Locked());
    LoopTicks answering([&] { return window_->WaitingForMouse(); });
    profile_.cpiX[0] = profile_.cpiY[0] = 1500;
    ShowOnPages(profile_);
    window_->ApplyActiveProfile();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window_->WaitingForMouse(); }, 2000));
    EXPECT_EQ(window_->cursor().shape(), Qt::BusyCursor);
    EXPECT_FALSE(Tab(1006)->isEnabled());
    ASSERT_TRUE(WaitForApplies());
    EXPECT_EQ(messages_, std::vector<QString>{busy_});
    EXPECT_EQ(MouseBlock(), before);
    EXPECT_GT(answering.During(), 0) << "the window did not answer while it waited";
}

TEST_F(HeldMouseWindowTest, UpdateDuringAWaitingApplyKeepsTheWindowAnswering)
{
    // A stand-in update program that notes each start.
    const std::filesystem::path tool = FirmwareUpdateProgramPath(programFolder_.Path().string());
    const std::filesystem::path starts = programFolder_.Path() / "starts";
    std::filesystem::create_directories(tool.parent_path());
    std::ofstream(tool) << "#!/bin/sh\necho started >> '" << starts.string() << "'\n";
    std::filesystem::permissions(tool, std::filesystem::perms::owner_all);

    Start();
    test::ForeignHold hold(sim_.Socket());
    ASSERT_TRUE(hold.Locked());
    LoopTicks answering([&] { return window_->WaitingForMouse(); });
    window_->ApplyActiveProfile();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window_->WaitingForMouse(); }, 10000));
    // The clicks act while the apply waits.
    Click(Tab(main_window::kSupport.id));
    ASSERT_EQ(window_->VisiblePage(), window_->supportPage());
    Click(window_->supportPage()->UpdateButton());
    // Asked after the waiting apply, answered when it has ended.
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(starts); }, 20000));
    EXPECT_FALSE(window_->WaitingForMouse());
    EXPECT_GT(answering.During(), 0) << "the window did not answer while it waited";
}

TEST_F(HeldMouseWindowTest, ApplyOverSettingsNotReadFromTheMouseReadsFirst)
{
    {
        test::ForeignHold hold(sim_.Socket());
        ASSERT_TRUE(hold.Locked());
        Start(false);
        ASSERT_TRUE(WaitForMessage(busy_));
    }
    // Meanwhile the other program wrote the mouse.
    ProfileRecord theirs = StartupProfile();
    theirs.cpiX[0] = theirs.cpiY[0] = 900;
    {
        auto lock = channel_.LockAccess();
        ASSERT_EQ(WriteMouseBlock(channel_, ProfileToBlock(theirs), 0), SequenceResult::Ok);
    }
    channel_.CloseHidDevice();

    messages_.clear();
    profile_.cpiX[0] = profile_.cpiY[0] = 5000;
    ShowOnPages(profile_);
    window_->ApplyActiveProfile();
    ASSERT_TRUE(WaitForApplies());
    // Read, shown, told; not written over.
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_TRUE(messages_[0].contains(QStringLiteral("read first"))) << messages_[0].toStdString();
    EXPECT_EQ(MouseBlock(), BlockBytes(theirs));
    EXPECT_EQ(profile_.cpiX[0], 900);

    // Pressed again, over that reading: written.
    messages_.clear();
    profile_.cpiX[0] = profile_.cpiY[0] = 5000;
    ShowOnPages(profile_);
    window_->ApplyActiveProfile();
    ASSERT_TRUE(WaitForApplies());
    EXPECT_TRUE(messages_.empty());
    EXPECT_EQ(MouseBlock(), BlockBytes(profile_));
}

// The apply's wait stands still until the test lets it pass: Exit ends it, never outwaits it.
TEST_F(HeldMouseWindowTest, ExitDuringAWaitingApplyEndsAtOnce)
{
    gateClock_.emplace();
    gateClock_->Open();
    Start();
    const std::vector<std::uint8_t> before = MouseBlock();
    test::ForeignHold hold(sim_.Socket());
    ASSERT_TRUE(hold.Locked());
    gateClock_->Shut();
    profile_.cpiX[0] = profile_.cpiY[0] = 1700;
    ShowOnPages(profile_);
    window_->ApplyActiveProfile();
    window_->ApplyActiveProfile();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window_->WaitingForMouse(); }, 10000));
    window_->ExitSoftware();
    EXPECT_FALSE(gateClock_->OpenedByItself()) << "Exit waited for the other program";
    EXPECT_EQ(releases_, 1);
    EXPECT_EQ(quits_, 1);
    EXPECT_EQ(MouseBlock(), before);
}

}  // namespace
}  // namespace vx7

namespace vx7 {
namespace {

TEST(MainWindowWithoutWatcher, ToldOnceAndRunsOn)
{
    // No emulator behind the socket: nothing to open and nothing to watch.
    test::TempDir folder;
    SimTransport transport((folder.Path() / "absent.sock").string());
    FakeClock clock;
    ModelConstants model;
    ProgramSettings settings;
    ProfileRecord profile;
    SkinImageSet skin(QStringLiteral(VX7_BUILD_DIR "/opt/vx7/Resources"));
    std::vector<QString> messages;
    MainWindowHooks hooks;
    hooks.showMessage = [&](const QString& text) { messages.push_back(text); };
    hooks.showPopup = [](int) { return 2; };
    hooks.trayAvailable = [] { return true; };
    hooks.quit = [] {};
    MainWindow window(
        MainWindowContext{transport, clock, model, settings, profile, skin, folder.Path().string()},
        std::move(hooks));
    window.OnInitDialog();
    // Told in the window's own words, once, while the watcher is tried again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !messages.empty(); }, 5000));
    QTest::qWait(2500);
    EXPECT_EQ(messages, std::vector<QString>{QStringLiteral(
                            "Plugging and unplugging the mouse cannot be watched: the system's "
                            "device notifications do not answer. The program keeps trying.")});
    EXPECT_EQ(window.VisiblePage(), window.noMousePage());
    // Without a settings file the data folder is the XDG data home.
    EXPECT_EQ(settings.dataFolder, GetAppDataFolder());
    EXPECT_EQ(settings.autoStartAP, "0");
}

}  // namespace
}  // namespace vx7
