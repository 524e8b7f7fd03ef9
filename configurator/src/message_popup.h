#pragma once
// The program's modal message popups: reset and default confirmations, and "no mouse".

#include "vx7/skin/skinned_panel.h"

class QKeyEvent;
class QShowEvent;

namespace vx7 {

class SkinImageSet;
class SkinnedButton;
class SkinnedLabel;

inline constexpr int kSysMsgResetConfirm = 245;
inline constexpr int kSysMsgDefaultConfirm = 249;
inline constexpr int kSysMsgNoMouse = 362;

// Results of exec().
inline constexpr int kSysMsgYes = 1;
inline constexpr int kSysMsgOther = 2;

class MessagePopup : public SkinnedPanel {
    Q_OBJECT
public:
    // exec() gives 1 for Yes, 2 for anything else; centred over the owner, modal to it.
    MessagePopup(int number, SkinImageSet& skin, QWidget* owner);
    ~MessagePopup() override;

    [[nodiscard]] int Number() const { return number_; }

    // The popup's controls, by their captions in the layout.
    [[nodiscard]] SkinnedButton* CloseButton() const { return close_; }
    [[nodiscard]] SkinnedButton* NoButton() const { return no_; }
    [[nodiscard]] SkinnedButton* YesButton() const { return yes_; }
    [[nodiscard]] SkinnedLabel* VersionText() const { return version_; }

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
    SkinnedButton* close_;
    SkinnedButton* no_;
    SkinnedButton* yes_;
    SkinnedLabel* version_;
    bool placed_ = false;
};

}  // namespace vx7
