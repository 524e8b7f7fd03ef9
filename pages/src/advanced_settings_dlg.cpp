/*
 * Sets up the sensor page as a dialog embedded in its parent, with a sheet from the skin as
 * background.
 */
#include "vx7/pages/advanced_settings_dlg.h"

#include "skin_images.h"

namespace vx7 {

// Qt::Widget keeps a parented page from becoming its own window; `skin` is held by reference and
// must outlive the page.
CAdvancedSettingsDlg::CAdvancedSettingsDlg(SkinImageSet& skin, QWidget* parent)
    : CSknImageDialog(parent, Qt::Widget), skin_(skin)
{
    SetBackgroundImage(skin_.Sheet(layout::SheetId::MSensorNormal));
}

CAdvancedSettingsDlg::~CAdvancedSettingsDlg() = default;

void CAdvancedSettingsDlg::LoadSensorSettings(const ProfileRecord&) {}

void CAdvancedSettingsDlg::StoreSensorSettings(ProfileRecord&) const {}

void CAdvancedSettingsDlg::SetStepColour(int, std::uint32_t) {}

}  // namespace vx7
