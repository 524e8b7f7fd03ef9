#pragma once
// The configuration program's main window: the tab strip over one page area with five pages,
// the tray icon, arrival and removal of the mouse, and the read, save and apply flows.

#include <QIcon>
#include <QPoint>
#include <QString>
#include <QTimer>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "apply_runner.h"
#include "vx7/device/hid_channel.h"
#include "vx7/profiles/mouse_flows.h"
#include "vx7/profiles/profile_record.h"
#include "vx7/profiles/program_paths.h"
#include "vx7/skin/skinned_button.h"
#include "vx7/skin/skinned_panel.h"

class QMenu;
class QSystemTrayIcon;

namespace vx7 {

class SkinImageSet;
class ButtonPage;
class SensorPage;
class SupportPage;
class HelpPage;
class NoMousePage;

inline constexpr char kProgramTitle[] = "VX7 Configuration Software";
inline constexpr char kTrayTip[] = "VX7 Configuration Software";
inline constexpr char kApplyFailedText[] = "Apply Failed";
inline constexpr char kRegisterFailedText[] = "RegisterDeviceNotification Failed!";
inline constexpr char kConfigMouseText[] = "Config Mouse";
inline constexpr char kExitSoftwareText[] = "Exit Software";
// The wait between an arrival and reading the mouse: its interfaces settle first.
inline constexpr int kArrivalDelayMs = 900;

// What the program knows of the model it serves; filled once by the main window.
struct ModelConstants {
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    int cpiStep = 0;
    int cpiMax = 0;
    int cpiMin = 0;
    std::array<std::uint16_t, kCpiStepCount> defaultCpi{};
    std::string dataSubfolder;
};
[[nodiscard]] ModelConstants Vx7ModelConstants();

// True when a device path names the mouse in normal mode: "22D4" (or, failing that, "22d4")
// and "1803", each found first somewhere after the path's first character.
[[nodiscard]] bool IsMouseDevicePath(std::string_view path);

// The tooltip of a control id; empty for ids without one.
[[nodiscard]] QString TooltipText(int controlId);

// The program's icon, for the window and the tray.
[[nodiscard]] QIcon ProgramIcon();

// What the program object owns and lends the window for the whole run.
struct MainWindowContext {
    HidChannel& channel;
    ModelConstants& model;
    ProgramSettings& settings;
    ProfileRecord& profile;
    SkinImageSet& skin;
    std::string programFolder;
};

// Where the window meets the user outside its own pages; tests replace them.
struct MainWindowHooks {
    // A message box with an OK button, modal to the main window.
    std::function<void(const QString& text)> showMessage;
    // A system-message popup by number, modal to the main window; its result.
    std::function<int(int number)> showPopup;
    // Whether the desktop has a notification area right now.
    std::function<bool()> trayAvailable;
    // Ends the event loop.
    std::function<void()> quit;
};

class MainWindow : public SkinnedPanel {
    Q_OBJECT
public:
    // Probes the mouse, fills the model constants, reads the settings file and loads the last
    // saved profile. The window is built by OnInitDialog.
    explicit MainWindow(MainWindowContext context, MainWindowHooks hooks = {});
    ~MainWindow() override;

    // Skin, pages, device watching, the first read of the mouse and the tray icon.
    bool OnInitDialog();

    // The page flows.
    void ReadMouseSettings();
    // Takes the pages into the record and saves it; the result says why a save failed.
    FlowResult SaveActiveProfile();
    void ApplyActiveProfile();
    void ResetActiveProfile();
    // The support page's Default, once the user has confirmed it.
    void RestoreDefaultProfile();
    // The record back to the defaults as "Default Profile", and made the active one.
    void ResetRecordToDefaults();
    // The pages show the active record, which is then applied.
    void LoadPagesAndApply();
    // The record's settings shown on the sensor and button pages.
    void ShowRecordOnPages(const ProfileRecord& record);
    // What the sensor and button pages show, written into the record.
    void TakePagesIntoRecord(ProfileRecord& record);

    // A device event as the watcher reports it; runs on the user-interface thread.
    void OnDeviceChange(bool arrival, const QString& path);
    // The second start's request, the tray's double-click and "Config Mouse".
    void ShowFromOutside();
    // "Exit Software": ends the program once a running apply has ended.
    void ExitSoftware();

    // For tests and the tray: what the window shows.
    [[nodiscard]] QWidget* VisiblePage() const;
    [[nodiscard]] ButtonPage* buttonPage() const { return buttonPage_; }
    [[nodiscard]] SensorPage* sensorPage() const { return sensorPage_; }
    [[nodiscard]] SupportPage* supportPage() const { return supportPage_; }
    [[nodiscard]] HelpPage* helpPage() const { return helpPage_; }
    [[nodiscard]] NoMousePage* noMousePage() const { return noMousePage_; }
    [[nodiscard]] SkinnedButton* Button(int controlId) const;
    [[nodiscard]] QSystemTrayIcon* TrayIcon() const { return tray_; }
    [[nodiscard]] QMenu* TrayMenu() const { return trayMenu_; }
    [[nodiscard]] bool ApplyRunning() const { return pendingApplies_ > 0; }
    [[nodiscard]] bool ArrivalPending() const { return arrivalTimer_.isActive(); }
    [[nodiscard]] bool StartedWithMouse() const { return startupDeviceState_ == 3; }
    [[nodiscard]] const ProgramSettings& Settings() const { return settings_; }

signals:
    // After an apply's worker has ended and its result was shown.
    void applyFinished(int status);

protected:
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

public slots:
    // Enter and Escape do not end the window.
    void accept() override {}
    void reject() override {}

private:
    SkinnedButton* MakeButton(int controlId, const char* name);
    void ShowPage(QWidget* page, SkinnedButton* tab);
    void ClearTabSelection();
    void EnableMainButtons(bool enabled);
    void HideAllPages();
    void ArrivalSteps();
    void CloseButton();
    void CreateTray();
    void ShowTrayMenu(const QPoint& at);
    void StartApply(const ProfileRecord& record);
    void OnApplyFinished(FlowResult result);
    // Runs now when no apply holds the mouse, else once the last one has ended: the window
    // never waits on the worker.
    void RunWhenIdle(std::function<void()> step);
    void ShowMessage(const QString& text);
    int ShowPopup(int number);
    bool TrayAvailable() const;

    class DeviceRelay;

    HidChannel& channel_;
    ModelConstants& model_;
    ProgramSettings& settings_;
    ProfileRecord& profile_;
    SkinImageSet& skin_;
    std::string programFolder_;
    MainWindowHooks hooks_;

    // 3 = the mouse was found while the window was constructed, 0 = not.
    int startupDeviceState_ = 0;
    ProfileRecord* activeProfile_ = nullptr;

    SkinnedButton* help_ = nullptr;
    SkinnedButton* min_ = nullptr;
    SkinnedButton* close_ = nullptr;
    SkinnedButton* buttonSetting_ = nullptr;
    SkinnedButton* advanced_ = nullptr;
    SkinnedButton* support_ = nullptr;
    // The hidden Apply, enabled and disabled with the tabs.
    SkinnedButton* apply_ = nullptr;

    ButtonPage* buttonPage_ = nullptr;
    SensorPage* sensorPage_ = nullptr;
    SupportPage* supportPage_ = nullptr;
    HelpPage* helpPage_ = nullptr;
    NoMousePage* noMousePage_ = nullptr;

    QSystemTrayIcon* tray_ = nullptr;
    QMenu* trayMenu_ = nullptr;

    QTimer arrivalTimer_;
    std::shared_ptr<DeviceRelay> relay_;
    ApplyRunner runner_;
    int pendingApplies_ = 0;
    std::vector<std::function<void()>> whenIdle_;
    bool exiting_ = false;

    // A drag of the window's own surface where the window system cannot move it for us.
};

}  // namespace vx7
