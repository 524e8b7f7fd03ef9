#pragma once
// The CPI LED colour popup: eight colour buttons, Save, Cancel and Close. Save ends it with the
// selected colour, which the caller takes as the step's LED colour. It is a popup of the window
// it belongs to, centred over it, and exactly the size of its picture.

#include <array>
#include <cstdint>
#include <optional>

#include "vx7/skin/skinned_panel.h"

namespace vx7 {

class SkinnedButton;
class SkinImageSet;

class ColourPopup : public SkinnedPanel {
    Q_OBJECT
public:
    // `step` 1-4 is the CPI step the colour is chosen for; `parent` is the popup's parent
    // window.
    ColourPopup(int step, QWidget* parent, SkinImageSet& skin);
    ~ColourPopup() override;

    [[nodiscard]] int Step() const { return step_; }
    // Palette index of the selected colour button, 0 for none.
    [[nodiscard]] int SelectedIndex() const { return selectedIndex_; }
    // The shown colour button of a palette index, or null.
    [[nodiscard]] SkinnedButton* ColourButton(int paletteIndex) const;
    // The colour reference (0x00BBGGRR) Save ended the popup with: the selected colour, black
    // when none was selected. Empty when the popup ended any other way.
    [[nodiscard]] std::optional<std::uint32_t> SavedColour() const { return saved_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void ToggleColour(int paletteIndex);
    void SaveColour();

    std::uint16_t step_;
    std::optional<std::uint32_t> saved_;
    std::uint16_t selectedIndex_ = 0;
    std::array<SkinnedButton*, 8> swatches_{};
    std::array<int, 8> swatchIndex_{};
};

}  // namespace vx7
