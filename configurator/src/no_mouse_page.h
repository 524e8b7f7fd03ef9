#pragma once
// The page shown in the page area while no mouse is connected.

#include "vx7/skin/skinned_panel.h"

class QMouseEvent;

namespace vx7 {

class SkinImageSet;

class NoMousePage : public SkinnedPanel {
    Q_OBJECT
public:
    explicit NoMousePage(SkinImageSet& skin, QWidget* parent = nullptr);
    ~NoMousePage() override;

protected:
    // A press on the page stays with the page: it never reaches the main window's surface,
    // which would start moving the window.
    void mousePressEvent(QMouseEvent* event) override;

private:
    SkinImageSet& skin_;
};

}  // namespace vx7
