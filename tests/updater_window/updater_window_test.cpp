// The update window's screens and closing rules, driven by the real update core against the
// in-memory mouse (its clock never waits), on Qt's offscreen platform.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "procedure_fixture.h"
#include "release_versions.h"
#include "unusable_releases.h"
#include "vx7/device/sim_transport.h"
#include "vx7/layout/windows.h"
#include "vx7/skin/focus_ring.h"
#include "vx7/updater_window/update_window.h"
#include "vx7/updater_window/updater_pictures.h"

namespace vx7::test {
namespace {

namespace updater_window = layout::updater_window;
using updater::test::FakeMouse;
using updater::test::Trace;
using updater::test::TraceClock;

QImage Sheet(int id)
{
    return QImage(artwork::UpdaterPicturePath(id));
}

QImage Cut(int id, const layout::Rect& r)
{
    return Sheet(id).copy(r.left, r.top, r.Width(), r.Height());
}

QRect ToQRect(const layout::Rect& r)
{
    return QRect(r.left, r.top, r.Width(), r.Height());
}

bool Same(const QImage& a, const QImage& b)
{
    return a.convertToFormat(QImage::Format_ARGB32) == b.convertToFormat(QImage::Format_ARGB32);
}

// Runs queued calls until `done` holds or a few seconds pass.
template <typename F>
bool Until(F done)
{
    for (int i = 0; i < 500 && !done(); ++i) {
        QCoreApplication::processEvents();
        QTest::qWait(10);
    }
    return done();
}

class UpdaterWindowTest : public ::testing::Test {
protected:
    UpdaterWindowTest()
    {
        updater::test::WriteFile(dir.Path() / "config.ini",
                                 "[VX7]\nVersion=1.10\nName=fw_1.10.bin\n");
        updater::test::WriteImageFile(dir.Path() / "fw_1.10.bin",
                                      updater::test::PatternPayload(3 * kImageBlockSize));
    }

    UpdateWindow& Window()
    {
        if (!window) window = std::make_unique<UpdateWindow>(channel, dir.Path());
        return *window;
    }

    // The window initialised and shown with the mouse present, the preparation done.
    UpdateWindow& Ready()
    {
        UpdateWindow& w = Window();
        w.Open();
        EXPECT_TRUE(Until([&] {
            return w.CurrentScreen() == UpdateWindow::Screen::Ready && w.UpdateButton().isEnabled();
        }));
        return w;
    }

    TempDir dir;
    Trace trace;
    TraceClock clock{trace};
    FakeMouse mouse{trace};
    HidChannel channel{mouse, clock};
    std::unique_ptr<UpdateWindow> window;
};

TEST_F(UpdaterWindowTest, ScreensPlaceEachControlAndCutItsPictures)
{
    UpdateWindow& w = Window();
    w.show();

    struct ButtonLook {
        SkinnedButton* button;
        layout::Rect rect;
        bool enabled;
    };
    struct Case {
        const char* name;
        void (UpdateWindow::*show)();
        const updater_window::Screen& screen;
        std::vector<ButtonLook> buttons;  // shown, with their pictures
        std::vector<QWidget*> hidden;
        bool barShown;
    };
    const std::vector<Case> cases = {
        {"ready",
         &UpdateWindow::ShowReadyScreen,
         updater_window::kReady,
         {{&w.UpdateButton(), updater_window::kReadyUpdate.rect, false},
          {&w.CancelButton(), updater_window::kReadyCancel.rect, false}},
         {&w.CloseButton()},
         true},
        {"success",
         &UpdateWindow::ShowSuccessScreen,
         updater_window::kSuccess,
         {{&w.CancelButton(), updater_window::kSuccessOk.rect, false}},
         {&w.CloseButton(), &w.UpdateButton(), &w.ProgressBar(), &w.LatestVersionLabel()},
         false},
        {"failure",
         &UpdateWindow::ShowFailureScreen,
         updater_window::kFailure,
         {{&w.CancelButton(), updater_window::kFailureOk.rect, true}},
         {&w.CloseButton(), &w.UpdateButton(), &w.ProgressBar(), &w.LatestVersionLabel(),
          &w.CurrentVersionLabel()},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        (w.*c.show)();
        EXPECT_EQ(w.size(), QSize(462, 279));
        EXPECT_TRUE(Same(w.BackgroundImage(), Sheet(c.screen.normalPicture)));
        for (const ButtonLook& b : c.buttons) {
            EXPECT_TRUE(b.button->isVisible());
            EXPECT_EQ(b.button->isEnabled(), b.enabled);
            EXPECT_EQ(b.button->geometry(), ToQRect(b.rect));
            EXPECT_TRUE(Same(b.button->ImageNormal(), Cut(c.screen.normalPicture, b.rect)));
            EXPECT_TRUE(Same(b.button->ImageOver(), Cut(c.screen.hoverPicture, b.rect)));
            EXPECT_TRUE(Same(b.button->ImageDown(), Cut(c.screen.pressedPicture, b.rect)));
            EXPECT_TRUE(b.button->ImageOff().isNull());
        }
        for (QWidget* h : c.hidden)
            EXPECT_FALSE(h->isVisible()) << h->accessibleName().toStdString();
        EXPECT_EQ(w.ProgressBar().isVisible(), c.barShown);
    }
    // The failure screen enables the hidden Close button, as it does Cancel.
    EXPECT_TRUE(w.CloseButton().isEnabled());
}

// A disabled button has no picture of its own: it shows its normal one greyed, and its own
// picture again once enabled.
TEST_F(UpdaterWindowTest, DisabledButtonsAreDrawnDisabled)
{
    UpdateWindow& w = Window();
    w.show();
    w.ShowReadyScreen();
    for (SkinnedButton* button : {&w.UpdateButton(), &w.CancelButton()}) {
        ASSERT_FALSE(button->isEnabled());
        const QImage normal = button->ImageNormal().convertToFormat(QImage::Format_ARGB32);
        const QImage off = button->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        EXPECT_TRUE(Same(off, GreyedImage(normal)));
        EXPECT_FALSE(Same(off, normal));
        long sumOff = 0;
        long sumNormal = 0;
        for (int y = 0; y < off.height(); ++y) {
            for (int x = 0; x < off.width(); ++x) {
                const QRgb p = off.pixel(x, y);
                EXPECT_TRUE(qRed(p) == qGreen(p) && qGreen(p) == qBlue(p)) << x << "," << y;
                sumOff += qGray(p);
                sumNormal += qGray(normal.pixel(x, y));
            }
        }
        EXPECT_LT(sumOff, sumNormal);
        button->setEnabled(true);
        EXPECT_TRUE(Same(button->grab().toImage(), normal));
    }
}

// The window holds the keys at first (Enter and Escape answer the screen); Tab reaches the
// enabled buttons with a ring, Space presses them, Enter on the ready screen still starts
// nothing.
TEST_F(UpdaterWindowTest, KeyboardReachesTheButtonsWithARing)
{
    focus_ring::SetVisible(false);
    UpdateWindow& w = Ready();
    ASSERT_TRUE(Until([&] { return w.isActiveWindow(); }));
    EXPECT_EQ(QApplication::focusWidget(), &w);
    const QImage plain = w.UpdateButton().grab().toImage();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), &w.UpdateButton());
    const QImage ringed = w.UpdateButton().grab().toImage();
    EXPECT_EQ(ringed.pixel(ringed.width() / 2, 1), focus_ring::kColour);
    EXPECT_NE(plain.pixel(plain.width() / 2, 1), focus_ring::kColour);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_FALSE(w.Updating());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), &w.CancelButton());
    EXPECT_TRUE(Same(w.UpdateButton().grab().toImage(), plain));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_TRUE(Until([&] { return !w.isVisible(); }));
}

TEST_F(UpdaterWindowTest, ReadyScreenBarAndLabels)
{
    UpdateWindow& w = Window();
    w.show();
    w.ShowReadyScreen();
    SkinnedProgressBar& bar = w.ProgressBar();
    EXPECT_EQ(bar.geometry(), ToQRect(updater_window::kReadyProgress.rect));
    EXPECT_EQ(bar.RangeMin(), 0);
    EXPECT_EQ(bar.RangeMax(), 100);
    EXPECT_EQ(bar.Position(), 0);
    EXPECT_TRUE(Same(bar.TrackImage(), Cut(204, updater_window::kReadyProgress.rect)));
    EXPECT_TRUE(Same(bar.FillImage(), Cut(203, updater_window::kReadyProgress.rect)));

    struct Label {
        SkinnedLabel* label;
        layout::Rect rect;
        QString text;
    };
    for (const Label& l :
         {Label{&w.CurrentVersionLabel(), updater_window::kReadyCurrentVersion.rect, "-.--"},
          Label{&w.LatestVersionLabel(), updater_window::kReadyLatestVersion.rect, ""}}) {
        SCOPED_TRACE(l.label->accessibleName().toStdString());
        EXPECT_TRUE(l.label->isVisible());
        EXPECT_EQ(l.label->geometry(), ToQRect(l.rect));
        EXPECT_TRUE(Same(l.label->BackgroundImage(), Cut(204, l.rect)));
        EXPECT_EQ(l.label->GetText(), l.text);
        EXPECT_EQ(l.label->TextColor() | 0xFF000000u, 0xFFFFFFFFu);
        EXPECT_TRUE(l.label->CenterHorizontally());
    }

    w.ShowSuccessScreen();
    EXPECT_EQ(w.CurrentVersionLabel().geometry(),
              ToQRect(updater_window::kSuccessCurrentVersion.rect));
    EXPECT_TRUE(Same(w.CurrentVersionLabel().BackgroundImage(),
                     Cut(213, updater_window::kSuccessCurrentVersion.rect)));
}

// The label's white text sits in the middle of its piece of background, both ways.
TEST_F(UpdaterWindowTest, VersionTextIsWhiteAndCentredBothWays)
{
    UpdateWindow& w = Window();
    w.show();
    w.ShowReadyScreen();
    w.LatestVersionLabel().SetText("1.10");
    const QImage shot = w.LatestVersionLabel().grab().toImage();
    const QImage background = Cut(204, updater_window::kReadyLatestVersion.rect);
    int left = shot.width(), right = -1, top = shot.height(), bottom = -1;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (qGray(shot.pixel(x, y)) > qGray(background.pixel(x, y)) + 60) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    ASSERT_GE(right, 0) << "no white text drawn";
    EXPECT_LE(std::abs(left - (shot.width() - 1 - right)), 2);
    EXPECT_LE(std::abs(top - (shot.height() - 1 - bottom)), 2);
}

TEST_F(UpdaterWindowTest, UpdateRunsToTheSuccessScreenWithTheNewVersion)
{
    UpdateWindow& w = Ready();
    EXPECT_EQ(w.CurrentScreen(), UpdateWindow::Screen::Ready);
    EXPECT_EQ(w.CurrentVersionLabel().GetText(), "1.09");
    EXPECT_EQ(w.LatestVersionLabel().GetText(), "1.10");
    EXPECT_TRUE(w.CancelButton().isEnabled());

    QTest::mouseClick(&w.UpdateButton(), Qt::LeftButton);
    ASSERT_TRUE(Until([&] { return w.CurrentVersionLabel().GetText() == "1.10"; }));
    EXPECT_EQ(w.CurrentScreen(), UpdateWindow::Screen::Success);
    EXPECT_TRUE(w.CancelButton().isEnabled());
    EXPECT_FALSE(w.Updating());
    // A second press found nothing to start: the mouse got one update.
    EXPECT_EQ(mouse.Sent(0x03).size(), 1u);

    QSignalSpy finished(&w, &QDialog::finished);
    QTest::keyClick(&w, Qt::Key_Return);
    EXPECT_EQ(finished.count(), 1);
}

// The window opens before the mouse is looked for; the failure screen then stands where it is.
TEST_F(UpdaterWindowTest, WithoutTheMouseTheFailureScreenStandsWhereItOpenedAndOkEnds)
{
    mouse.productId = 0;
    UpdateWindow& w = Window();
    w.Open();
    EXPECT_TRUE(w.isVisible());
    const QPoint opened = w.pos();
    ASSERT_TRUE(Until([&] { return w.CurrentScreen() == UpdateWindow::Screen::Failure; }));
    EXPECT_EQ(w.pos(), opened);
    QSignalSpy finished(&w, &QDialog::finished);
    QTest::mouseClick(&w.CancelButton(), Qt::LeftButton);
    EXPECT_EQ(finished.count(), 1);
}

TEST_F(UpdaterWindowTest, ReadyWindowIsCentredAndEscapeEndsIt)
{
    UpdateWindow& w = Ready();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_LE((w.geometry().center() - screen.center()).manhattanLength(), 2);
    QSignalSpy finished(&w, &QDialog::finished);
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_EQ(finished.count(), 1);
}

// While blocks are written nothing closes the window; after the result OK, Escape or Enter do.
TEST_F(UpdaterWindowTest, NothingClosesTheWindowWhileBlocksAreWritten)
{
    std::mutex m;
    std::condition_variable cv;
    bool writing = false, release = false;
    mouse.status = [&](std::uint8_t command, int) -> std::optional<std::uint8_t> {
        if (command != 0x06) return std::nullopt;
        std::unique_lock lock(m);
        writing = true;
        cv.notify_all();
        cv.wait(lock, [&] { return release; });
        return std::nullopt;
    };
    UpdateWindow& w = Ready();
    QSignalSpy finished(&w, &QDialog::finished);
    QTest::mouseClick(&w.UpdateButton(), Qt::LeftButton);
    {
        std::unique_lock lock(m);
        ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(5), [&] { return writing; }));
    }
    EXPECT_TRUE(w.Updating());
    QTest::keyClick(&w, Qt::Key_Escape);
    QTest::keyClick(&w, Qt::Key_Return);
    EXPECT_FALSE(w.close());
    w.reject();
    QTest::mouseClick(&w.CancelButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(finished.count(), 0);
    EXPECT_TRUE(w.isVisible());
    {
        std::lock_guard lock(m);
        release = true;
    }
    cv.notify_all();
    ASSERT_TRUE(Until([&] { return w.CurrentScreen() == UpdateWindow::Screen::Success; }));
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_EQ(finished.count(), 1);
}

// Closing during the search stops it: the window's end does not wait for the search to give up.
TEST_F(UpdaterWindowTest, ClosingStopsTheSearchAndNoWorkerOutlivesTheWindow)
{
    // As after a presence check that found the mouse, which is gone by the preparation.
    mouse.productId = 0;
    UpdateWindow& w = Window();
    w.ShowReadyScreen();
    w.Updater().StartPreparation();
    w.show();
    ASSERT_TRUE(Until([&] { return mouse.Enumerations() > 10; }));
    EXPECT_TRUE(w.close());
    window.reset();                        // joins the preparation
    EXPECT_LT(mouse.Enumerations(), 210);  // the search's 101 alternating looks did not all run
}

TEST_F(UpdaterWindowTest, PressOnTheSurfaceDragsThePressOnAButtonDoesNot)
{
    UpdateWindow& w = Ready();
    const QPoint start = w.pos();
    QTest::mousePress(&w, Qt::LeftButton, {}, QPoint(50, 50));
    QTest::mouseMove(&w, QPoint(80, 70));
    // The pointer stays where it is; the window moved under it.
    QTest::mouseRelease(&w, Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_EQ(w.pos(), start + QPoint(30, 20));

    const QPoint before = w.pos();
    const QPoint onUpdate = w.UpdateButton().geometry().center();
    QTest::mousePress(&w.UpdateButton(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseMove(&w, onUpdate + QPoint(40, 30));
    QTest::mouseRelease(&w.UpdateButton(), Qt::LeftButton, {}, QPoint(45, 35));
    EXPECT_EQ(w.pos(), before);
}

TEST_F(UpdaterWindowTest, MissingImageIsToldInABoxWithTheProgramsNameAndOk)
{
    std::filesystem::remove(dir.Path() / "fw_1.10.bin");
    QString title, text;
    QMessageBox::StandardButtons buttons;
    UpdateWindow& w = Window();
    auto answer = std::make_shared<QTimer>();
    QObject::connect(answer.get(), &QTimer::timeout, [&] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(top); box && box->isVisible()) {
                title = box->windowTitle();
                text = box->text();
                buttons = box->standardButtons();
                box->accept();
            }
        }
    });
    answer->start(20);
    QSignalSpy shown(&w, &UpdateWindow::messageShown);
    w.Open();
    ASSERT_TRUE(Until([&] { return shown.count() == 1; }));
    EXPECT_EQ(title, "VX7 Firmware Update Tool");
    EXPECT_EQ(text, "Unable open firmware file " +
                        QString::fromStdString((dir.Path() / "fw_1.10.bin").string()) +
                        ": no such file or directory.");
    EXPECT_EQ(buttons, QMessageBox::Ok);
    EXPECT_FALSE(w.UpdateButton().isEnabled());
}

// A picture that cannot be loaded is named in the box, and the program ends with a failure.
TEST_F(UpdaterWindowTest, BrokenPictureIsNamedAndTheProgramEndsWithAFailure)
{
    UpdateWindow::SetPictureLoader([](int id) { return id == 203 ? QImage() : Sheet(id); });
    EXPECT_EQ(UpdateWindow::PictureFailures(),
              QStringLiteral("picture 203 (:/vx7/updater/203.png): cannot be read"));
    QString text, details;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(top); box && box->isVisible()) {
                text = box->text();
                details = box->informativeText();
                box->accept();
            }
        }
    });
    answer.start(20);
    Window().Open();
    QTimer::singleShot(10000, [] { QCoreApplication::exit(7); });
    EXPECT_EQ(QCoreApplication::exec(), 1);
    EXPECT_EQ(text, "UI Load Failed!");
    EXPECT_EQ(details, "picture 203 (:/vx7/updater/203.png): cannot be read");
    UpdateWindow::SetPictureLoader({});
    EXPECT_EQ(UpdateWindow::PictureFailures(), QString());
}

// Posts an event to the user-interface thread every 20 ms from a thread of its own and counts
// those that arrived (the longest time one waited there goes to the test's report only).
class LatencyMeter {
public:
    LatencyMeter()
    {
        poster_ = std::thread([this] {
            while (!stop_.load()) {
                auto* ping = new Ping(Now());
                // Made before the lock is let go; read after it is taken: the hand-over inside
                // Qt is not seen by ThreadSanitizer, this one is.
                {
                    const std::lock_guard made(receiver_.handover);
                }
                QCoreApplication::postEvent(&receiver_, ping);
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
    }
    ~LatencyMeter() { Stop(); }
    // Events still queued are dropped with the receiver.
    void Stop()
    {
        stop_.store(true);
        if (poster_.joinable()) poster_.join();
        QCoreApplication::processEvents();
    }
    [[nodiscard]] long LongestMs() const { return static_cast<long>(receiver_.longestUs / 1000); }
    [[nodiscard]] int Answered() const { return receiver_.answered; }

private:
    static std::int64_t Now()
    {
        return std::chrono::duration_cast<std::chrono::microseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    static constexpr QEvent::Type kPing = QEvent::User;
    // The time it was posted crosses threads inside the event; atomic, as nothing else orders it.
    struct Ping final : QEvent {
        explicit Ping(std::int64_t at) : QEvent(kPing), posted(at) {}
        std::atomic<std::int64_t> posted;
    };
    class Receiver final : public QObject {
    public:
        bool event(QEvent* e) override
        {
            {
                const std::lock_guard taken(handover);
            }
            if (e->type() != kPing) return QObject::event(e);
            longestUs = std::max(longestUs, Now() - static_cast<Ping*>(e)->posted.load());
            ++answered;
            return true;
        }
        std::int64_t longestUs = 0;
        int answered = 0;
        std::mutex handover;
    };

    Receiver receiver_;
    std::atomic<bool> stop_{false};
    std::thread poster_;
};

// Runs the event loop for `ms` milliseconds.
void RunFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Accepts every message box that shows, keeping the last text.
class BoxAnswerer {
public:
    BoxAnswerer()
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (auto* box = qobject_cast<QMessageBox*>(top); box && box->isVisible()) {
                    text = box->text();
                    box->accept();
                }
            }
        });
        timer_.start(20);
    }
    QString text;

private:
    QTimer timer_;
};

// The window against the real emulator while another program keeps the mouse.
class HeldMouseWindowTest : public ::testing::Test {
protected:
    HeldMouseWindowTest()
    {
        updater::test::WriteFile(dir.Path() / "config.ini",
                                 "[VX7]\nVersion=1.10\nName=fw_1.10.bin\n");
        updater::test::WriteImageFile(dir.Path() / "fw_1.10.bin",
                                      updater::test::PatternPayload(3 * kImageBlockSize));
        // Decoded once per run; what is measured here is the wait for the mouse.
        (void)UpdateWindow::Picture(updater_window::kReady.normalPicture);
    }

    SimProcess sim;
    TempDir dir;
    SimTransport transport{sim.Socket()};
    HidChannel channel{transport, SystemClock()};
};

// Opening looks for the mouse on the worker: the window is there at once and answers through
// the presence check and the search, whether the mouse is there or not. (How fast it answers is
// the start-up benchmark's figure.)
TEST_F(HeldMouseWindowTest, WindowShowsAtOnceAndAnswersWhileTheMouseIsLookedFor)
{
    ASSERT_TRUE(sim.Running());
    ForeignHold hold(sim.Socket());
    ASSERT_TRUE(hold.Locked());
    struct Case {
        const char* name;
        bool plugged;
        bool searchOnly;  // the preparation alone, as after a mouse gone since the presence check
        UpdateWindow::Screen screen;
        bool updateEnabled;
    };
    const Case cases[] = {
        {"mouse there", true, false, UpdateWindow::Screen::Ready, true},
        {"no mouse", false, false, UpdateWindow::Screen::Failure, false},
        {"searching", false, true, UpdateWindow::Screen::Ready, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        (void)sim.Ctl(c.plugged ? "plug" : "unplug");
        LatencyMeter meter;
        UpdateWindow w(channel, dir.Path());
        if (c.searchOnly) {
            w.ShowReadyScreen();
            w.show();
            w.Updater().StartPreparation();
        } else {
            w.Open();
        }
        EXPECT_TRUE(w.isVisible());
        // The presence check without a mouse takes 1.5 s; the search looks every 1.5 s. The
        // events posted meanwhile arrive.
        RunFor(2500);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return w.CurrentScreen() == c.screen &&
                       w.UpdateButton().isEnabled() == c.updateEnabled;
            },
            20000));
        meter.Stop();
        EXPECT_GT(meter.Answered(), 0);
        RecordProperty(std::string("longest_wait_ms_") + c.name,
                       static_cast<int>(meter.LongestMs()));
        EXPECT_EQ(w.CurrentScreen(), c.screen);
        EXPECT_EQ(w.UpdateButton().isEnabled(), c.updateEnabled);
    }
}

// Update pressed while another program keeps the mouse: after the wait, the failure screen and
// why, and nothing reached the mouse.
TEST_F(HeldMouseWindowTest, UpdateWhileAnotherProgramKeepsTheMouseSaysItIsBusy)
{
    ASSERT_TRUE(sim.Running());
    ForeignHold hold(sim.Socket());
    ASSERT_TRUE(hold.Locked());
    channel.SetBusyWait(std::chrono::milliseconds(500));
    UpdateWindow w(channel, dir.Path());
    w.Open();
    ASSERT_TRUE(Until([&] { return w.UpdateButton().isEnabled(); }));

    BoxAnswerer boxes;
    LatencyMeter meter;
    QSignalSpy shown(&w, &UpdateWindow::messageShown);
    QTest::mouseClick(&w.UpdateButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.count() == 1; }, 20000));
    meter.Stop();
    EXPECT_GT(meter.Answered(), 0);
    EXPECT_EQ(boxes.text, "The mouse is busy with another program.");
    EXPECT_EQ(w.CurrentScreen(), UpdateWindow::Screen::Failure);
    EXPECT_TRUE(w.CanClose());
    EXPECT_EQ(sim.Ctl("flash-stats"), "begins=0 writes=0 reads=0 finishes=0 firmware=valid");
    EXPECT_EQ(channel.OpenHidDevice(kVendorId, kProductIdNormal), 1);  // never restarted
}

TEST_F(UpdaterWindowTest, CutOutsideItsPictureOrFromNoPictureIsNone)
{
    const QImage sheet = Sheet(204);
    EXPECT_TRUE(CropImage(QImage(), updater_window::kReadyUpdate.rect).isNull());
    EXPECT_TRUE(CropImage(sheet, layout::Rect{400, 200, 463, 279}).isNull());
    EXPECT_EQ(CropImage(sheet, updater_window::kReadyUpdate.rect).size(), QSize(97, 39));
}

// Every unusable release is told in a box naming the file and the reason; the window is left
// with Cancel alone, enabled, and Cancel closes it.
TEST_F(UpdaterWindowTest, UnusableReleaseIsToldAndCancelCloses)
{
    for (const auto& c : updater::test::UnusableReleases(dir.Path(), mouse)) {
        SCOPED_TRACE(c.what);
        mouse.reachesHardware = false;
        updater::test::WriteGoodRelease(dir.Path());
        c.spoil();
        BoxAnswerer boxes;
        UpdateWindow w(channel, dir.Path());
        QSignalSpy shown(&w, &UpdateWindow::messageShown);
        QSignalSpy finished(&w, &QDialog::finished);
        w.Open();
        ASSERT_TRUE(Until(
            [&] { return shown.count() == 1 && w.CurrentVersionLabel().GetText() == "1.09"; }));
        EXPECT_EQ(boxes.text.toStdString(), c.sentence);
        EXPECT_EQ(w.CurrentScreen(), UpdateWindow::Screen::Ready);
        EXPECT_FALSE(w.UpdateButton().isVisible());
        ASSERT_TRUE(w.CancelButton().isVisible());
        ASSERT_TRUE(w.CancelButton().isEnabled());
        QTest::mouseClick(&w.CancelButton(), Qt::LeftButton);
        EXPECT_TRUE(Until([&] { return finished.count() == 1; }));
        EXPECT_FALSE(w.isVisible());
    }
}

// A release whose Version the mouse cannot report: the box says so in one sentence, the label
// shows the Version as written, and only Cancel is offered.
TEST_F(UpdaterWindowTest, VersionTheMouseCannotReportIsRefusedInOneSentence)
{
    for (const std::string version : {"1.10a", "1.1.0", "1.10-beta"}) {
        SCOPED_TRACE(version);
        updater::test::WriteFile(dir.Path() / "config.ini",
                                 "[VX7]\nVersion=" + version + "\nName=fw_" + version + ".bin\n");
        updater::test::WriteImageFile(dir.Path() / ("fw_" + version + ".bin"),
                                      updater::test::PatternPayload(kImageBlockSize));
        BoxAnswerer boxes;
        UpdateWindow w(channel, dir.Path());
        QSignalSpy shown(&w, &UpdateWindow::messageShown);
        w.Open();
        ASSERT_TRUE(Until(
            [&] { return shown.count() == 1 && w.CurrentVersionLabel().GetText() == "1.09"; }));
        EXPECT_EQ(boxes.text.toStdString(), updater::test::UnreportableVersionSentence(
                                                (dir.Path() / "config.ini").string(), version));
        EXPECT_EQ(w.LatestVersionLabel().GetText().toStdString(), version);
        EXPECT_FALSE(w.UpdateButton().isVisible());
        EXPECT_TRUE(w.CancelButton().isEnabled());
        EXPECT_TRUE(mouse.sent.empty());
    }
}

// Written and finished, but the mouse does not come back within the wait: neither success nor
// failure shows; a box tells how to check, and the window closes.
TEST_F(UpdaterWindowTest, MouseNotBackInTimeIsToldHowToCheckAndTheWindowCloses)
{
    mouse.neverBack = true;
    UpdateWindow& w = Ready();
    BoxAnswerer boxes;
    QSignalSpy shown(&w, &UpdateWindow::messageShown);
    QTest::mouseClick(&w.UpdateButton(), Qt::LeftButton);
    ASSERT_TRUE(Until([&] { return shown.count() == 1; }));
    EXPECT_EQ(boxes.text.toStdString(), updater::NotBackText(110));
    EXPECT_EQ(w.CurrentScreen(), UpdateWindow::Screen::Ready);
    EXPECT_FALSE(w.Updating());
    EXPECT_FALSE(w.UpdateButton().isVisible());
    EXPECT_TRUE(w.CancelButton().isEnabled());
    QSignalSpy finished(&w, &QDialog::finished);
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_EQ(finished.count(), 1);
}

// With no release anywhere the box says where to put one, the mouse's version is shown, and
// only Cancel is offered.
TEST_F(UpdaterWindowTest, NoReleaseAnywhereSaysWhereToPutOne)
{
    const updater::ReleaseLocations places{dir.Path() / "etc", dir.Path() / "user", "host"};
    BoxAnswerer boxes;
    UpdateWindow w(channel, places);
    QSignalSpy shown(&w, &UpdateWindow::messageShown);
    w.Open();
    ASSERT_TRUE(
        Until([&] { return shown.count() == 1 && w.CurrentVersionLabel().GetText() == "1.09"; }));
    EXPECT_EQ(boxes.text.toStdString(), updater::NoReleaseText(dir.Path() / "user", "host"));
    EXPECT_FALSE(w.UpdateButton().isVisible());
    EXPECT_TRUE(w.CancelButton().isEnabled());
    EXPECT_TRUE(w.LatestVersionLabel().GetText().isEmpty());
    EXPECT_TRUE(w.CanClose());
}

}  // namespace
}  // namespace vx7::test

namespace vx7::test {
namespace {

// What a screen reader hears on each screen: the button under Cancel named for what the screen
// shows on it, the screen's texts, the versions as text and the progress as a value.
TEST_F(UpdaterWindowTest, ScreenReadersHearWhatEachScreenShows)
{
    UpdateWindow& w = Ready();
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(&w);
    EXPECT_EQ(window->text(QAccessible::Name), QStringLiteral("VX7 Firmware Update Tool"));
    EXPECT_TRUE(window->text(QAccessible::Description).startsWith("FIRMWARE UPDATE"));
    QAccessibleInterface* cancel = QAccessible::queryAccessibleInterface(&w.CancelButton());
    EXPECT_EQ(cancel->text(QAccessible::Name), QStringLiteral("Cancel"));
    EXPECT_EQ(cancel->role(), QAccessible::Button);

    QAccessibleInterface* latest = QAccessible::queryAccessibleInterface(&w.LatestVersionLabel());
    EXPECT_EQ(latest->role(), QAccessible::StaticText);
    EXPECT_EQ(latest->text(QAccessible::Value), QStringLiteral("1.10"));
    ASSERT_NE(latest->textInterface(), nullptr);
    EXPECT_EQ(latest->textInterface()->text(0, -1), QStringLiteral("1.10"));

    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(&w.ProgressBar());
    EXPECT_EQ(bar->role(), QAccessible::ProgressBar);
    ASSERT_NE(bar->valueInterface(), nullptr);
    w.ProgressBar().SetPosition(40);
    EXPECT_EQ(bar->valueInterface()->currentValue().toInt(), 40);
    EXPECT_EQ(bar->valueInterface()->maximumValue().toInt(), 100);
    EXPECT_EQ(bar->text(QAccessible::Value), QStringLiteral("40%"));

    w.ShowSuccessScreen();
    EXPECT_EQ(cancel->text(QAccessible::Name), QStringLiteral("OK"));
    EXPECT_TRUE(window->text(QAccessible::Description).startsWith("UPDATE COMPLETE"));
    w.ShowFailureScreen();
    EXPECT_EQ(cancel->text(QAccessible::Name), QStringLiteral("OK"));
    EXPECT_TRUE(window->text(QAccessible::Description).startsWith("UPDATE ERROR"));
    w.ShowReadyScreen();
    EXPECT_EQ(cancel->text(QAccessible::Name), QStringLiteral("Cancel"));
}

}  // namespace
}  // namespace vx7::test
