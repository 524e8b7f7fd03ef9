#pragma once
// The program's modal message popups: reset and default confirmations, and "no mouse".

#include "vx7/skin/skn_image_dialog.h"

namespace vx7 {

class SkinImageSet;

inline constexpr int kSysMsgResetConfirm = 245;
inline constexpr int kSysMsgDefaultConfirm = 249;
inline constexpr int kSysMsgNoMouse = 362;

class CPopSystemMessageDlg : public CSknImageDialog {
    Q_OBJECT
public:
    // exec() gives 1 for Yes, 2 for anything else; centred over the owner, modal to it.
    CPopSystemMessageDlg(int number, SkinImageSet& skin, QWidget* owner);
    ~CPopSystemMessageDlg() override;

    [[nodiscard]] int Number() const { return number_; }

private:
    int number_;
    SkinImageSet& skin_;
};

}  // namespace vx7
