/*
 * Fills an ordinary child widget with the normal button sheet as its background; loading and
 * storing leave both the page and the profile untouched.
 */
#include "vx7/pages/button_assignment_dlg.h"

#include "skin_images.h"

namespace vx7 {

CButtonAssignmentDlg::CButtonAssignmentDlg(SkinImageSet& skin, QWidget* parent)
    : CSknImageDialog(parent, Qt::Widget), skin_(skin)
{
    SetBackgroundImage(skin_.Sheet(layout::SheetId::ButtonsNormal));
}

CButtonAssignmentDlg::~CButtonAssignmentDlg() = default;

void CButtonAssignmentDlg::LoadBindings(const ProfileRecord&) {}

void CButtonAssignmentDlg::StoreBindings(ProfileRecord&) const {}

}  // namespace vx7
