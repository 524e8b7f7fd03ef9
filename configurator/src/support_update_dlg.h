#pragma once
// The support page: software and firmware versions, download, firmware update and default.

#include <QString>

#include "vx7/device/hid_channel.h"
#include "vx7/skin/skn_image_dialog.h"

namespace vx7 {

class SkinImageSet;

class CSupportUpdateDlg : public CSknImageDialog {
    Q_OBJECT
public:
    // supportHost is a bare host name; programFolder holds the update program's folder.
    CSupportUpdateDlg(SkinImageSet& skin, HidChannel& channel, QString supportHost,
                      QString programFolder, QWidget* parent = nullptr);
    ~CSupportUpdateDlg() override;

    // "V1.13" for 113; "-.--" for a negative number (no mouse).
    void SetFirmwareVersion(int versionNumber);

signals:
    // The Default button, after the user confirmed it.
    void restoreDefaultRequested();

private:
    SkinImageSet& skin_;
    HidChannel& channel_;
    QString supportHost_;
    QString programFolder_;
};

}  // namespace vx7
