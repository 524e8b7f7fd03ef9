#pragma once
// The help page: what to do when no mouse is found, with the FAQ and e-mail buttons.

#include <QString>

#include "vx7/skin/skinned_panel.h"

class QMouseEvent;
class QWidget;

namespace vx7 {

// The help page's note on closing where Close ends the program (no notification area).
inline constexpr char kCloseEndsHeading[] = "CLOSING THE WINDOW ENDS THE PROGRAM";
inline constexpr char kCloseEndsText[] =
    "This desktop has no notification area to keep it in. Your settings stay on the mouse.";

class SkinImageSet;
class SkinnedButton;
class SkinnedLabel;

class HelpPage : public SkinnedPanel {
    Q_OBJECT
public:
    // A child page of the main window; supportHost is a bare host name from the settings file.
    HelpPage(SkinImageSet& skin, QString supportHost, QWidget* parent = nullptr);
    ~HelpPage() override;

    [[nodiscard]] SkinnedLabel* Emblem() const { return emblem_; }
    [[nodiscard]] SkinnedButton* FaqButton() const { return faq_; }
    [[nodiscard]] SkinnedButton* EmailButton() const { return email_; }

    // The picture's note says closing keeps the program running in the notification area;
    // where Close ends the program instead, a note saying so is laid over it.
    void SetCloseEndsProgram(bool ends);
    // The note laid over the picture's, when it is shown; null before it is first needed.
    [[nodiscard]] QWidget* CloseEndsNote() const { return closeEndsNote_; }

public slots:
    // The support site's FAQ page in the user's browser; returns at once.
    void OpenFaq();
    // A new mail to the support team in the user's mail program; returns at once.
    void WriteSupportMail();

protected:
    // A press on the page stays with the page: it never reaches the main window's surface,
    // which would start moving the window.
    void mousePressEvent(QMouseEvent* event) override;

private:
    SkinImageSet& skin_;
    QString supportHost_;
    SkinnedLabel* emblem_;
    SkinnedButton* faq_;
    SkinnedButton* email_;
    QWidget* closeEndsNote_ = nullptr;
};

}  // namespace vx7
