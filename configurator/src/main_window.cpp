#include "main_window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSystemTrayIcon>
#include <QWindow>
#include <filesystem>
#include <mutex>

#include "help_page.h"
#include "no_mouse_page.h"
#include "message_popup.h"
#include "support_page.h"
#include "vx7/device/mouse_commands.h"
#include "vx7/layout/windows.h"
#include "vx7/pages/sensor_page.h"
#include "vx7/pages/button_page.h"
#include "vx7/profiles/mouse_settings.h"
#include "vx7/profiles/profile_store.h"
#include "vx7/profiles/settings_block.h"
#include "vx7/skin/skin_images.h"

namespace vx7 {

namespace main_window = layout::main_window;

namespace {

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

// The tray menu looks like the bind menu: dark, with a yellow frame.
constexpr char kTrayMenuStyle[] =
    "QMenu { background-color: #1b1b1b; color: #d2d2d2; border: 1px solid #f5c400;"
    " font-family: 'Liberation Sans'; font-size: 12px; padding: 2px; }"
    "QMenu::item { padding: 3px 18px 3px 10px; }"
    "QMenu::item:selected { background-color: #3a3a3a; color: #f5c400; }";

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

bool IsMouseDevicePath(std::string_view path)
{
    // Found at index 0 does not count: the id has to follow something.
    const auto foundAfterFirst = [path](std::string_view id) {
        const std::size_t at = path.find(id);
        return at != std::string_view::npos && at > 0;
    };
    const bool vendor = foundAfterFirst("22D4") || foundAfterFirst("22d4");
    return vendor && foundAfterFirst("1803");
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

// Carries watcher events from the watcher's thread to the window's; cut off before the
// window goes away, since the watcher may still be running then.
class MainWindow::DeviceRelay {
public:
    explicit DeviceRelay(MainWindow* window) : window_(window) {}

    void Deliver(const DeviceEvent& event)
    {
        std::lock_guard lock(mutex_);
        if (window_ == nullptr) return;
        MainWindow* window = window_;
        const bool arrival = event.kind == DeviceEventKind::Arrival;
        const QString path = QString::fromStdString(event.name);
        QMetaObject::invokeMethod(
            window, [window, arrival, path] { window->OnDeviceChange(arrival, path); },
            Qt::QueuedConnection);
    }

    void Detach()
    {
        std::lock_guard lock(mutex_);
        window_ = nullptr;
    }

private:
    std::mutex mutex_;
    MainWindow* window_;
};

MainWindow::MainWindow(MainWindowContext context, MainWindowHooks hooks)
    : SkinnedPanel(nullptr, Qt::Window | Qt::FramelessWindowHint),
      channel_(context.channel),
      model_(context.model),
      settings_(context.settings),
      profile_(context.profile),
      skin_(context.skin),
      programFolder_(std::move(context.programFolder)),
      hooks_(std::move(hooks))
{
    setWindowTitle(QString::fromLatin1(kProgramTitle));
    setWindowIcon(ProgramIcon());

    // Probe once; the handle stays open.
    startupDeviceState_ = 0;
    model_ = Vx7ModelConstants();
    {
        auto handle = channel_.LockHandle();
        if (channel_.OpenHidDevice(model_.vendorId, model_.productId) == 1) {
            startupDeviceState_ = 3;
        }
    }

    settings_ = ReadSettingsFile(SettingsFilePath(programFolder_));

    profile_ = StartupProfile();
    std::error_code error;
    if (std::filesystem::exists(ProfileListPath(settings_.dataFolder), error)) {
        (void)LoadSavedProfile(profile_, settings_.dataFolder);
    }
    activeProfile_ = &profile_;

    arrivalTimer_.setSingleShot(true);
    connect(&arrivalTimer_, &QTimer::timeout, this,
            [this] { RunWhenIdle([this] { ArrivalSteps(); }); });
}

MainWindow::~MainWindow()
{
    if (relay_) relay_->Detach();
    exiting_ = true;
    // No worker outlives the window.
    runner_.Finish();
}

SkinnedButton* MainWindow::MakeButton(int controlId, const char* name)
{
    auto* button = new SkinnedButton(this);
    button->setControlId(controlId);
    button->setObjectName(QString::fromLatin1(name));
    button->setAccessibleName(QString::fromLatin1(name));
    button->setToolTip(TooltipText(controlId));
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

bool MainWindow::OnInitDialog()
{
    setAttribute(Qt::WA_AlwaysShowToolTips);

    skin_.EnsureLoaded();
    const QImage background = skin_.GetSkinImage(0, kSkinNormal, 0, 0, 0, 0);
    SetBackgroundImage(background);
    const QSize size = background.isNull()
                           ? QSize(main_window::kSize.width, main_window::kSize.height)
                           : background.size();
    setFixedSize(size);

    // The visible strip; the template's other controls (profile choice, Save, Delete, Import,
    // LINK, model buttons, Macro, Lights) have no role and are not built. Apply and Reset To
    // Default stay as hidden buttons wired to their flows.
    const auto place = [this](SkinnedButton* button, const layout::Control& control) {
        const layout::Rect& r = control.rect;
        button->setGeometry(r.left, r.top, r.Width(), r.Height());
        button->SetImages(skin_.CutSkinImage(layout::SheetId::MainNormal, r),
                          skin_.CutSkinImage(layout::SheetId::MainOver, r),
                          skin_.CutSkinImage(layout::SheetId::MainDown, r));
    };
    min_ = MakeButton(main_window::kMin.id, "Min");
    close_ = MakeButton(main_window::kClose.id, "Close");
    help_ = MakeButton(main_window::kHelp.id, "Help");
    buttonSetting_ = MakeButton(main_window::kButtonSetting.id, "Button Setting");
    advanced_ = MakeButton(main_window::kAdvanced.id, "Advanced");
    support_ = MakeButton(main_window::kSupport.id, "Support");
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

    const QString supportHost = QString::fromStdString(settings_.supportHost);
    buttonPage_ = new ButtonPage(skin_, this);
    sensorPage_ = new SensorPage(skin_, this);
    supportPage_ = new SupportPage(skin_, channel_, supportHost,
                                         QString::fromStdString(programFolder_), this);
    helpPage_ = new HelpPage(skin_, supportHost, this);
    noMousePage_ = new NoMousePage(skin_, this);
    buttonPage_->SetDataFolderText(QString::fromStdString(settings_.dataFolder));
    const std::array<QWidget*, 5> pages{buttonPage_, sensorPage_, supportPage_, helpPage_,
                                        noMousePage_};
    for (const layout::main_window::PageSlot& slot : main_window::kPages) {
        QWidget* page = pages[static_cast<std::size_t>(slot.page)];
        page->setGeometry(slot.rect.left, slot.rect.top, slot.rect.Width(), slot.rect.Height());
        page->hide();
    }
    supportPage_->SetFirmwareVersion(-1);

    connect(min_, &QAbstractButton::clicked, this, [this] {
        // Queued, as the minimise request is posted.
        QMetaObject::invokeMethod(
            this, [this] { showMinimized(); }, Qt::QueuedConnection);
    });
    connect(close_, &QAbstractButton::clicked, this, [this] { CloseButton(); });
    connect(help_, &QAbstractButton::clicked, this, [this] { ShowPage(helpPage_, help_); });
    connect(buttonSetting_, &QAbstractButton::clicked, this,
            [this] { ShowPage(buttonPage_, buttonSetting_); });
    connect(advanced_, &QAbstractButton::clicked, this,
            [this] { ShowPage(sensorPage_, advanced_); });
    connect(support_, &QAbstractButton::clicked, this,
            [this] { ShowPage(supportPage_, support_); });
    connect(apply_, &QAbstractButton::clicked, this, [this] { ApplyActiveProfile(); });
    connect(reset, &QAbstractButton::clicked, this, [this] { ResetActiveProfile(); });

    connect(buttonPage_, &ButtonPage::applyRequested, this,
            [this] { ApplyActiveProfile(); });
    connect(sensorPage_, &SensorPage::applyRequested, this,
            [this] { ApplyActiveProfile(); });
    connect(supportPage_, &SupportPage::restoreDefaultRequested, this,
            [this] { RestoreDefaultProfile(); });

    if (startupDeviceState_ == 3) {
        buttonSetting_->SetSelected(true);
        buttonPage_->show();
    } else {
        ClearTabSelection();
        noMousePage_->show();
        EnableMainButtons(false);
    }

    relay_ = std::make_shared<DeviceRelay>(this);
    const std::shared_ptr<DeviceRelay> relay = relay_;
    if (channel_.RegisterHidNotification(
            [relay](const DeviceEvent& event) { relay->Deliver(event); }) == 0) {
        ShowMessage(QString::fromLatin1(kRegisterFailedText));
    }

    ReadMouseSettings();
    CreateTray();
    move(0, 0);
    return true;
}

QWidget* MainWindow::VisiblePage() const
{
    for (QWidget* page : std::initializer_list<QWidget*>{buttonPage_, sensorPage_, supportPage_,
                                                         helpPage_, noMousePage_}) {
        if (page != nullptr && !page->isHidden()) return page;
    }
    return nullptr;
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
    for (QWidget* page : std::initializer_list<QWidget*>{buttonPage_, sensorPage_, supportPage_,
                                                         helpPage_, noMousePage_}) {
        page->hide();
    }
}

void MainWindow::OnDeviceChange(bool arrival, const QString& path)
{
    if (exiting_ || !IsMouseDevicePath(path.toStdString())) return;
    if (arrival) {
        RunWhenIdle([this] {
            // Several interfaces arrive at once: the first one starts the wait.
            if (arrivalTimer_.isActive()) return;
            bool connected = false;
            {
                auto handle = channel_.LockHandle();
                connected = channel_.HidConnected();
            }
            if (connected || !noMousePage_->isVisible()) return;
            arrivalTimer_.start(kArrivalDelayMs);
        });
        return;
    }
    RunWhenIdle([this] {
        // The mouse left again before its arrival was acted on: nothing to read.
        arrivalTimer_.stop();
        auto handle = channel_.LockHandle();
        if (!channel_.HidConnected()) return;
        ClearTabSelection();
        EnableMainButtons(false);
        HideAllPages();
        noMousePage_->show();
        supportPage_->SetFirmwareVersion(-1);
        channel_.CloseHidDevice();
    });
}

void MainWindow::ArrivalSteps()
{
    if (exiting_) return;
    EnableMainButtons(true);
    ClearTabSelection();
    HideAllPages();
    buttonPage_->show();
    buttonSetting_->SetSelected(true);
    ReadMouseSettings();
}

void MainWindow::ReadMouseSettings()
{
    FlowResult result;
    int version = -1;
    {
        auto lock = channel_.LockAccess();
        result = ReadMouseIntoRecord(channel_, profile_);
        if (result.status != FlowStatus::kNoMouse) version = channel_.GetVersionNumber();
    }
    supportPage_->SetFirmwareVersion(version);
    if (result.Ok()) activeProfile_ = &profile_;
    ShowRecordOnPages(*activeProfile_);
}

FlowResult MainWindow::SaveActiveProfile()
{
    TakePagesIntoRecord(*activeProfile_);
    return SaveRecord(*activeProfile_, settings_.dataFolder);
}

void MainWindow::ApplyActiveProfile()
{
    if (exiting_) return;
    const FlowResult saved = SaveActiveProfile();
    StartApply(*activeProfile_);
    if (!saved.Ok()) {
        ShowMessage(QString::fromStdString(saved.message) +
                    QStringLiteral(" The settings are still written to the mouse."));
    }
}

void MainWindow::StartApply(const ProfileRecord& record)
{
    // The worker gets the bytes as they stand now: a later press cannot change them.
    const SettingsBlock block = ProfileToBlock(record);
    const std::uint8_t onboardProfile = record.onboardProfile;
    if (pendingApplies_++ == 0) setCursor(Qt::BusyCursor);
    HidChannel& channel = channel_;
    runner_.Post([this, &channel, block, onboardProfile] {
        FlowResult result;
        {
            auto lock = channel.LockAccess();
            result = WriteBlockToMouse(channel, block, onboardProfile);
            if (result.status == FlowStatus::kFailed) channel.DropHidHandle();
        }
        QMetaObject::invokeMethod(
            this, [this, result] { OnApplyFinished(result); }, Qt::QueuedConnection);
    });
}

void MainWindow::OnApplyFinished(FlowResult result)
{
    if (--pendingApplies_ == 0) unsetCursor();
    if (exiting_) return;
    RunWhenIdle({});
    switch (result.status) {
        case FlowStatus::kDone:
            break;
        case FlowStatus::kNoMouse:
            (void)ShowPopup(kSysMsgNoMouse);
            break;
        case FlowStatus::kFailed:
            ShowMessage(QString::fromLatin1(kApplyFailedText));
            break;
    }
    emit applyFinished(static_cast<int>(result.status));
}

void MainWindow::RunWhenIdle(std::function<void()> step)
{
    if (step) whenIdle_.push_back(std::move(step));
    while (pendingApplies_ == 0 && !whenIdle_.empty()) {
        std::function<void()> next = std::move(whenIdle_.front());
        whenIdle_.erase(whenIdle_.begin());
        next();
    }
}

void MainWindow::ResetActiveProfile()
{
    RunWhenIdle([this] {
        int found = 0;
        {
            auto handle = channel_.LockHandle();
            found = channel_.OpenHidDevice(model_.vendorId, model_.productId);
            if (found == 0) channel_.DropHidHandle();
        }
        if (found == 0) {
            (void)ShowPopup(kSysMsgNoMouse);
            return;
        }
        if (ShowPopup(kSysMsgResetConfirm) != 1) return;
        if (activeProfile_ == nullptr) return;
        if (activeProfile_->onboardProfile == 0) ResetRecordToDefaults();
        LoadPagesAndApply();
    });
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
    sensorPage_->SetSettings(settings);
    buttonPage_->SetSettings(settings);
}

void MainWindow::TakePagesIntoRecord(ProfileRecord& record)
{
    // The CPI edits show the values that are stored.
    sensorPage_->ShowSnappedCpi();
    MouseSettings settings = sensorPage_->Settings();
    settings.buttons = buttonPage_->Settings().buttons;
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
    arrivalTimer_.stop();
    hide();
    if (tray_ != nullptr) tray_->hide();
    if (relay_) relay_->Detach();
    // The running apply ends within the channel's own waits.
    runner_.Finish();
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
    trayMenu_ = new QMenu(this);
    trayMenu_->setObjectName(QStringLiteral("tray menu"));
    trayMenu_->setStyleSheet(QString::fromLatin1(kTrayMenuStyle));
    QAction* configMouse = trayMenu_->addAction(QString::fromLatin1(kConfigMouseText));
    configMouse->setData(kTrayConfigMouse);
    QAction* exitSoftware = trayMenu_->addAction(QString::fromLatin1(kExitSoftwareText));
    exitSoftware->setData(kTrayExitSoftware);
    connect(configMouse, &QAction::triggered, this, [this] { ShowFromOutside(); });
    // Queued: the menu finishes closing before the program ends.
    connect(
        exitSoftware, &QAction::triggered, this, [this] { ExitSoftware(); }, Qt::QueuedConnection);
    tray_->setContextMenu(trayMenu_);
    connect(tray_, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::DoubleClick) ShowFromOutside();
            });
    tray_->show();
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
