#pragma once
// The sensor settings page: four CPI steps with their LED colours, lift-off and smoothing.

#include <array>
#include <cstdint>

#include "vx7/profiles/mouse_settings.h"
#include "vx7/skin/skinned_panel.h"

class QTimer;

namespace vx7 {

class SkinnedButton;
class SkinnedLabel;
class BindButton;
class SkinnedEdit;
class SkinImageSet;
class StateButton;

class SensorPage : public SkinnedPanel {
    Q_OBJECT
public:
    // How long the CPI edits rest before out-of-range values are corrected.
    static constexpr int kCorrectionDelayMs = 150;

    // A child page; the owner places it in its page area.
    explicit SensorPage(SkinImageSet& skin, QWidget* parent = nullptr);
    ~SensorPage() override;

    // Shows the CPI steps, lift-off and smoothing and keeps the settings for Settings().
    void SetSettings(const MouseSettings& settings);
    // The settings last given, with the page's CPI steps, lift-off and smoothing: each CPI
    // edit's value snapped to a multiple of 50 within 50-16000.
    [[nodiscard]] MouseSettings Settings() const;
    // Shows each CPI edit's value as Settings() gives it; the owner calls it when it takes the
    // page's settings, so the page shows what was stored.
    void ShowSnappedCpi();
    // The colour frame of step 1-4 that takes the keyboard (Space or Enter opens its colours).
    [[nodiscard]] QWidget* ColourFrame(int step) const;
    [[nodiscard]] SkinnedEdit* CpiEdit(int step) const;
    [[nodiscard]] BindButton* LiftOff() const { return liftOff_; }
    [[nodiscard]] SkinnedButton* ApplyButton() const { return apply_; }
    // Step 1-4; a colour reference 0x00BBGGRR. Shown at once, stored at the next apply.
    void SetStepColour(int step, std::uint32_t colourRef);
    // The colour reference of step 1-4 that the next store writes.
    [[nodiscard]] std::uint32_t StepColour(int step) const;

    // Enter and Escape never close the page.
    void accept() override {}
    void reject() override {}

signals:
    void applyRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // A press on the page stays with the page: it never reaches the main window's surface,
    // which would start moving the window.
    void mousePressEvent(QMouseEvent* event) override;

private:
    struct Tile {
        SkinnedEdit* edit = nullptr;
        SkinnedButton* up = nullptr;
        SkinnedButton* down = nullptr;
        SkinnedButton* enableMark = nullptr;
        StateButton* stepLabel = nullptr;
        std::array<SkinnedLabel*, 4> frame{};
    };

    void StepCpi(int step, int delta);
    void ToggleEnableMark(int step);
    void ToggleSmoothing();
    void CorrectCpiEdits();
    void OpenColourPopup(int step);
    void ShowStepColour(std::size_t tile, QRgb fill);
    // Names and describes the page and its controls for screen readers.
    void DescribeForScreenReaders();
    // Focus and the picking keys (Space, Enter) of a colour frame; true when consumed.
    bool FrameKeyEvent(QObject* watched, QEvent* event);

    SkinImageSet& skin_;
    MouseSettings settings_;
    std::array<Tile, 4> tiles_;
    BindButton* liftOff_ = nullptr;
    SkinnedButton* smoothing_ = nullptr;
    StateButton* smoothingIndicator_ = nullptr;
    SkinnedButton* apply_ = nullptr;
    // Started by a change or a focus loss of an edit, never while the page idles.
    QTimer* correction_ = nullptr;
    std::array<std::uint32_t, 4> stepColour_{0x15C4FD, 0x893B37, 0x0606CE, 0x397C1C};
    // The frame static a left press began on, until its release.
    SkinnedLabel* pressedFrame_ = nullptr;
};

}  // namespace vx7
