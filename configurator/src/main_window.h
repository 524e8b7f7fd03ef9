#pragma once
// The configuration program's main window: the tab strip over one page area with five pages,
// the tray icon, and what the mouse session reports: arrival and removal, readings and applies.
// Nothing here waits on the mouse: the session does, on its own threads.

#include <QIcon>
#include <QPoint>
#include <QString>
#include <QTimer>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "session_bridge.h"
#include "vx7/base/clock.h"
#include "vx7/device/hid_transport.h"
#include "vx7/layout/windows.h"
#include "vx7/profiles/mouse_flows.h"
#include "vx7/profiles/mouse_settings.h"
#include "vx7/profiles/profile_record.h"
#include "vx7/profiles/program_paths.h"
#include "vx7/session/device_ids.h"
#include "vx7/session/mouse_session.h"
#include "vx7/skin/skinned_button.h"
#include "vx7/skin/skinned_panel.h"

class QKeyEvent;
class QMenu;
class QSystemTrayIcon;

namespace vx7 {

class SkinImageSet;
class ButtonPage;
class SensorPage;
class SupportPage;
class HelpPage;
class TrayIconMenu;
class NoMousePage;

inline constexpr char kProgramTitle[] = "VX7 Configuration Software";
inline constexpr char kTrayTip[] = "VX7 Configuration Software";
inline constexpr char kApplyFailedText[] = "Apply Failed";
// Told once when the device watcher cannot start; it is tried again meanwhile.
inline constexpr char kWatcherProblemText[] =
    "Plugging and unplugging the mouse cannot be watched: %1. The program keeps trying.";
inline constexpr char kConfigMouseText[] = "Config Mouse";
inline constexpr char kExitSoftwareText[] = "Exit Software";
// Close's tooltip where no notification area can keep the program: Close ends it there.
inline constexpr char kCloseExitsTip[] = "exit the program";
// How long the first show waits for the mouse's presence, so it opens on the right page.
inline constexpr int kStartupPresenceWaitMs = 1000;
// The mouse is read after the first frame, and this long after start at the latest.
inline constexpr int kStartupReadLatestMs = 300;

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

// The tooltip of a control id; empty for ids without one.
[[nodiscard]] QString TooltipText(int controlId);

// The program's icon, for the window and the tray.
[[nodiscard]] QIcon ProgramIcon();

// What the program object owns and lends the window for the whole run.
struct MainWindowContext {
    // What the window's mouse session is built on.
    HidTransport& transport;
    Clock& clock;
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
    // At "Exit Software", before the program waits for a running write: lets a new start run.
    std::function<void()> releaseInstance;
    // How long the session waits for another program to let go of the mouse; tests shorten it.
    std::optional<Milliseconds> busyWait;
};

class MainWindow : public SkinnedPanel {
    Q_OBJECT
public:
    // Fills the model constants, reads the settings file and loads the last saved profile. The
    // window is built by OnInitDialog.
    explicit MainWindow(MainWindowContext context, MainWindowHooks hooks = {});
    ~MainWindow() override;

    // Skin, pages, the session (device watching, the first read of the mouse) and the tray icon.
    // Waits up to a second, with events running, for the mouse's presence.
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

    // The second start's request, the tray's double-click and "Config Mouse".
    void ShowFromOutside();
    // "Exit Software": drops applies not started, ends any wait on the mouse, and ends the
    // program once a running write has been committed.
    void ExitSoftware();

    // For tests and the tray: what the window shows.
    [[nodiscard]] QWidget* VisiblePage() const;
    // The pages, each built when first asked for.
    [[nodiscard]] ButtonPage* buttonPage();
    [[nodiscard]] SensorPage* sensorPage();
    [[nodiscard]] SupportPage* supportPage();
    [[nodiscard]] HelpPage* helpPage();
    [[nodiscard]] NoMousePage* noMousePage();
    // The pages built so far.
    [[nodiscard]] std::vector<QWidget*> BuiltPages() const;
    [[nodiscard]] SkinnedButton* Button(int controlId) const;
    [[nodiscard]] QSystemTrayIcon* TrayIcon() const { return tray_; }
    // The icon's menu, built when first asked for.
    [[nodiscard]] QMenu* TrayMenu();
    // Close's tooltip and the help page's note say what Close does now: hide the window into the
    // notification area, or end the program where there is none.
    void ShowCloseTexts();
    [[nodiscard]] bool ApplyRunning() const { return pendingApplies_ > 0; }
    [[nodiscard]] bool ArrivalPending() const { return arrivalPending_; }
    // The session last found the mouse there.
    [[nodiscard]] bool MouseConnected() const { return mousePresent_; }
    // An operation waits for another program to let go of the mouse.
    [[nodiscard]] bool WaitingForMouse() const { return waitingForMouse_; }
    [[nodiscard]] MouseSession& Session() { return *session_; }
    [[nodiscard]] bool StartedWithMouse() const { return startupDeviceState_ == 3; }
    // The start-up's read of the mouse has ended, or there was no mouse to read. The window
    // shows before it: until then the pages show the saved profile.
    [[nodiscard]] bool StartupReadEnded() const { return startupReadEnded_; }
    [[nodiscard]] const ProgramSettings& Settings() const { return settings_; }

signals:
    // After an apply has ended and its result was shown, once for each press it answered; the
    // status is a FlowStatus.
    void applyFinished(int status);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    // Ctrl+Tab and Ctrl+Page Down go to the next tab, Ctrl+Shift+Tab and Ctrl+Page Up to the
    // one before (round the ends, skipping disabled tabs).
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

public slots:
    // Enter and Escape do not end the window.
    void accept() override {}
    void reject() override {}

private:
    SkinnedButton* MakeButton(int controlId, const char* name);
    void ShowPage(QWidget* page, SkinnedButton* tab);
    // +1 or -1 for a tab-switching key, else 0.
    [[nodiscard]] static int TabStep(const QKeyEvent& event);
    void SwitchTab(int step);
    void PlacePage(QWidget* page, layout::main_window::Page which);
    void SetFirmwareNumber(int firmwareNumber);
    void BuildNextPage();
    void StartupRead();
    void ClearTabSelection();
    void EnableMainButtons(bool enabled);
    void HideAllPages();
    void CloseButton();
    void CreateTray();
    void ShowTrayMenu();
    void ShowMousePages();
    void ShowNoMouse();
    void UpdateBusyState();
    void ConnectSession();
    void OnPresence(bool present, int firmwareNumber);
    void OnArrivalNoticed();
    void OnMouseGone();
    void OnMouseRead(const FlowResult& result, const std::optional<MouseReading>& reading);
    void OnApplyDone(const ApplyReport& report);
    void OnProbed(bool present);
    void OnWaiting(bool waiting);
    void ShowMessage(const QString& text);
    int ShowPopup(int number);
    bool TrayAvailable() const;

    HidTransport& transport_;
    Clock& clock_;
    ModelConstants& model_;
    ProgramSettings& settings_;
    ProfileRecord& profile_;
    SkinImageSet& skin_;
    std::string programFolder_;
    MainWindowHooks hooks_;

    // 3 = the mouse was found at start-up, 0 = not.
    int startupDeviceState_ = 0;
    ProfileRecord* activeProfile_ = nullptr;

    // The background around the page area: top, bottom, left, right.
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
    // What the sensor and button pages were told to show while one of them was not built.
    std::vector<MouseSettings> shownSettings_;
    // The mouse's firmware, for the support page; -1 when unknown.
    int firmwareNumber_ = -1;

    QSystemTrayIcon* tray_ = nullptr;
    TrayIconMenu* trayMenu_ = nullptr;

    SessionBridge* bridge_ = nullptr;
    std::unique_ptr<MouseSession> session_;
    // The generation of the reading the pages show; 0 when they show no reading of this mouse.
    std::uint64_t readGeneration_ = 0;
    bool mousePresent_ = false;
    // The pages of a mouse are shown (not the no-mouse page).
    bool mouseShown_ = false;
    bool startupDone_ = false;
    bool startupSettled_ = false;
    std::function<void()> startupSettledNow_;  // ends the start-up's wait for the presence
    bool startupReadEnded_ = false;
    bool startupReadDue_ = false;    // the first frame is painted, or it took too long
    bool startupReadAsked_ = false;  // the session was asked to read the mouse
    bool arrivalPending_ = false;
    // An arrival came while the window could not act on it: its presence is left alone.
    bool ignoreNextPresence_ = false;
    bool waitingForMouse_ = false;
    bool resetAfterProbe_ = false;
    bool updateAfterProbe_ = false;
    // Apply presses not answered yet.
    int pendingApplies_ = 0;
    bool exiting_ = false;

    // A drag of the window's own surface where the window system cannot move it for us.
};

}  // namespace vx7
