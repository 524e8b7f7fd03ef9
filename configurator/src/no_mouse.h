#pragma once
// The page shown in the page area while no mouse is connected.

#include "vx7/skin/skn_image_dialog.h"

class QMouseEvent;

namespace vx7 {

class SkinImageSet;

class CNoMouse : public CSknImageDialog {
    Q_OBJECT
public:
    explicit CNoMouse(SkinImageSet& skin, QWidget* parent = nullptr);
    ~CNoMouse() override;

protected:
    // A press on the page stays with the page: it never reaches the main window's surface,
    // which would start moving the window.
    void mousePressEvent(QMouseEvent* event) override;

private:
    SkinImageSet& skin_;
};

}  // namespace vx7
