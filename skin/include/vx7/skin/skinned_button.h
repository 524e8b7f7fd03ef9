#pragma once
// Picture-drawn push button and check box.

#include <QFont>
#include <QRgb>
#include <QString>

#include "vx7/skin/skin_common.h"
#include "vx7/skin/skinned_button_base.h"

namespace vx7 {

// `image` greyed and darkened: how a button without a disabled picture of its own looks
// disabled.
[[nodiscard]] QImage GreyedImage(const QImage& image);

// Clicks reach the parent as clicked(). Hover start sends hovered() then hoverStarted() in the
// configuration program; the update program's button sends only hovered(). A caption, when one
// is set (the update program's buttons carry theirs), is drawn over the picture.
class SkinnedButton : public SkinnedButtonBase {
    Q_OBJECT
    Q_PROPERTY(bool selected READ IsSelected WRITE SetSelected)
    Q_PROPERTY(QString caption READ Caption WRITE SetCaption)
public:
    explicit SkinnedButton(QWidget* parent = nullptr,
                           SkinFlavour flavour = SkinFlavour::Configurator);
    ~SkinnedButton() override;

    [[nodiscard]] SkinFlavour Flavour() const { return flavour_; }

    // Draws the button as pressed while set.
    void SetSelected(bool selected);
    [[nodiscard]] bool IsSelected() const { return selected_; }

    // Drawn after the picture when not empty, 5 pixels in from the left, centred vertically.
    void SetCaption(const QString& caption);
    [[nodiscard]] const QString& Caption() const { return caption_; }
    void SetCaptionFont(const QFont& font);
    void SetCaptionColor(QRgb color);
    void SetSelectedCaptionColor(QRgb color);
    [[nodiscard]] QRgb CaptionColor() const { return captionColor_; }
    [[nodiscard]] QRgb SelectedCaptionColor() const { return selectedCaptionColor_; }

protected:
    void StartHover(bool leftButtonHeld) override;
    void paintEvent(QPaintEvent* event) override;

private:
    const QImage& DisabledPicture();

    SkinFlavour flavour_;
    QImage disabled_;
    qint64 disabledSource_ = 0;
    QString caption_;
    SkinFont captionFont_;
    QRgb captionColor_ = 0xFFD2D2D2;
    QRgb selectedCaptionColor_ = 0xFFB3D335;
    bool selected_ = false;
};

// The same control with an on/off mark that a click toggles. It has no hover or pressed
// picture of its own: normal, checked (the down picture) or disabled. Every change of the mark
// is sent as toggled(bool), before the click that made it.
class SkinnedCheckBox : public SkinnedButtonBase {
    Q_OBJECT
    Q_PROPERTY(bool marked READ IsChecked WRITE SetChecked)
public:
    explicit SkinnedCheckBox(QWidget* parent = nullptr);
    ~SkinnedCheckBox() override;

    void SetChecked(bool checked);
    [[nodiscard]] bool IsChecked() const { return checked_; }

protected:
    void StartHover(bool leftButtonHeld) override;
    void HandleRelease(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool checked_ = false;
};

}  // namespace vx7
