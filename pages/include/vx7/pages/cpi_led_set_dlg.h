#pragma once
// The CPI LED colour popup: eight colour buttons, Save, Cancel and Close. Save hands the
// selected colour to the sensor page as the step's LED colour.

#include <array>
#include <cstdint>

#include "vx7/skin/skn_image_dialog.h"

namespace vx7 {

class CAdvancedSettingsDlg;
class CSknButton;
class SkinImageSet;

class CCPILedSetDlg : public CSknImageDialog {
    Q_OBJECT
public:
    // `step` 1-4 is the page's CPI step; the page is also the popup's parent window.
    CCPILedSetDlg(int step, CAdvancedSettingsDlg* page, SkinImageSet& skin);
    ~CCPILedSetDlg() override;

    [[nodiscard]] int Step() const { return step_; }
    // Palette index of the selected colour button, 0 for none.
    [[nodiscard]] int SelectedIndex() const { return selectedIndex_; }
    // The shown colour button of a palette index, or null.
    [[nodiscard]] CSknButton* ColourButton(int paletteIndex) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void OnColourClicked(int paletteIndex);
    void OnSave();

    CAdvancedSettingsDlg* page_;
    std::uint16_t step_;
    std::uint16_t selectedIndex_ = 0;
    std::array<CSknButton*, 8> swatches_{};
    std::array<int, 8> swatchIndex_{};
};

}  // namespace vx7
