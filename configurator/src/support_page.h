#pragma once
// The support page: software and firmware versions, download, firmware update and default.

#include <QString>

#include "vx7/skin/skinned_panel.h"

class QMouseEvent;

namespace vx7 {

class SkinImageSet;
class SkinnedButton;
class SkinnedLabel;

// What a press of Update came to.
enum class FirmwareToolLaunch {
    Started,
    NoMouse,     // the no-mouse popup was shown
    Missing,     // no update program at its place; the user was told
    StartFailed  // it is there but could not be started; the user was told
};

class SupportPage : public SkinnedPanel {
    Q_OBJECT
public:
    // supportHost is a bare host name; programFolder holds the update program's folder.
    SupportPage(SkinImageSet& skin, QString supportHost, QString programFolder,
                QWidget* parent = nullptr);
    ~SupportPage() override;

    // "V1.13" for 113; "-.--" for a negative number (no mouse).
    void SetFirmwareVersion(int versionNumber);
    [[nodiscard]] QString FirmwareVersionText() const;

    // Where Update looks for the firmware update program.
    [[nodiscard]] QString FirmwareToolPath() const;

    [[nodiscard]] SkinnedLabel* SoftwareVersion() const { return softwareVersion_; }
    [[nodiscard]] SkinnedLabel* FirmwareVersion() const { return firmwareVersion_; }
    [[nodiscard]] SkinnedButton* DownloadButton() const { return download_; }
    [[nodiscard]] SkinnedButton* UpdateButton() const { return update_; }
    [[nodiscard]] SkinnedButton* DefaultButton() const { return default_; }

    // Update's second half, once the owner has asked whether the mouse is there: the firmware
    // update program, started on its own when it is.
    FirmwareToolLaunch LaunchFirmwareTool(bool mousePresent);

public slots:
    // Download: the support site's downloads page in the user's browser.
    void OpenDownloads();
    // Default: asks first; emits restoreDefaultRequested() on Yes.
    void RestoreDefaultProfile();

signals:
    // The Default button, after the user confirmed it.
    void restoreDefaultRequested();
    // Update was pressed: the owner finds out whether the mouse is there, without waiting on
    // it, and answers with LaunchFirmwareTool.
    void updateRequested();

protected:
    // A press on the page stays with the page: it never reaches the main window's surface,
    // which would start moving the window.
    void mousePressEvent(QMouseEvent* event) override;

private:
    SkinImageSet& skin_;
    QString supportHost_;
    QString programFolder_;
    SkinnedLabel* softwareVersion_;
    SkinnedLabel* firmwareVersion_;
    SkinnedButton* download_;
    SkinnedButton* update_;
    SkinnedButton* default_;
};

}  // namespace vx7
