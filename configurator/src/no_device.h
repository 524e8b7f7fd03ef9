#pragma once
// The help page: what to do when no mouse is found, with the FAQ and e-mail buttons.

#include <QString>

#include "vx7/skin/skn_image_dialog.h"

namespace vx7 {

class SkinImageSet;

class CNoDevice : public CSknImageDialog {
    Q_OBJECT
public:
    // A child page of the main window; supportHost is a bare host name from the settings file.
    CNoDevice(SkinImageSet& skin, QString supportHost, QWidget* parent = nullptr);
    ~CNoDevice() override;

private:
    SkinImageSet& skin_;
    QString supportHost_;
};

}  // namespace vx7
