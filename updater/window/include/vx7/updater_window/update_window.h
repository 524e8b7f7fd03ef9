#pragma once
// The update program's one window: borderless, 462 x 279, three screens (ready, success,
// failure) cut from nine pictures. The update procedure drives it through a bridge; the window
// decides only when it may close.

#include <QImage>
#include <QPoint>
#include <array>
#include <filesystem>
#include <functional>
#include <initializer_list>

#include "vx7/device/hid_channel.h"
#include "vx7/layout/geometry.h"
#include "vx7/layout/windows.h"
#include "vx7/skin/skinned_button.h"
#include "vx7/skin/skinned_label.h"
#include "vx7/skin/skinned_panel.h"
#include "vx7/skin/skinned_progress_bar.h"
#include "vx7/updater/update_procedure.h"
#include "vx7/updater_window/updater_bridge.h"

namespace vx7 {

inline constexpr const char* kUpdaterProgramName = "VX7 Firmware Update Tool";
inline constexpr const char* kUiLoadFailed = "UI Load Failed!";

// Control ids of the window.
inline constexpr int kCloseButtonId = 1001;
inline constexpr int kCurrentVersionLabelId = 1005;
inline constexpr int kUpdateButtonId = 1006;
inline constexpr int kCancelButtonId = 1007;
inline constexpr int kLatestVersionLabelId = 1008;
inline constexpr int kProgressBarId = 1009;

// The area of `image` from (x1, y1) to (x2, y2); null when the image is null or the area does
// not lie inside it.
[[nodiscard]] QImage CropImage(const QImage& image, const layout::Rect& rect);

class UpdateWindow : public SkinnedPanel {
    Q_OBJECT
public:
    enum class Screen { None, Ready, Success, Failure };

    // `source`: a folder holding config.ini and the image, or the locations where the newest
    // usable release is looked for. Nothing looks for the mouse before Open.
    UpdateWindow(HidChannel& channel, updater::ReleaseSource source, QWidget* parent = nullptr);
    ~UpdateWindow() override;

    // Shows the window at once, centred on the ready screen with both buttons disabled, and
    // starts the presence check and the preparation on the procedure's worker. The window never
    // waits for the mouse: a mouse that is not there turns it to the failure screen where it
    // stands, one that is there enables Update once found.
    void Open();

    void ShowReadyScreen();
    void ShowSuccessScreen();
    void ShowFailureScreen();

    [[nodiscard]] Screen CurrentScreen() const { return screen_; }
    // True from the press of Update until the success or failure screen (or the notice that the
    // mouse did not come back in time).
    [[nodiscard]] bool Updating() const { return updating_; }
    [[nodiscard]] bool CanClose() const { return !updating_; }

    [[nodiscard]] SkinnedButton& CloseButton() { return close_; }
    [[nodiscard]] SkinnedButton& UpdateButton() { return update_; }
    [[nodiscard]] SkinnedButton& CancelButton() { return cancel_; }
    [[nodiscard]] SkinnedProgressBar& ProgressBar() { return progress_; }
    [[nodiscard]] SkinnedLabel& CurrentVersionLabel() { return currentVersion_; }
    [[nodiscard]] SkinnedLabel& LatestVersionLabel() { return latestVersion_; }
    [[nodiscard]] updater::FirmwareUpdater& Updater() { return updater_; }

    // The picture of that number, loaded on its first use and kept; null if missing.
    [[nodiscard]] static const QImage& Picture(int id);
    // Where the pictures come from; tests point it elsewhere to see a missing one (an empty
    // loader: the pictures built into the program).
    static void SetPictureLoader(std::function<QImage(int id)> loader);
    // Starts decoding the first frame's picture on another thread; the first use takes it. Needs
    // no application object, so it may start before Qt does.
    static void PrepareFirstPictures();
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
    // The picture; one that cannot be had is told in a box, and the program ends.
    const QImage& CheckedPicture(int picture);
    // Checks the pictures once the next frame is out.
    void CheckPicturesSoon(std::initializer_list<int> pictures);
    void Place(QWidget& control, const layout::Rect& rect);
    void SetButtonImages(SkinnedButton& button, int normal, int over, int down,
                         const layout::Rect& rect);
    void StartUpdate();
    // The screen's picture texts as the window's description; the button at `cancelPlace`
    // named for what the screen shows on it.
    void DescribeScreen(const layout::Control& cancelPlace,
                        std::initializer_list<QString> pictureTexts);
    void ShowMessageBox(const QString& text);
    // The mouse did not come back after the write in time: neither screen fits.
    void ShowUnconfirmed(const QString& text);

    SkinnedButton close_;
    SkinnedProgressBar progress_;
    SkinnedLabel currentVersion_;
    SkinnedButton update_;
    SkinnedButton cancel_;
    SkinnedLabel latestVersion_;
    Screen screen_ = Screen::None;
    bool updating_ = false;
    bool uiLoadFailed_ = false;
    // The bridge before the updater: the updater goes first and joins its workers while the
    // bridge they report to still exists.
    UpdaterBridge bridge_;
    updater::FirmwareUpdater updater_;
};

}  // namespace vx7
