#include "message_popup.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <algorithm>
#include <array>
#include <utility>

#include "vx7/layout/windows.h"
#include "vx7/skin/layout_controls.h"
#include "vx7/skin/skin_images.h"
#include "vx7/skin/skinned_button.h"
#include "vx7/skin/skinned_label.h"

namespace vx7 {

namespace {

namespace message_popup = layout::message_popup;
using layout::Control;
using layout::Rect;
using layout::SheetId;

// Where a button stands and which sheets dress it; a button with no sheets draws nothing.
struct ButtonLook {
    bool shown = false;
    Control place;
    SheetId normal{};
    SheetId hover{};
    SheetId pressed{};
    Rect hoverSource;  // where the hover and pressed pictures are cut
    bool dressed = false;
    // What the button's picture says, for screen readers ("Yes" may be drawn as "RESET").
    const char* caption = nullptr;
};

struct MessageLook {
    int number;
    SheetId background;
    // What the picture says, word for word, for screen readers.
    const char* title;
    const char* text;
    ButtonLook close;
    ButtonLook no;
    ButtonLook yes;
    bool versionShown;
};

constexpr ButtonLook Dressed(const char* caption, const Control& place, SheetId normal,
                             SheetId hover, SheetId pressed, Rect hoverSource)
{
    return {true, place, normal, hover, pressed, hoverSource, true, caption};
}

constexpr ButtonLook Dressed(const char* caption, const Control& place, SheetId normal,
                             SheetId hover, SheetId pressed)
{
    return Dressed(caption, place, normal, hover, pressed, place.rect);
}

constexpr ButtonLook Hidden()
{
    return {};
}

constexpr std::array kMessages{
    MessageLook{
        message_popup::kResetConfirm,
        SheetId::ResetMsgNormal,
        "RESET TO DEFAULT",
        "Reset the active profile to its default settings and write them to the mouse? Your "
        "changes to it are lost.",
        Dressed("Close", message_popup::kResetConfirmClose, SheetId::ResetMsgNormal,
                SheetId::ResetMsgOver, SheetId::ResetMsgDown),
        Dressed("CANCEL", message_popup::kResetConfirmNo, SheetId::ResetMsgNormal,
                SheetId::ResetMsgOver, SheetId::ResetMsgDown),
        Dressed("RESET", message_popup::kResetConfirmYes, SheetId::ResetMsgNormal,
                SheetId::ResetMsgOver, SheetId::ResetMsgDown),
        true,
    },
    MessageLook{
        message_popup::kDefaultConfirm,
        SheetId::SystemMsgNormal,
        "RESTORE DEFAULTS",
        "Restore the default settings of the active profile? Its buttons, CPI steps and sensor "
        "options are reset and written to the mouse.",
        Hidden(),
        Dressed("CANCEL", message_popup::kDefaultConfirmNo, SheetId::SystemMsgNormal,
                SheetId::SystemMsgOver, SheetId::SystemMsgDown),
        Dressed("OK", message_popup::kDefaultConfirmYes, SheetId::SystemMsgNormal,
                SheetId::SystemMsgOver, SheetId::SystemMsgDown),
        true,
    },
    MessageLook{
        message_popup::kNoMouse,
        SheetId::NodevNormal,
        "NO MOUSE FOUND",
        "No VX7 mouse is connected. Connect the mouse to a USB port and try again.",
        Hidden(),
        // NO has no picture here: a button the user cannot see is not offered at all.
        Hidden(),
        Dressed("OK", message_popup::kNoMouseYes, SheetId::NodevNormal, SheetId::SystemMsgOver,
                SheetId::SystemMsgDown, message_popup::kNoMouseYesHoverSource),
        false,
    },
};

const MessageLook* FindMessage(int number)
{
    for (const MessageLook& look : kMessages) {
        if (look.number == number) return &look;
    }
    return nullptr;
}

SkinnedButton* MakeButton(QWidget* parent, const Control& place)
{
    auto* button = new SkinnedButton(parent);
    PlaceControl(button, place);
    // Found by the answer it gives; a screen reader calls it what its picture says.
    button->setObjectName(NameOf(place));
    // Keys belong to the popup: Enter and Escape answer it whatever has the focus.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

}  // namespace

MessagePopup::MessagePopup(int number, SkinImageSet& skin, QWidget* owner)
    : SkinnedPanel(owner, Qt::Dialog | Qt::FramelessWindowHint),
      number_(number),
      skin_(skin),
      close_(MakeButton(this, message_popup::kTemplateClose)),
      no_(MakeButton(this, message_popup::kTemplateNo)),
      yes_(MakeButton(this, message_popup::kTemplateYes)),
      version_(new SkinnedLabel(this))
{
    setWindowTitle(QStringLiteral("VX7 Configuration Software"));
    // Modal to the owner's window, as the popup's callers expect; alone it blocks the program.
    setWindowModality(owner != nullptr ? Qt::WindowModal : Qt::ApplicationModal);
    resize(message_popup::kSize.width, message_popup::kSize.height);

    PlaceControl(version_, message_popup::kVersion);

    connect(yes_, &SkinnedButton::clicked, this, [this] { done(kSysMsgYes); });
    connect(no_, &SkinnedButton::clicked, this, [this] { done(kSysMsgOther); });
    connect(close_, &SkinnedButton::clicked, this, [this] { done(kSysMsgOther); });

    LayOut();
}

MessagePopup::~MessagePopup() = default;

void MessagePopup::LayOut()
{
    skin_.EnsureLoaded();
    const MessageLook* look = FindMessage(number_);
    // A number the popup does not know keeps its own places and draws no picture.
    if (look == nullptr) return;

    setAccessibleName(QString::fromLatin1(look->title));
    setAccessibleDescription(QString::fromLatin1(look->text));
    SetBackgroundImage(skin_.Sheet(look->background));

    const std::pair<SkinnedButton*, const ButtonLook*> buttons[] = {
        {close_, &look->close}, {no_, &look->no}, {yes_, &look->yes}};
    for (const auto& [button, how] : buttons) {
        if (!how->shown) {
            button->hide();
            continue;
        }
        button->setGeometry(ToQRect(how->place.rect));
        if (how->caption != nullptr) button->setAccessibleName(QString::fromLatin1(how->caption));
        if (how->dressed) {
            // The no-mouse Yes takes its hover and pressed pictures from elsewhere on their
            // sheets, so the cuts are made here rather than by DressButton.
            button->SetImages(skin_.CutSkinImage(how->normal, how->place.rect),
                              skin_.CutSkinImage(how->hover, how->hoverSource),
                              skin_.CutSkinImage(how->pressed, how->hoverSource));
        }
    }
    version_->setVisible(look->versionShown);
}

void MessagePopup::accept()
{
    done(kSysMsgYes);
}

void MessagePopup::reject()
{
    done(kSysMsgOther);
}

void MessagePopup::keyPressEvent(QKeyEvent* event)
{
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        switch (event->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                accept();
                return;
            case Qt::Key_Escape:
                reject();
                return;
            default:
                break;
        }
    }
    SkinnedPanel::keyPressEvent(event);
}

void MessagePopup::showEvent(QShowEvent* event)
{
    if (!placed_) {
        placed_ = true;
        CentreOverOwner();
    }
    SkinnedPanel::showEvent(event);
}

void MessagePopup::CentreOverOwner()
{
    // Centred over the owner's whole window (a page's popup over the main window), else over
    // the screen, and kept on the screen the centre lies on.
    const QWidget* owner = parentWidget() != nullptr ? parentWidget()->window() : nullptr;
    QScreen* screen = nullptr;
    QRect over;
    if (owner != nullptr) {
        over = owner->frameGeometry();
        screen = QGuiApplication::screenAt(over.center());
        if (screen == nullptr) screen = owner->screen();
    } else {
        screen = QGuiApplication::primaryScreen();
        if (screen != nullptr) over = screen->availableGeometry();
    }
    const QSize size = frameGeometry().size();
    QPoint topLeft(over.left() + (over.width() - size.width()) / 2,
                   over.top() + (over.height() - size.height()) / 2);
    if (screen != nullptr) {
        const QRect area = screen->availableGeometry();
        topLeft.setX(std::clamp(topLeft.x(), area.left(),
                                std::max(area.left(), area.right() + 1 - size.width())));
        topLeft.setY(std::clamp(topLeft.y(), area.top(),
                                std::max(area.top(), area.bottom() + 1 - size.height())));
    }
    move(topLeft);
}

}  // namespace vx7
