#pragma once
// The CPI LED colour popup: eight colour buttons, Save, Cancel and Close. Save hands the
// selected colour to the sensor page as the step's LED colour.

#include <array>
#include <cstdint>

#include "vx7/skin/skinned_panel.h"

namespace vx7 {

class SensorPage;
class SkinnedButton;
class SkinImageSet;

class ColourPopup : public SkinnedPanel {
    Q_OBJECT
public:
    // `step` 1-4 is the page's CPI step; the page is also the popup's parent window.
    ColourPopup(int step, SensorPage* page, SkinImageSet& skin);
    ~ColourPopup() override;

    [[nodiscard]] int Step() const { return step_; }
    // Palette index of the selected colour button, 0 for none.
    [[nodiscard]] int SelectedIndex() const { return selectedIndex_; }
    // The shown colour button of a palette index, or null.
    [[nodiscard]] SkinnedButton* ColourButton(int paletteIndex) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void OnColourClicked(int paletteIndex);
    void OnSave();

    SensorPage* page_;
    std::uint16_t step_;
    std::uint16_t selectedIndex_ = 0;
    std::array<SkinnedButton*, 8> swatches_{};
    std::array<int, 8> swatchIndex_{};
};

}  // namespace vx7
