#pragma once
// The page shown in the page area while no mouse is connected.

#include "vx7/skin/skn_image_dialog.h"

namespace vx7 {

class SkinImageSet;

class CNoMouse : public CSknImageDialog {
    Q_OBJECT
public:
    explicit CNoMouse(SkinImageSet& skin, QWidget* parent = nullptr);
    ~CNoMouse() override;

private:
    SkinImageSet& skin_;
};

}  // namespace vx7
