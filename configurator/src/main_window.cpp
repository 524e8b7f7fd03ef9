#include "main_window.h"

#include <QCloseEvent>
#include <QCursor>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSystemTrayIcon>
#include <QWindow>
#include <filesystem>

#include "help_page.h"
#include "message_popup.h"
#include "no_mouse_page.h"
#include "support_page.h"
#include "tray_menu.h"
#include "vx7/device/mouse_commands.h"
#include "vx7/layout/windows.h"
#include "vx7/pages/button_page.h"
#include "vx7/pages/sensor_page.h"
#include "vx7/profiles/mouse_settings.h"
#include "vx7/profiles/profile_store.h"
#include "vx7/profiles/settings_block.h"
#include "vx7/skin/busy_cursor.h"
#include "vx7/skin/skin_images.h"

namespace vx7 {

namespace main_window = layout::main_window;

namespace {

// The window's background outside the page area, the part no page ever covers.
constexpr std::array kFrameStrips{
    layout::Rect{0, 0, main_window::kSize.width, main_window::kShortPageArea.top},
    layout::Rect{0, main_window::kShortPageArea.bottom, main_window::kSize.width,
                 main_window::kSize.height},
    layout::Rect{0, main_window::kShortPageArea.top, main_window::kShortPageArea.left,
                 main_window::kShortPageArea.bottom},
    layout::Rect{main_window::kShortPageArea.right, main_window::kShortPageArea.top,
                 main_window::kSize.width, main_window::kShortPageArea.bottom},
};

constexpr int kTrayConfigMouse = 300;
constexpr int kTrayExitSoftware = 301;

struct Tooltip {
    int id;
    const char* text;
};

constexpr std::array kTooltips{
    Tooltip{1000, "System settings"},
    Tooltip{1002, "Support information"},
    Tooltip{1003, "minimize to the task bar"},
    Tooltip{1004, "minimize to system tray"},
    Tooltip{1005, "Bind your mouse buttons"},
    Tooltip{1006, "Save profile"},
    Tooltip{1007, "Mouse Senor settings"},
    Tooltip{1008, "Record a macro"},
    Tooltip{1009, "Light settings"},
    Tooltip{1011, "Update and Reset"},
    Tooltip{1014, "Register your product"},
    Tooltip{1015, "Choose your profile. You can save max. 5 profiles"},
    Tooltip{1016, "Delete profile"},
    Tooltip{1017, "Open saved profile"},
    Tooltip{1018, "Sets active profile to default settings"},
    Tooltip{1138, "Name your profile"},
};

}  // namespace

ModelConstants Vx7ModelConstants()
{
    ModelConstants model;
    model.vendorId = kVendorId;
    model.productId = kProductIdNormal;
    model.cpiStep = 50;
    model.cpiMax = 16000;
    model.cpiMin = 50;
    model.defaultCpi = kDefaultCpi;
    model.dataSubfolder = std::string(kDataSubfolder);
    return model;
}

QString TooltipText(int controlId)
{
    for (const Tooltip& tip : kTooltips) {
        if (tip.id == controlId) return QString::fromLatin1(tip.text);
    }
    return {};
}

QIcon ProgramIcon()
{
    const QIcon themed = QIcon::fromTheme(QStringLiteral("vx7-config"));
    if (!themed.isNull()) return themed;
    // Drawn here when no icon is installed: a mouse outline on the program's dark ground.
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48, 64}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal s = size;
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x1b, 0x1b, 0x1b));
        painter.drawRoundedRect(QRectF(0, 0, s, s), s * 0.18, s * 0.18);
        QPainterPath body;
        body.addRoundedRect(QRectF(s * 0.28, s * 0.14, s * 0.44, s * 0.72), s * 0.22, s * 0.22);
        painter.setPen(QPen(QColor(0xf5, 0xc4, 0x00), std::max(1.0, s / 16)));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(body);
        painter.drawLine(QPointF(s * 0.5, s * 0.14), QPointF(s * 0.5, s * 0.42));
        painter.drawLine(QPointF(s * 0.28, s * 0.42), QPointF(s * 0.72, s * 0.42));
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

MainWindow::MainWindow(MainWindowContext context, MainWindowHooks hooks)
    : SkinnedPanel(nullptr, Qt::Window | Qt::FramelessWindowHint),
      transport_(context.transport),
      clock_(context.clock),
      model_(context.model),
      settings_(context.settings),
      profile_(context.profile),
      skin_(context.skin),
      programFolder_(std::move(context.programFolder)),
      hooks_(std::move(hooks))
{
    setWindowTitle(QString::fromLatin1(kProgramTitle));

    startupDeviceState_ = 0;
    model_ = Vx7ModelConstants();
    settings_ = ReadSettingsFile(SettingsFilePath(programFolder_));

    profile_ = StartupProfile();
    std::error_code error;
    if (std::filesystem::exists(ProfileListPath(settings_.dataFolder), error)) {
        (void)LoadSavedProfile(profile_, settings_.dataFolder);
    }
    activeProfile_ = &profile_;

    bridge_ = new SessionBridge(this);
    session_ = std::make_unique<MouseSession>(transport_, clock_, *bridge_);
    if (hooks_.busyWait) session_->SetBusyWait(*hooks_.busyWait);
}

MainWindow::~MainWindow()
{
    exiting_ = true;
    // No worker outlives the window; the bridge (a child) goes after the session.
    session_->Stop();
    session_.reset();
}

SkinnedButton* MainWindow::MakeButton(int controlId, const char* name)
{
    auto* button = new SkinnedButton(this);
    button->setControlId(controlId);
    button->setObjectName(QString::fromLatin1(name));
    button->setAccessibleName(QString::fromLatin1(name));
    button->setToolTip(TooltipText(controlId));
    return button;
}

bool MainWindow::OnInitDialog()
{
    setAttribute(Qt::WA_AlwaysShowToolTips);
    // A page always covers the page area, so only the frame around it is ever painted of the
    // background (a sixth of the picture), straight from the file.
    // Every sheet the window itself cuts from is opened (and a missing one told) before the
    // session starts, so no answer of the mouse arrives while a message box waits.
    for (const layout::SheetId sheet : {layout::SheetId::MainBk, layout::SheetId::MainNormal,
                                        layout::SheetId::MainOver, layout::SheetId::MainDown}) {
        if (!skin_.Require(sheet)) break;
    }
    // The session looks for the mouse while the window is built; the page that fits is built
    // once it is known. The mouse is read once the first frame is painted: the read would only
    // compete with it.
    ConnectSession();
    session_->SetReadAtStart(false);
    session_->Start();
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedSize(main_window::kSize.width, main_window::kSize.height);

    // The visible strip; the template's other controls (profile choice, Save, Delete, Import,
    // LINK, model buttons, Macro, Lights) have no role and are not built. Apply and Reset To
    // Default stay as hidden buttons wired to their flows.
    const auto place = [this](SkinnedButton* button, const layout::Control& control) {
        const layout::Rect& r = control.rect;
        button->setGeometry(r.left, r.top, r.Width(), r.Height());
        // Hover and pressed (a selected tab's) pictures are cut when first shown.
        button->SetImages(
            skin_.CutSkinImage(layout::SheetId::MainNormal, r),
            [this, r] { return skin_.CutSkinImage(layout::SheetId::MainOver, r); },
            [this, r] { return skin_.CutSkinImage(layout::SheetId::MainDown, r); });
    };
    min_ = MakeButton(main_window::kMin.id, "Min");
    close_ = MakeButton(main_window::kClose.id, "Close");
    help_ = MakeButton(main_window::kHelp.id, "Help");
    buttonSetting_ = MakeButton(main_window::kButtonSetting.id, "Button Setting");
    advanced_ = MakeButton(main_window::kAdvanced.id, "Advanced");
    support_ = MakeButton(main_window::kSupport.id, "Support");
    // The tabs are tabs to a screen reader, with the tab text the picture shows.
    const std::pair<SkinnedButton*, const char*> tabs[] = {{buttonSetting_, "BUTTON SETTING"},
                                                           {advanced_, "ADVANCED"},
                                                           {support_, "SUPPORT"},
                                                           {help_, "HELP"}};
    for (const auto& [tab, shown] : tabs) {
        tab->SetControlLook(layout::Look::Tab);
        tab->setAccessibleDescription(QString::fromLatin1(shown));
    }
    setAccessibleDescription(QStringLiteral("VX7\nQUORVEX\nConfiguration Software"));
    place(min_, main_window::kMin);
    place(close_, main_window::kClose);
    place(help_, main_window::kHelp);
    place(buttonSetting_, main_window::kButtonSetting);
    place(advanced_, main_window::kAdvanced);
    place(support_, main_window::kSupport);
    apply_ = MakeButton(1006, "Apply");
    apply_->hide();
    auto* reset = MakeButton(1018, "Reset To Default");
    reset->hide();

    connect(min_, &QAbstractButton::clicked, this, [this] {
        // Queued, as the minimise request is posted.
        QMetaObject::invokeMethod(
            this, [this] { showMinimized(); }, Qt::QueuedConnection);
    });
    connect(close_, &QAbstractButton::clicked, this, [this] { CloseButton(); });
    connect(help_, &QAbstractButton::clicked, this, [this] {
        ShowCloseTexts();
        ShowPage(helpPage(), help_);
    });
    // Close's tooltip is worded again when it is asked for or Close takes the focus (it is also
    // what a screen reader says of Close): a tray host may come or go meanwhile.
    close_->installEventFilter(this);
    connect(buttonSetting_, &QAbstractButton::clicked, this,
            [this] { ShowPage(buttonPage(), buttonSetting_); });
    connect(advanced_, &QAbstractButton::clicked, this,
            [this] { ShowPage(sensorPage(), advanced_); });
    connect(support_, &QAbstractButton::clicked, this,
            [this] { ShowPage(supportPage(), support_); });
    // Tab visits the tabs in their strip order, then Min and Close, then the page shown.
    setTabOrder(buttonSetting_, advanced_);
    setTabOrder(advanced_, support_);
    setTabOrder(support_, help_);
    setTabOrder(help_, min_);
    setTabOrder(min_, close_);
    connect(apply_, &QAbstractButton::clicked, this, [this] { ApplyActiveProfile(); });
    connect(reset, &QAbstractButton::clicked, this, [this] { ResetActiveProfile(); });

    ShowRecordOnPages(*activeProfile_);
    {
        // The first show opens on the page that fits the mouse, yet never waits long for it.
        QEventLoop loop;
        bool ours = false;
        const auto done = [&loop, &ours] {
            ours = true;
            loop.quit();
        };
        QTimer::singleShot(kStartupPresenceWaitMs, &loop, done);
        // Whether the mouse is there is all the first frame needs: its settings follow. The
        // answer may already be on its way, so it is the handlers that end the wait.
        startupSettledNow_ = done;
        const bool ran = !startupSettled_;
        const int code = ran ? loop.exec() : 0;
        startupSettledNow_ = nullptr;
        // The program was asked to end meanwhile (pictures that failed to load): that ended this
        // loop, so it is asked again of the program's own.
        if (ran && !ours) {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [code] { QCoreApplication::exit(code); },
                Qt::QueuedConnection);
        }
    }
    startupDone_ = true;
    if (!mouseShown_) ShowNoMouse();

    // The icons once the window is on screen: the icon theme's folders take a while to search.
    RunAfterFirstFrame([this] {
        setWindowIcon(ProgramIcon());
        if (!exiting_) CreateTray();
    });
    RunAfterFirstFrame([this] { StartupRead(); });
    // A window that is not painted soon (hidden, or no screen to paint on) reads all the same.
    QTimer::singleShot(kStartupReadLatestMs, this, [this] { StartupRead(); });
    // The other pages are built while the user looks at the first, one an event-loop turn,
    // so that no tab waits for its page when first pressed.
    RunAfterFirstFrame([this] { BuildNextPage(); });
    // The window itself holds the keyboard at first: no control is focused until the user tabs.
    setFocus(Qt::OtherFocusReason);
    move(0, 0);
    return true;
}

void MainWindow::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    QRegion frame;
    for (const layout::Rect& r : kFrameStrips) frame += QRect(r.left, r.top, r.Width(), r.Height());
    skin_.PaintSheet(painter, layout::SheetId::MainBk, event->region() & frame);
    // Under the pages: seen only while none is placed yet.
    if (VisiblePage() == nullptr) {
        const layout::Rect& r = main_window::kShortPageArea;
        painter.fillRect(QRect(r.left, r.top, r.Width(), r.Height()), Qt::black);
    }
    painter.end();
    FramePainted();
}

void MainWindow::ConnectSession()
{
    // Queued: the bridge emits on the session's threads.
    connect(
        bridge_, &SessionBridge::presenceKnown, this,
        [this](bool present, int firmwareNumber) { OnPresence(present, firmwareNumber); },
        Qt::QueuedConnection);
    connect(
        bridge_, &SessionBridge::arrivalNoticed, this, [this] { OnArrivalNoticed(); },
        Qt::QueuedConnection);
    connect(
        bridge_, &SessionBridge::mouseGone, this, [this] { OnMouseGone(); }, Qt::QueuedConnection);
    connect(
        bridge_, &SessionBridge::mouseRead, this,
        [this](const FlowResult& result, const std::optional<MouseReading>& reading) {
            OnMouseRead(result, reading);
        },
        Qt::QueuedConnection);
    connect(
        bridge_, &SessionBridge::applyDone, this,
        [this](const ApplyReport& report) { OnApplyDone(report); }, Qt::QueuedConnection);
    connect(
        bridge_, &SessionBridge::probed, this, [this](bool present) { OnProbed(present); },
        Qt::QueuedConnection);
    connect(
        bridge_, &SessionBridge::waiting, this, [this](bool waiting) { OnWaiting(waiting); },
        Qt::QueuedConnection);
    connect(
        bridge_, &SessionBridge::watcherProblem, this,
        [this](const QString& reason) {
            if (!exiting_) ShowMessage(QString::fromLatin1(kWatcherProblemText).arg(reason));
        },
        Qt::QueuedConnection);
}

QWidget* MainWindow::VisiblePage() const
{
    for (QWidget* page : BuiltPages()) {
        if (!page->isHidden()) return page;
    }
    return nullptr;
}

std::vector<QWidget*> MainWindow::BuiltPages() const
{
    std::vector<QWidget*> built;
    for (QWidget* page : std::initializer_list<QWidget*>{buttonPage_, sensorPage_, supportPage_,
                                                         helpPage_, noMousePage_}) {
        if (page != nullptr) built.push_back(page);
    }
    return built;
}

void MainWindow::PlacePage(QWidget* page, layout::main_window::Page which)
{
    for (const layout::main_window::PageSlot& slot : main_window::kPages) {
        if (slot.page != which) continue;
        page->setGeometry(slot.rect.left, slot.rect.top, slot.rect.Width(), slot.rect.Height());
    }
    page->hide();
}

// Each page is built the first time it is shown or its values are needed; until then what
// it is to show is kept here and handed over when it is built.
ButtonPage* MainWindow::buttonPage()
{
    if (buttonPage_ != nullptr) return buttonPage_;
    buttonPage_ = new ButtonPage(skin_, this);
    buttonPage_->SetDataFolderText(QString::fromStdString(settings_.dataFolder));
    PlacePage(buttonPage_, main_window::Page::ButtonAssignment);
    for (const MouseSettings& shown : shownSettings_) buttonPage_->SetSettings(shown);
    connect(buttonPage_, &ButtonPage::applyRequested, this, [this] { ApplyActiveProfile(); });
    return buttonPage_;
}

SensorPage* MainWindow::sensorPage()
{
    if (sensorPage_ != nullptr) return sensorPage_;
    sensorPage_ = new SensorPage(skin_, this);
    PlacePage(sensorPage_, main_window::Page::SensorSettings);
    for (const MouseSettings& shown : shownSettings_) sensorPage_->SetSettings(shown);
    connect(sensorPage_, &SensorPage::applyRequested, this, [this] { ApplyActiveProfile(); });
    return sensorPage_;
}

SupportPage* MainWindow::supportPage()
{
    if (supportPage_ != nullptr) return supportPage_;
    supportPage_ = new SupportPage(skin_, QString::fromStdString(settings_.supportHost),
                                   QString::fromStdString(programFolder_), this);
    PlacePage(supportPage_, main_window::Page::Support);
    supportPage_->SetFirmwareVersion(firmwareNumber_);
    connect(supportPage_, &SupportPage::restoreDefaultRequested, this,
            [this] { RestoreDefaultProfile(); });
    connect(supportPage_, &SupportPage::updateRequested, this, [this] {
        // The mouse is asked for on the session's worker; the answer starts the program.
        updateAfterProbe_ = true;
        session_->Probe();
    });
    return supportPage_;
}

HelpPage* MainWindow::helpPage()
{
    if (helpPage_ != nullptr) return helpPage_;
    helpPage_ = new HelpPage(skin_, QString::fromStdString(settings_.supportHost), this);
    PlacePage(helpPage_, main_window::Page::Help);
    helpPage_->SetCloseEndsProgram(!TrayAvailable());
    return helpPage_;
}

NoMousePage* MainWindow::noMousePage()
{
    if (noMousePage_ != nullptr) return noMousePage_;
    noMousePage_ = new NoMousePage(skin_, this);
    PlacePage(noMousePage_, main_window::Page::NoMouse);
    return noMousePage_;
}

void MainWindow::StartupRead()
{
    startupReadDue_ = true;
    if (startupReadAsked_ || exiting_) return;
    // Without the mouse there is nothing to read: an arrival is read by the session itself.
    if (mousePresent_) {
        startupReadAsked_ = true;
        session_->ReadMouse();
    }
}

void MainWindow::BuildNextPage()
{
    if (exiting_) return;
    const std::array<std::function<QWidget*()>, 5> builders{
        [this] { return buttonPage(); }, [this] { return sensorPage(); },
        [this] { return supportPage(); }, [this] { return helpPage(); },
        [this] { return noMousePage(); }};
    const std::array<QWidget*, 5> built{buttonPage_, sensorPage_, supportPage_, helpPage_,
                                        noMousePage_};
    for (std::size_t i = 0; i < builders.size(); ++i) {
        if (built[i] != nullptr) continue;
        (void)builders[i]();
        QTimer::singleShot(0, this, [this] { BuildNextPage(); });
        return;
    }
}

void MainWindow::SetFirmwareNumber(int firmwareNumber)
{
    firmwareNumber_ = firmwareNumber;
    if (supportPage_ != nullptr) supportPage_->SetFirmwareVersion(firmwareNumber);
}

SkinnedButton* MainWindow::Button(int controlId) const
{
    for (SkinnedButton* button : findChildren<SkinnedButton*>(Qt::FindDirectChildrenOnly)) {
        if (button->controlId() == controlId) return button;
    }
    return nullptr;
}

void MainWindow::ShowPage(QWidget* page, SkinnedButton* tab)
{
    if (page->isVisible()) return;
    ClearTabSelection();
    tab->SetSelected(true);
    HideAllPages();
    page->show();
}

void MainWindow::ClearTabSelection()
{
    for (SkinnedButton* tab : {buttonSetting_, advanced_, support_, help_}) {
        if (tab->IsSelected()) tab->SetSelected(false);
    }
}

void MainWindow::EnableMainButtons(bool enabled)
{
    for (SkinnedButton* button : {buttonSetting_, advanced_, support_, apply_, help_}) {
        button->setEnabled(enabled);
    }
}

void MainWindow::HideAllPages()
{
    for (QWidget* page : BuiltPages()) page->hide();
}

void MainWindow::ShowMousePages()
{
    mouseShown_ = true;
    EnableMainButtons(true);
    apply_->setEnabled(!waitingForMouse_);
    ClearTabSelection();
    HideAllPages();
    buttonPage()->show();
    buttonSetting_->SetSelected(true);
}

void MainWindow::ShowNoMouse()
{
    mouseShown_ = false;
    ClearTabSelection();
    EnableMainButtons(false);
    HideAllPages();
    noMousePage()->show();
    SetFirmwareNumber(-1);
}

void MainWindow::OnPresence(bool present, int firmwareNumber)
{
    if (exiting_) return;
    mousePresent_ = present;
    if (!startupDone_) {
        startupDeviceState_ = present ? 3 : 0;
        startupSettled_ = true;
        if (startupSettledNow_) startupSettledNow_();
    }
    if (!present && !startupReadAsked_) startupReadEnded_ = true;
    const bool follow = arrivalPending_ || !startupDone_ || !ignoreNextPresence_;
    arrivalPending_ = false;
    ignoreNextPresence_ = false;
    if (!present) {
        readGeneration_ = 0;
        if (mouseShown_) ShowNoMouse();
        return;
    }
    if (!follow) return;
    if (!mouseShown_) ShowMousePages();
    SetFirmwareNumber(firmwareNumber);
    // The start-up's presence came after the read was due: it is asked for now.
    if (startupReadDue_ && !startupReadAsked_ && !startupReadEnded_) StartupRead();
}

void MainWindow::OnArrivalNoticed()
{
    if (exiting_ || mouseShown_) return;
    // An arrival is followed while the no-mouse page is the page shown, also in a hidden or
    // minimised window: otherwise the window would come back to dead tabs.
    if (noMousePage_ != nullptr && !noMousePage_->isHidden()) {
        arrivalPending_ = true;
    } else {
        ignoreNextPresence_ = true;
    }
}

void MainWindow::OnMouseGone()
{
    if (exiting_) return;
    arrivalPending_ = false;
    ignoreNextPresence_ = false;
    mousePresent_ = false;
    readGeneration_ = 0;
    // The window never shows a mouse that is gone.
    if (mouseShown_) ShowNoMouse();
    SetFirmwareNumber(-1);
}

void MainWindow::OnMouseRead(const FlowResult& result, const std::optional<MouseReading>& reading)
{
    if (!startupDone_) {
        startupSettled_ = true;
        if (startupSettledNow_) startupSettledNow_();
    }
    startupReadEnded_ = true;
    if (exiting_) return;
    if (!reading) {
        readGeneration_ = 0;
        // The saved profile stays on the pages; the user learns it is not the mouse's.
        // An apply that read first tells it itself.
        if (result.status == FlowStatus::kFailed && mouseShown_ && pendingApplies_ == 0) {
            ShowMessage(QString::fromStdString(result.message));
        }
        return;
    }
    if (!mouseShown_) return;
    readGeneration_ = reading->generation;
    BlockToProfile(reading->block, profile_);
    activeProfile_ = &profile_;
    SetFirmwareNumber(reading->firmwareNumber);
    ShowRecordOnPages(*activeProfile_);
}

void MainWindow::OnWaiting(bool waiting)
{
    waitingForMouse_ = waiting;
    if (exiting_) return;
    // Apply waits with the mouse: presses meanwhile would only queue behind it.
    if (mouseShown_) apply_->setEnabled(!waiting);
    UpdateBusyState();
}

void MainWindow::UpdateBusyState()
{
    if (waitingForMouse_ || pendingApplies_ > 0) {
        setCursor(BusyCursor());
    } else {
        unsetCursor();
    }
}

void MainWindow::ReadMouseSettings()
{
    session_->ReadMouse();
}

FlowResult MainWindow::SaveActiveProfile()
{
    TakePagesIntoRecord(*activeProfile_);
    return SaveRecord(*activeProfile_, settings_.dataFolder);
}

void MainWindow::ApplyActiveProfile()
{
    if (exiting_ || waitingForMouse_) return;
    TakePagesIntoRecord(*activeProfile_);
    // The session gets a copy as it stands now: a later press cannot change what it writes.
    session_->Apply(*activeProfile_, settings_.dataFolder, readGeneration_);
    ++pendingApplies_;
    UpdateBusyState();
}

void MainWindow::OnApplyDone(const ApplyReport& report)
{
    pendingApplies_ = std::max(0, pendingApplies_ - report.presses);
    UpdateBusyState();
    if (exiting_) return;
    FlowStatus status = FlowStatus::kFailed;
    switch (report.outcome) {
        case ApplyOutcome::kWritten:
            status = FlowStatus::kDone;
            if (!report.save.Ok()) {
                ShowMessage(QString::fromStdString(report.save.message) +
                            QStringLiteral(" The settings are still written to the mouse."));
            }
            break;
        case ApplyOutcome::kNoMouse:
            status = FlowStatus::kNoMouse;
            (void)ShowPopup(kSysMsgNoMouse);
            break;
        case ApplyOutcome::kReadAgain:
        case ApplyOutcome::kBusy:
            ShowMessage(QString::fromStdString(report.message));
            break;
        case ApplyOutcome::kFailed:
            // The title line as ever, then the step that failed and why.
            ShowMessage(report.message.empty()
                            ? QString::fromLatin1(kApplyFailedText)
                            : QString::fromLatin1(kApplyFailedText) + QStringLiteral("\n\n") +
                                  QString::fromStdString(report.message));
            break;
        case ApplyOutcome::kCancelled:
            break;
    }
    for (int i = 0; i < report.presses; ++i) emit applyFinished(static_cast<int>(status));
}

void MainWindow::ResetActiveProfile()
{
    if (exiting_) return;
    // Whether the mouse is there is asked on the session's worker; the answer goes on below.
    resetAfterProbe_ = true;
    session_->Probe();
}

void MainWindow::OnProbed(bool present)
{
    if (exiting_) return;
    if (std::exchange(updateAfterProbe_, false)) (void)supportPage()->LaunchFirmwareTool(present);
    if (!std::exchange(resetAfterProbe_, false)) return;
    if (!present) {
        (void)ShowPopup(kSysMsgNoMouse);
        return;
    }
    if (ShowPopup(kSysMsgResetConfirm) != 1) return;
    if (activeProfile_ == nullptr) return;
    if (activeProfile_->onboardProfile == 0) ResetRecordToDefaults();
    LoadPagesAndApply();
}

void MainWindow::RestoreDefaultProfile()
{
    // Reset before the save takes the pages' values: unsaved edits are discarded.
    ResetRecordToDefaults();
    LoadPagesAndApply();
}

void MainWindow::ResetRecordToDefaults()
{
    ResetProfile(profile_);
    profile_.onboardProfile = 0;
    profile_.name = kDefaultProfileName;
    activeProfile_ = &profile_;
}

void MainWindow::LoadPagesAndApply()
{
    ShowRecordOnPages(*activeProfile_);
    ApplyActiveProfile();
}

void MainWindow::ShowRecordOnPages(const ProfileRecord& record)
{
    const MouseSettings settings = SettingsFromRecord(record);
    // A page not built yet is handed every showing in turn when it is: a step whose mark is
    // neither on nor off keeps the one shown before.
    if (sensorPage_ == nullptr || buttonPage_ == nullptr) shownSettings_.push_back(settings);
    if (sensorPage_ != nullptr) sensorPage_->SetSettings(settings);
    if (buttonPage_ != nullptr) buttonPage_->SetSettings(settings);
}

void MainWindow::TakePagesIntoRecord(ProfileRecord& record)
{
    // The CPI edits show the values that are stored.
    sensorPage()->ShowSnappedCpi();
    MouseSettings settings = sensorPage_->Settings();
    settings.buttons = buttonPage()->Settings().buttons;
    shownSettings_.clear();
    WriteSettingsToRecord(settings, record);
}

void MainWindow::CloseButton()
{
    // Without a notification area a hidden window could be neither seen nor ended.
    if (TrayAvailable()) {
        hide();
    } else {
        ExitSoftware();
    }
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    event->ignore();
    if (!exiting_ && !TrayAvailable()) ExitSoftware();
}

void MainWindow::ShowFromOutside()
{
    if (exiting_) return;
    // A minimised window stays minimised; a hidden one comes back.
    setVisible(true);
    raise();
    activateWindow();
}

void MainWindow::ExitSoftware()
{
    if (exiting_) return;
    exiting_ = true;
    hide();
    if (tray_ != nullptr) tray_->hide();
    // A new start may show its window at once, even while a write is being committed here.
    if (hooks_.releaseInstance) hooks_.releaseInstance();
    // Waits end at once; only a write already under way is let reach its commit.
    session_->Stop();
    if (hooks_.quit) {
        hooks_.quit();
    } else {
        QCoreApplication::exit(0);
    }
}

void MainWindow::CreateTray()
{
    tray_ = new QSystemTrayIcon(ProgramIcon(), this);
    tray_->setToolTip(QString::fromLatin1(kTrayTip));
    // On Wayland no window of ours can be placed by the icon: the tray host draws the menu.
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        tray_->setContextMenu(TrayMenu());
    }
    connect(tray_, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                switch (reason) {
                    // A single click is all a StatusNotifierItem host sends (Activate).
                    case QSystemTrayIcon::Trigger:
                    case QSystemTrayIcon::DoubleClick:
                        ShowFromOutside();
                        break;
                    case QSystemTrayIcon::Context:
                        if (tray_->contextMenu() == nullptr) ShowTrayMenu();
                        break;
                    default:
                        break;
                }
            });
    tray_->show();
    ShowCloseTexts();
}

QMenu* MainWindow::TrayMenu()
{
    if (trayMenu_ != nullptr) return trayMenu_;
    trayMenu_ = new TrayIconMenu(this);
    trayMenu_->setAccessibleName(QString::fromLatin1(kTrayTip));
    QAction* configMouse = trayMenu_->addAction(QString::fromLatin1(kConfigMouseText));
    configMouse->setData(kTrayConfigMouse);
    QAction* exitSoftware = trayMenu_->addAction(QString::fromLatin1(kExitSoftwareText));
    exitSoftware->setData(kTrayExitSoftware);
    connect(configMouse, &QAction::triggered, this, [this] { ShowFromOutside(); });
    // Queued: the menu finishes closing before the program ends.
    connect(
        exitSoftware, &QAction::triggered, this, [this] { ExitSoftware(); }, Qt::QueuedConnection);
    return trayMenu_;
}

void MainWindow::ShowTrayMenu()
{
    if (exiting_) return;
    (void)TrayMenu();
    // XEmbed trays tell where the icon is; StatusNotifierItem hosts do not, but the pointer is
    // on the icon they were clicked on.
    const QRect icon = tray_->geometry();
    trayMenu_->OpenBeside(icon.isValid() ? icon : TrayIconMenu::AssumedIcon(QCursor::pos()));
}

void MainWindow::ShowCloseTexts()
{
    const bool tray = TrayAvailable();
    close_->setToolTip(tray ? TooltipText(main_window::kClose.id)
                            : QString::fromLatin1(kCloseExitsTip));
    if (helpPage_ != nullptr) helpPage_->SetCloseEndsProgram(!tray);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == close_ &&
        (event->type() == QEvent::ToolTip || event->type() == QEvent::FocusIn)) {
        ShowCloseTexts();
    }
    return SkinnedPanel::eventFilter(watched, event);
}

void MainWindow::ShowMessage(const QString& text)
{
    if (hooks_.showMessage) {
        hooks_.showMessage(text);
        return;
    }
    QMessageBox box(QMessageBox::Warning, QString::fromLatin1(kProgramTitle), text, QMessageBox::Ok,
                    isVisible() ? this : nullptr);
    box.setWindowModality(Qt::WindowModal);
    box.exec();
}

int MainWindow::ShowPopup(int number)
{
    if (hooks_.showPopup) return hooks_.showPopup(number);
    MessagePopup popup(number, skin_, this);
    return popup.exec();
}

bool MainWindow::TrayAvailable() const
{
    if (hooks_.trayAvailable) return hooks_.trayAvailable();
    return tray_ != nullptr && QSystemTrayIcon::isSystemTrayAvailable();
}

int MainWindow::TabStep(const QKeyEvent& event)
{
    const Qt::KeyboardModifiers mods = event.modifiers() & ~Qt::KeypadModifier;
    if (mods == Qt::ControlModifier) {
        if (event.key() == Qt::Key_Tab || event.key() == Qt::Key_PageDown) return 1;
        if (event.key() == Qt::Key_PageUp) return -1;
    }
    if (mods == (Qt::ControlModifier | Qt::ShiftModifier) &&
        (event.key() == Qt::Key_Backtab || event.key() == Qt::Key_Tab)) {
        return -1;
    }
    return 0;
}

void MainWindow::SwitchTab(int step)
{
    const std::array<SkinnedButton*, 4> tabs{buttonSetting_, advanced_, support_, help_};
    const int count = static_cast<int>(tabs.size());
    int current = step > 0 ? -1 : count;
    for (int i = 0; i < count; ++i) {
        if (tabs[static_cast<std::size_t>(i)]->IsSelected()) current = i;
    }
    for (int n = 1; n <= count; ++n) {
        const int i = (((current + step * n) % count) + count) % count;
        SkinnedButton* tab = tabs[static_cast<std::size_t>(i)];
        if (!tab->isEnabled()) continue;
        tab->click();
        tab->setFocus(Qt::ShortcutFocusReason);
        return;
    }
}

void MainWindow::keyPressEvent(QKeyEvent* event)
{
    if (const int step = TabStep(*event); step != 0) {
        SwitchTab(step);
        event->accept();
        return;
    }
    SkinnedPanel::keyPressEvent(event);
}

void MainWindow::mousePressEvent(QMouseEvent* event)
{
    // Only the window's own surface drags it: presses on pages and controls reach here too
    // when they do not take them, and are left alone.
    if (event->button() != Qt::LeftButton || childAt(event->position().toPoint()) != nullptr) {
        SkinnedPanel::mousePressEvent(event);
        return;
    }
    BeginSurfaceDrag(event);
}

}  // namespace vx7
