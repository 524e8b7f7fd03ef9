/*
 * Stores the message number and a reference to the skin set, which must outlive the dialog.
 */
#include "pop_system_message_dlg.h"

#include "skin_images.h"

namespace vx7 {

CPopSystemMessageDlg::CPopSystemMessageDlg(int number, SkinImageSet& skin, QWidget* owner)
    : CSknImageDialog(owner), number_(number), skin_(skin)
{
}

CPopSystemMessageDlg::~CPopSystemMessageDlg() = default;

}  // namespace vx7
