#include "vx7/pages/colour_popup.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include "vx7/layout/palette.h"
#include "vx7/layout/windows.h"
#include "vx7/skin/layout_controls.h"
#include "vx7/skin/skin_common.h"
#include "vx7/skin/skin_images.h"
#include "vx7/skin/skinned_button.h"

namespace vx7 {

namespace colour_popup = layout::colour_popup;

namespace {

// Result codes of a dialog run: OK and Cancel.
constexpr int kResultOk = 1;
constexpr int kResultCancel = 2;

SkinnedButton* MakeButton(QWidget* parent, SkinImageSet& skin, const layout::Control& control)
{
    auto* button = BuildButton<SkinnedButton>(
        parent, skin, control,
        {layout::SheetId::ColorNormal, layout::SheetId::ColorOver, layout::SheetId::ColorDown});
    // Reached with Tab; a button the keyboard moved to takes Enter as a click, otherwise Enter
    // and Escape end the popup.
    button->SetClickOnEnter(true);
    return button;
}

}  // namespace

ColourPopup::ColourPopup(int step, QWidget* parent, SkinImageSet& skin)
    : SkinnedPanel(parent, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint),
      step_(static_cast<std::uint16_t>(step))
{
    setWindowModality(Qt::ApplicationModal);
    // Painted from the file a band at a time: no picture of the popup's size is kept.
    skin.Require(layout::SheetId::ColorNormal);
    const QSize size = skin.SheetSize(layout::SheetId::ColorNormal);
    SetBackgroundSource(size, [&skin](QPainter& painter, const QRegion& area) {
        skin.PaintSheet(painter, layout::SheetId::ColorNormal, area);
    });
    // Exactly the picture's size, whatever the window system or a layout would make of it.
    setFixedSize(size);
    // Centred over the window it belongs to. As a popup it is placed relative to that window
    // on every platform; Wayland ignores where a client moves a window of its own.
    if (parent) {
        const QWidget* owner = parent->window();
        move(owner->mapToGlobal(owner->rect().center()) - rect().center());
    }
    // The picture's heading, for screen readers.
    setAccessibleName(QStringLiteral("CPI LED COLOUR"));

    // Made in the order Tab visits them: the swatches, then Save, Cancel and Close.
    // The hidden colour buttons (A5-A8, B5-B8) are never shown and never selected, so they
    // need no widget. No button starts selected, whatever the step's colour is now.
    for (std::size_t i = 0; i < colour_popup::kSwatches.size(); ++i) {
        const colour_popup::Swatch& swatch = colour_popup::kSwatches[i];
        swatches_[i] = MakeButton(this, skin, swatch.control);
        swatchIndex_[i] = swatch.paletteIndex;
        connect(swatches_[i], &SkinnedButton::clicked, this,
                [this, index = swatch.paletteIndex] { ToggleColour(index); });
    }
    SkinnedButton* save = MakeButton(this, skin, colour_popup::kSave);
    SkinnedButton* cancel = MakeButton(this, skin, colour_popup::kCancel);
    SkinnedButton* close = MakeButton(this, skin, colour_popup::kClose);
    connect(close, &SkinnedButton::clicked, this, [this] { done(kResultCancel); });
    connect(cancel, &SkinnedButton::clicked, this, [this] { done(kResultCancel); });
    connect(save, &SkinnedButton::clicked, this, &ColourPopup::SaveColour);
    // The keyboard starts on the first swatch: the popup takes it there when it opens. Its ring
    // shows only for a keyboard user, and without the ring Enter still answers the popup.
    swatches_.front()->setFocus(Qt::PopupFocusReason);
}

ColourPopup::~ColourPopup() = default;

SkinnedButton* ColourPopup::ColourButton(int paletteIndex) const
{
    for (std::size_t i = 0; i < swatches_.size(); ++i) {
        if (swatchIndex_[i] == paletteIndex) return swatches_[i];
    }
    return nullptr;
}

void ColourPopup::ToggleColour(int paletteIndex)
{
    SkinnedButton* button = ColourButton(paletteIndex);
    if (!button) return;
    if (button->IsSelected()) {
        button->SetSelected(false);
        selectedIndex_ = 0;
        return;
    }
    for (SkinnedButton* other : swatches_) other->SetSelected(false);
    button->SetSelected(true);
    selectedIndex_ = static_cast<std::uint16_t>(paletteIndex);
}

void ColourPopup::SaveColour()
{
    saved_ = layout::palette::ColourRef(selectedIndex_);
    done(kResultOk);
}

void ColourPopup::mousePressEvent(QMouseEvent* event)
{
    // A press outside reaches the popup only through its hold on the pointer; like any modal
    // window's surroundings, the rest of the program takes no clicks meanwhile. (Wayland's
    // compositor ends a popup on such a press itself: that is Cancel.)
    if (!rect().contains(event->position().toPoint())) {
        event->accept();
        return;
    }
    SkinnedPanel::mousePressEvent(event);
}

void ColourPopup::keyPressEvent(QKeyEvent* event)
{
    // Enter ends the popup as OK and Escape as Cancel; neither saves a colour.
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            done(kResultOk);
            return;
        case Qt::Key_Escape:
            done(kResultCancel);
            return;
        default:
            SkinnedPanel::keyPressEvent(event);
    }
}

}  // namespace vx7
