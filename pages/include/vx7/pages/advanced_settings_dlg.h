#pragma once
// The sensor settings page: four CPI steps with their LED colours, lift-off and smoothing.

#include <cstdint>

#include "vx7/profiles/profile_record.h"
#include "vx7/skin/skn_image_dialog.h"

namespace vx7 {

class SkinImageSet;

class CAdvancedSettingsDlg : public CSknImageDialog {
    Q_OBJECT
public:
    // A child page; the owner places it in its page area.
    explicit CAdvancedSettingsDlg(SkinImageSet& skin, QWidget* parent = nullptr);
    ~CAdvancedSettingsDlg() override;

    void LoadSensorSettings(const ProfileRecord& record);
    void StoreSensorSettings(ProfileRecord& record) const;
    // Step 1-4; a colour reference 0x00BBGGRR.
    void SetStepColour(int step, std::uint32_t colourRef);

signals:
    void applyRequested();
    // 1 just before the lift-off menu hides, 0 just after.
    void menuClosing(int value);

private:
    SkinImageSet& skin_;
};

}  // namespace vx7
