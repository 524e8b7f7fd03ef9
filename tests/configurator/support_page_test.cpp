// The support page: version texts, the addresses it and the help page open, the start of the
// firmware update program against the real emulator, and Default.

#include "support_page.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <optional>

#include "help_page.h"
#include "message_popup.h"
#include "no_mouse_page.h"
#include "page_test_support.h"
#include "sim_process.h"
#include "vx7/base/clock.h"
#include "vx7/device/hid_channel.h"
#include "vx7/device/mouse_commands.h"
#include "vx7/device/sim_transport.h"
#include "vx7/skin/skinned_button.h"
#include "vx7/skin/skinned_label.h"

namespace vx7 {
namespace {

namespace support_page = layout::support_page;
using layout::SheetId;
using test::ClickCentre;
using test::ModalAnswerer;
using test::Opaque;
using test::Shot;
using test::Skin;
using test::ToQRect;

TEST(SupportPageTest, VersionTexts)
{
    SupportPage page(Skin().set, QStringLiteral("www.quorvex.com"), QStringLiteral("/nonexistent"));
    EXPECT_EQ(page.SoftwareVersion()->GetText(), QStringLiteral("V1.09"));
    // Until SetFirmwareVersion is called, the text is the same placeholder that -1 gives below.
    EXPECT_EQ(page.FirmwareVersionText(), QStringLiteral("-.--"));
    for (SkinnedLabel* text : {page.SoftwareVersion(), page.FirmwareVersion()}) {
        EXPECT_EQ(text->TextColor(), 0xFFFFFFFFu);
        const QFontMetrics metrics(text->TextFont());
        EXPECT_EQ(metrics.ascent() + metrics.descent(), 16);
    }

    struct Case {
        int number;
        const char* text;
    };
    // The number is the version times one hundred: 113 splits into 1 and 13, 5 into 0 and 05, 1234
    // into 12 and 34. Zero is a version like the others and reads V0.00, while -1 gives the
    // placeholder. The 250 after it shows that the page finds its way back from the placeholder.
    const Case cases[] = {
        {113, "V1.13"}, {100, "V1.00"},   {109, "V1.09"}, {5, "V0.05"},
        {0, "V0.00"},   {1234, "V12.34"}, {-1, "-.--"},   {250, "V2.50"},
    };
    for (const Case& c : cases) {
        page.SetFirmwareVersion(c.number);
        EXPECT_EQ(page.FirmwareVersionText(), QString::fromLatin1(c.text)) << c.number;
    }

    // The text is drawn white over the cut of the page at its place.
    page.SetFirmwareVersion(113);
    const QImage shown = Shot(&page, ToQRect(support_page::kFirmwareVersion.rect));
    int white = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            const QRgb p = shown.pixel(x, y);
            if (qRed(p) > 240 && qGreen(p) > 240 && qBlue(p) > 240) ++white;
        }
    }
    EXPECT_GT(white, 5);
}

TEST(SupportPageTest, ControlsStandAtTheirPlacesWithTheirPictures)
{
    SupportPage page(Skin().set, QStringLiteral("www.quorvex.com"), QStringLiteral("/nonexistent"));
    EXPECT_EQ(page.size(), QSize(support_page::kSize.width, support_page::kSize.height));
    for (const layout::Control& control : support_page::kControls) {
        SCOPED_TRACE(std::string(control.name));
        // Looked up by position, not by name, so a control whose centre is covered by another
        // widget fails the check too.
        QWidget* found = page.childAt(ToQRect(control.rect).center());
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->geometry(), ToQRect(control.rect));
        EXPECT_EQ(found->accessibleName(), test::NameOf(control));
        // For a button the drawn surface is compared with the picture. A label's text may lie over
        // its picture, so there the background image is read instead; the cast holds as long as
        // the table has nothing but buttons and SkinnedLabels.
        if (control.look == layout::Look::Button) {
            EXPECT_EQ(Shot(&page, ToQRect(control.rect)),
                      Opaque(Skin().set.CutSkinImage(SheetId::UpdateNormal, control.rect)));
        } else {
            EXPECT_EQ(static_cast<SkinnedLabel*>(found)->BackgroundImage(),
                      Skin().set.CutSkinImage(SheetId::UpdateNormal, control.rect));
        }
    }
    EXPECT_EQ(test::ShownChildren(&page).size(), support_page::kControls.size());

    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    for (const layout::Control& control :
         {support_page::kDownload, support_page::kUpdate, support_page::kDefault}) {
        SCOPED_TRACE(std::string(control.name));
        const QPoint centre = ToQRect(control.rect).center();
        // The pointer goes to one fixed spot first, so that the next move enters the button from
        // outside and not from wherever the round before left it.
        QTest::mouseMove(&page, QPoint(20, 520));
        QTest::mouseMove(&page, centre);
        EXPECT_EQ(Shot(&page, ToQRect(control.rect)),
                  Opaque(Skin().set.CutSkinImage(SheetId::UpdateOver, control.rect)));
    }
    EXPECT_EQ(Skin().failures, 0);
}

// Stands in for the main window, whose surface moves the window when pressed.
class PressCountingWindow : public QWidget {
public:
    int presses = 0;

protected:
    // Qt hands a press that a child widget ignores on to its parent, so this counts the presses
    // that a page lets through as well as those on the window itself.
    void mousePressEvent(QMouseEvent* event) override
    {
        ++presses;
        event->accept();
    }
};

TEST(PagesTest, PressesOnAPageNeverReachTheMainWindow)
{
    PressCountingWindow window;
    window.setGeometry(30, 30, 1068, 647);
    const QRect area = ToQRect(layout::main_window::kShortPageArea);
    std::vector<QWidget*> pages = {
        new HelpPage(Skin().set, QStringLiteral("www.quorvex.com"), &window),
        new NoMousePage(Skin().set, &window),
        new SupportPage(Skin().set, QStringLiteral("www.quorvex.com"),
                        QStringLiteral("/nonexistent"), &window),
    };
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    for (QWidget* page : pages) {
        SCOPED_TRACE(page->accessibleName().toStdString());
        // The pages all go to the same place, so only the one being checked may be visible;
        // otherwise another could cover it and take the press.
        for (QWidget* other : pages) other->setVisible(other == page);
        page->move(area.topLeft());
        // A spot of the page's own surface, away from every control.
        const QPoint onPage = area.topLeft() + QPoint(10, area.height() - 10);
        // The spot must belong to the page itself: a child control there would take the press, and
        // the zero below would say nothing about the page.
        ASSERT_EQ(window.childAt(onPage), page);
        QTest::mousePress(&window, Qt::LeftButton, {}, onPage);
        QTest::mouseRelease(&window, Qt::LeftButton, {}, onPage);
        EXPECT_EQ(window.presses, 0);
    }
    // The window's own surface still gets its presses.
    QTest::mousePress(&window, Qt::LeftButton, {}, QPoint(500, 10));
    QTest::mouseRelease(&window, Qt::LeftButton, {}, QPoint(500, 10));
    // The counter does move for a press on the window, so the zeros above are not due to presses
    // that never arrive. It is one and not four because the three pages added none.
    EXPECT_EQ(window.presses, 1);
}

// ---------------------------------------------------------------------------------------------
// Addresses handed to the desktop

TEST(SupportLinksTest, ButtonsOpenTheSupportSiteAndMail)
{
    // Faq and Email are buttons of the help page, Download is one of the support page; only the
    // page with the button is shown and clicked.
    enum class Button { Faq, Email, Download };
    struct Case {
        const char* host;
        Button button;
        const char* url;  // nullptr: nothing opened, the user is told instead
    };
    const Case cases[] = {
        {"www.quorvex.com", Button::Faq, "https://www.quorvex.com/faq"},
        {"www.quorvex.com", Button::Download, "https://www.quorvex.com/downloads"},
        {"www.quorvex.com", Button::Email, "mailto:support@quorvex.com"},
        {"support.example.org:8443", Button::Faq, "https://support.example.org:8443/faq"},
        {"support.example.org:8443", Button::Download,
         "https://support.example.org:8443/downloads"},
        {"support.example.org:8443", Button::Email, "mailto:support@support.example.org"},
        {"evil.example/x?y=", Button::Faq, nullptr},
        {"user@evil.example", Button::Download, nullptr},
        {"", Button::Email, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.host << " / " << static_cast<int>(c.button));
        test::UrlRecorder recorder({QStringLiteral("https"), QStringLiteral("mailto")});
        HelpPage help(Skin().set, QString::fromLatin1(c.host));
        SupportPage support(Skin().set, QString::fromLatin1(c.host),
                            QStringLiteral("/nonexistent"));
        QWidget* page = c.button == Button::Download ? static_cast<QWidget*>(&support) : &help;
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page));
        // Must stand ready before the click, since a message opens and waits for its answer while
        // the click is being handled.
        ModalAnswerer answerer({test::PressOk});
        ClickCentre(c.button == Button::Faq     ? help.FaqButton()
                    : c.button == Button::Email ? help.EmailButton()
                                                : support.DownloadButton());
        if (c.url != nullptr) {
            ASSERT_EQ(recorder.urls.size(), 1u);
            EXPECT_EQ(recorder.urls[0], QUrl(QString::fromLatin1(c.url)));
            EXPECT_EQ(answerer.Count(), 0);
        } else {
            EXPECT_TRUE(recorder.urls.empty());
            EXPECT_EQ(answerer.Count(), 1);
        }
    }
}

// Where the desktop offers nothing to open an address with, the user learns the address.
TEST(SupportLinksTest, NoProgramToOpenWithIsReported)
{
    // No recorder here: the request must reach the platform itself and be refused. If it were
    // opened, the rest would prove nothing, so the test stops at once.
    ASSERT_FALSE(QDesktopServices::openUrl(QUrl(QStringLiteral("https://probe.invalid/"))))
        << "this platform opens addresses; the case needs one that cannot";
    HelpPage help(Skin().set, QStringLiteral("www.quorvex.com"));
    help.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&help));
    ModalAnswerer answerer({test::PressOk});
    ClickCentre(help.FaqButton());
    ASSERT_EQ(answerer.messageTexts.size(), 1);
    EXPECT_TRUE(answerer.messageTexts[0].contains(QStringLiteral("https://www.quorvex.com/faq")));
}

// ---------------------------------------------------------------------------------------------
// Update: the firmware update program, against the real emulator

class UpdateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sim_.Running());
        ASSERT_TRUE(folder_.isValid());
        // The update program gets no socket on its command line; it inherits this variable from
        // the test process, so it must be set before any start.
        qputenv("VX7_HID_SIMULATOR", QByteArray::fromStdString(sim_.Socket()));
    }
    // The environment belongs to the whole process; left set, it would carry the socket of a
    // finished emulator into later tests.
    void TearDown() override { qunsetenv("VX7_HID_SIMULATOR"); }

    QString ToolFolder() const
    {
        // The page is told only the folder above and must find this one in it by name. The name
        // has spaces, so a start that splits the path at them fails.
        return folder_.path() + QStringLiteral("/VX7 Firmware Update Tool");
    }
    QString Record(const char* name) const
    {
        return folder_.path() + QLatin1Char('/') + QLatin1String(name);
    }

    // A stand-in update program that records each start: its arguments, the emulator it was
    // given and its working folder.
    void InstallTool(bool executable)
    {
        ASSERT_TRUE(QDir().mkpath(ToolFolder()));
        QFile tool(ToolFolder() + QStringLiteral("/vx7-firmware-update"));
        ASSERT_TRUE(tool.open(QIODevice::WriteOnly));
        // Each start appends one line to starts and then one to sim. The first gives the number of
        // arguments and each of them in brackets, so a single 0 reads args=1 [0] and an empty or
        // spaced argument stays visible. The order matters: once sim has the line of a start,
        // starts has it too. arg() fills in %1 and leaves the %s of printf alone.
        const QString script = QStringLiteral(
                                   "#!/bin/sh\n"
                                   "out='%1'\n"
                                   "{ printf 'args=%s' \"$#\"; for a in \"$@\"; do printf ' [%s]' "
                                   "\"$a\"; done; printf '\\n'; } >> \"$out/starts\"\n"
                                   "printf '%s\\n' \"$VX7_HID_SIMULATOR\" >> \"$out/sim\"\n")
                                   .arg(folder_.path());
        tool.write(script.toUtf8());
        tool.close();
        QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner;
        if (executable) permissions |= QFile::ExeOwner;
        ASSERT_TRUE(tool.setPermissions(permissions));
    }

    QStringList Lines(const char* name) const
    {
        QFile file(Record(name));
        // A file not yet written gives an empty list, so callers can poll before the first start;
        // the newline at the end adds no empty line.
        if (!file.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // Members are built in this order and destroyed in reverse: the emulator must be there before
    // the transport asks for its socket, and the channel is made from the transport and the clock.
    test::SimProcess sim_;
    QTemporaryDir folder_;
    SimTransport transport_{sim_.Socket()};
    FakeClock clock_;
    HidChannel channel_{transport_, clock_};
};

TEST_F(UpdateTest, StartsTheUpdateProgramOnlyWithAMouseAndTellsWhatWentWrong)
{
    enum class Tool { Executable, NotExecutable, Missing };
    struct Case {
        const char* what;
        bool plugged;
        Tool tool;
        FirmwareToolLaunch result;
        int popup;          // number of the popup shown, 0 for none
        bool message;       // a message box told the user
        bool held = false;  // another program holds the mouse
    };
    // The case without a mouse has a working program in place, so the mouse alone decides there. A
    // program without the execute right is reported as missing, with a message like one that is
    // not there at all.
    const Case cases[] = {
        {"mouse and program", true, Tool::Executable, FirmwareToolLaunch::Started, 0, false},
        {"no mouse", false, Tool::Executable, FirmwareToolLaunch::NoMouse, kSysMsgNoMouse, false},
        {"program missing", true, Tool::Missing, FirmwareToolLaunch::Missing, 0, true},
        {"program not executable", true, Tool::NotExecutable, FirmwareToolLaunch::Missing, 0, true},
        // Finding the mouse sends it nothing, so the window does not wait for the other program.
        {"mouse held by another program", true, Tool::Executable, FirmwareToolLaunch::Started, 0,
         false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The script appends, so lines left by the case before would be counted as starts of this
        // one.
        QDir(ToolFolder()).removeRecursively();
        QFile::remove(Record("starts"));
        QFile::remove(Record("sim"));
        if (c.tool != Tool::Missing) InstallTool(c.tool == Tool::Executable);
        (void)sim_.Ctl(c.plugged ? "plug" : "unplug");

        SupportPage page(Skin().set, QStringLiteral("www.quorvex.com"), folder_.path());
        // The window asks its session; here the test's channel looks, sending nothing either.
        const auto mouseThere = [this] {
            return channel_.OpenHidDevice(kVendorId, kProductIdNormal) == 1;
        };
        // The button starts nothing itself: it emits updateRequested, and the owner of the page
        // looks for the mouse and calls LaunchFirmwareTool with the answer. The lambda plays that
        // owner here.
        QObject::connect(&page, &SupportPage::updateRequested, &page,
                         [&] { (void)page.LaunchFirmwareTool(mouseThere()); });
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
        int popupNumber = 0;
        // Both kinds of modal window get their Ok, but only a MessagePopup has a number, so
        // popupNumber stays 0 when a plain message box comes.
        ModalAnswerer answerer({[&](QWidget* modal) {
            if (auto* popup = qobject_cast<MessagePopup*>(modal)) {
                popupNumber = popup->Number();
            }
            test::PressOk(modal);
        }});
        // Lives to the end of the case, so the hold lasts through both starts and is let go before
        // the page is destroyed.
        std::optional<test::ForeignHold> hold;
        if (c.held) {
            ASSERT_TRUE(hold.emplace(sim_.Socket()).Locked());
            channel_.SetBusyWait(std::chrono::milliseconds(200));
        }
        EXPECT_EQ(page.LaunchFirmwareTool(mouseThere()), c.result);
        EXPECT_FALSE(channel_.MouseBusy());
        EXPECT_EQ(popupNumber, c.popup);
        ASSERT_EQ(answerer.messageTexts.size(), c.message ? 1 : 0);
        if (c.message) {
            EXPECT_TRUE(answerer.messageTexts[0].contains(page.FirmwareToolPath()));
        }

        if (c.result == FirmwareToolLaunch::Started) {
            // Each press starts it again; the program itself keeps to one instance.
            ClickCentre(page.UpdateButton());
            // Two starts are due, the direct call and the click. The program runs on its own, so
            // its records are awaited, and sim is watched because the script writes it last.
            EXPECT_TRUE(QTest::qWaitFor([&] { return Lines("sim").size() == 2; }, 10000));
            EXPECT_EQ(Lines("starts"),
                      QStringList({QStringLiteral("args=1 [0]"), QStringLiteral("args=1 [0]")}));
            EXPECT_EQ(Lines("sim"), QStringList(2, QString::fromStdString(sim_.Socket())));
        } else {
            // That nothing was started can only be seen by waiting: a program started by mistake
            // gets a moment to leave its record.
            QTest::qWait(100);
            EXPECT_FALSE(QFile::exists(Record("starts")));
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Default

TEST(SupportPageTest, DefaultAsksFirstAndGoesOnOnlyOnYes)
{
    enum class Answer { Yes, No, Escape };
    struct Case {
        Answer answer;
        int requests;
    };
    // Escape must act like No: only Yes lets the request out.
    const Case cases[] = {{Answer::Yes, 1}, {Answer::No, 0}, {Answer::Escape, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.answer));
        SupportPage page(Skin().set, QStringLiteral("www.quorvex.com"),
                         QStringLiteral("/nonexistent"));
        int requests = 0;
        QObject::connect(&page, &SupportPage::restoreDefaultRequested, [&] { ++requests; });
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
        int number = 0;
        ModalAnswerer answerer({[&](QWidget* modal) {
            auto* popup = qobject_cast<MessagePopup*>(modal);
            ASSERT_NE(popup, nullptr);
            number = popup->Number();
            switch (c.answer) {
                case Answer::Yes:
                    ClickCentre(popup->YesButton());
                    break;
                case Answer::No:
                    ClickCentre(popup->NoButton());
                    break;
                case Answer::Escape:
                    QTest::keyClick(modal, Qt::Key_Escape);
                    break;
            }
        }});
        ClickCentre(page.DefaultButton());
        // The number proves that the question came up, so zero requests means a refusal and not a
        // popup that never showed.
        EXPECT_EQ(number, kSysMsgDefaultConfirm);
        EXPECT_EQ(requests, c.requests);
    }
}

}  // namespace
}  // namespace vx7
