#pragma once
// The program's modal message popups: reset and default confirmations, and "no mouse".

#include "vx7/skin/skn_image_dialog.h"

class QKeyEvent;
class QShowEvent;

namespace vx7 {

class SkinImageSet;
class CSknButton;
class CSknStatic;

inline constexpr int kSysMsgResetConfirm = 245;
inline constexpr int kSysMsgDefaultConfirm = 249;
inline constexpr int kSysMsgNoMouse = 362;

// Results of exec().
inline constexpr int kSysMsgYes = 1;
inline constexpr int kSysMsgOther = 2;

class CPopSystemMessageDlg : public CSknImageDialog {
    Q_OBJECT
public:
    // exec() gives 1 for Yes, 2 for anything else; centred over the owner, modal to it.
    CPopSystemMessageDlg(int number, SkinImageSet& skin, QWidget* owner);
    ~CPopSystemMessageDlg() override;

    [[nodiscard]] int Number() const { return number_; }

    // The popup's controls, by their template captions.
    [[nodiscard]] CSknButton* CloseButton() const { return close_; }
    [[nodiscard]] CSknButton* NoButton() const { return no_; }
    [[nodiscard]] CSknButton* YesButton() const { return yes_; }
    [[nodiscard]] CSknStatic* VersionText() const { return version_; }

public slots:
    // Enter and Yes end with 1; Escape, NO, Close and the window manager's close with 2.
    void accept() override;
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void LayOut();
    void CentreOverOwner();

    int number_;
    SkinImageSet& skin_;
    CSknButton* close_;
    CSknButton* no_;
    CSknButton* yes_;
    CSknStatic* version_;
    bool placed_ = false;
};

}  // namespace vx7
