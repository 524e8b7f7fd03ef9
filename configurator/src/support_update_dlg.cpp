/*
 * Sets up a dialog embedded as a plain widget, which owns its two strings but only refers to the
 * skin and channel, so both must outlive it.
 */
#include "support_update_dlg.h"

#include "skin_images.h"

namespace vx7 {

CSupportUpdateDlg::CSupportUpdateDlg(SkinImageSet& skin, HidChannel& channel, QString supportHost,
                                     QString programFolder, QWidget* parent)
    : CSknImageDialog(parent, Qt::Widget),
      skin_(skin),
      channel_(channel),
      supportHost_(std::move(supportHost)),
      programFolder_(std::move(programFolder))
{
}

CSupportUpdateDlg::~CSupportUpdateDlg() = default;

void CSupportUpdateDlg::SetFirmwareVersion(int) {}

}  // namespace vx7
