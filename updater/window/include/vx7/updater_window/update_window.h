#pragma once
// The update program's one window: borderless, 462 x 279, three screens (ready, success,
// failure) cut from nine pictures. The update procedure drives it through a bridge; the window
// decides only when it may close.

#include <QImage>
#include <QPoint>
#include <array>
#include <filesystem>
#include <functional>

#include "vx7/device/hid_channel.h"
#include "vx7/layout/geometry.h"
#include "vx7/skin/skinned_button.h"
#include "vx7/skin/skinned_panel.h"
#include "vx7/skin/skinned_progress_bar.h"
#include "vx7/skin/skinned_label.h"
#include "vx7/updater/update_procedure.h"
#include "vx7/updater_window/updater_bridge.h"

namespace vx7 {

inline constexpr const char* kUpdaterProgramName = "VX7 Firmware Update Tool";
inline constexpr const char* kUiLoadFailed = "UI Load Failed!";

// Control ids of the window.
inline constexpr int kIdcClose = 1001;
inline constexpr int kIdcCurrentVersion = 1005;
inline constexpr int kIdcUpdate = 1006;
inline constexpr int kIdcCancel = 1007;
inline constexpr int kIdcLatestVersion = 1008;
inline constexpr int kIdcProgress = 1009;

// The area of `image` from (x1, y1) to (x2, y2); null when the image is null or the area does
// not lie inside it.
[[nodiscard]] QImage CropImage(const QImage& image, const layout::Rect& rect);

class UpdateWindow : public SkinnedPanel {
    Q_OBJECT
public:
    enum class Screen { None, Ready, Success, Failure };

    // `folder` holds config.ini and the image. The presence check runs in Initialise.
    UpdateWindow(HidChannel& channel, std::filesystem::path folder, QWidget* parent = nullptr);
    ~UpdateWindow() override;

    // The window's initialisation: presence check, then the ready screen centred on the screen
    // with the preparation started, or the failure screen where the window stands.
    void Initialise();

    void ShowReadyScreen();
    void ShowSuccessScreen();
    void ShowFailureScreen();

    [[nodiscard]] Screen CurrentScreen() const { return screen_; }
    // True from the press of Update until the success or failure screen.
    [[nodiscard]] bool Updating() const { return updating_; }
    [[nodiscard]] bool CanClose() const { return !updating_; }

    [[nodiscard]] SkinnedButton& CloseButton() { return close_; }
    [[nodiscard]] SkinnedButton& UpdateButton() { return update_; }
    [[nodiscard]] SkinnedButton& CancelButton() { return cancel_; }
    [[nodiscard]] SkinnedProgressBar& ProgressBar() { return progress_; }
    [[nodiscard]] SkinnedLabel& CurrentVersionLabel() { return currentVersion_; }
    [[nodiscard]] SkinnedLabel& LatestVersionLabel() { return latestVersion_; }
    [[nodiscard]] updater::FirmwareUpdater& Updater() { return updater_; }

    // The picture of that number, loaded with the other eight on first use; null if missing.
    [[nodiscard]] static const QImage& Picture(int id);
    // Where the pictures come from; tests point it elsewhere to see a missing one (an empty
    // loader: the pictures built into the program).
    static void SetPictureLoader(std::function<QImage(int id)> loader);
    // One line per picture that failed to load, which and why; empty when all nine loaded.
    [[nodiscard]] static QString PictureFailures();

signals:
    // The message box the procedure asked for has been closed (tests wait for it).
    void messageShown(const QString& text);

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    // CropImage of a picture; a missing picture shows "UI Load Failed!" once and ends the
    // program.
    QImage Cut(int picture, const layout::Rect& rect);
    void Place(QWidget& control, const layout::Rect& rect);
    void SetButtonImages(SkinnedButton& button, int normal, int over, int down,
                         const layout::Rect& rect);
    void OnUpdate();
    void OnMessage(const QString& text);

    SkinnedButton close_;
    SkinnedProgressBar progress_;
    SkinnedLabel currentVersion_;
    SkinnedButton update_;
    SkinnedButton cancel_;
    SkinnedLabel latestVersion_;
    Screen screen_ = Screen::None;
    bool updating_ = false;
    bool uiLoadFailed_ = false;
    // Drag by hand where the window system cannot move the window itself.
    // The bridge before the updater: the updater goes first and joins its workers while the
    // bridge they report to still exists.
    UpdaterBridge bridge_;
    updater::FirmwareUpdater updater_;
};

}  // namespace vx7
