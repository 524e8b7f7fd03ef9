#include "vx7/pages/hotkey_popup.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTimer>
#include <QWindow>

#include "vx7/layout/windows.h"
#include "vx7/pages/virtual_keys.h"
#include "vx7/profiles/actions.h"
#include "vx7/skin/layout_controls.h"
#include "vx7/skin/skin_accessible.h"
#include "vx7/skin/skin_images.h"
#include "vx7/skin/skinned_button.h"
#include "vx7/skin/skinned_label.h"

namespace vx7 {

namespace {

namespace hotkey_popup = layout::hotkey_popup;

constexpr QRgb kKeyTextColor = 0xFFFFFFFF;
// The boxes and buttons have no hover picture of their own: hover shows the pressed one.
constexpr ButtonSheets kSheets{layout::SheetId::KeyNormal, layout::SheetId::KeyDown,
                               layout::SheetId::KeyDown};

bool DefaultGrabKeyboard(QWidget& popup)
{
    // Without a window system there is no other program to hold the keyboard.
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) return true;
    QWindow* window = popup.windowHandle();
    return window && window->setKeyboardGrabEnabled(true);
}

void DefaultShowMessage(QWidget* parent, const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, QGuiApplication::applicationDisplayName(), text,
                    QMessageBox::Ok, parent);
    box.exec();
}

// Built from the layout entry, and named by it for tests and tools that look controls up.
template <class Control>
Control* Named(Control* control, const layout::Control& entry)
{
    control->setObjectName(NameOf(entry));
    return control;
}

bool IsKeyEvent(const QEvent* event)
{
    return event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease ||
           event->type() == QEvent::ShortcutOverride;
}

}  // namespace

HotkeyPopup::HotkeyPopup(SkinImageSet& skin, QWidget* parent, Hooks hooks)
    : SkinnedPanel(parent, Qt::Dialog | Qt::FramelessWindowHint), hooks_(std::move(hooks))
{
    if (!hooks_.grabKeyboard) hooks_.grabKeyboard = DefaultGrabKeyboard;
    if (!hooks_.showMessage) hooks_.showMessage = DefaultShowMessage;
    setModal(true);

    SetBackgroundImage(skin.Sheet(layout::SheetId::KeyNormal));
    ctrl_ = Named(BuildButton<SkinnedCheckBox>(this, skin, hotkey_popup::kCtrl, kSheets),
                  hotkey_popup::kCtrl);
    shift_ = Named(BuildButton<SkinnedCheckBox>(this, skin, hotkey_popup::kShift, kSheets),
                   hotkey_popup::kShift);
    alt_ = Named(BuildButton<SkinnedCheckBox>(this, skin, hotkey_popup::kAlt, kSheets),
                 hotkey_popup::kAlt);
    win_ = Named(BuildButton<SkinnedCheckBox>(this, skin, hotkey_popup::kWin, kSheets),
                 hotkey_popup::kWin);
    save_ = Named(BuildButton<SkinnedButton>(this, skin, hotkey_popup::kSave, kSheets),
                  hotkey_popup::kSave);
    cancel_ = Named(BuildButton<SkinnedButton>(this, skin, hotkey_popup::kCancel, kSheets),
                    hotkey_popup::kCancel);
    keyField_ = Named(PlaceControl(new SkinnedLabel(this), hotkey_popup::kKeyField),
                      hotkey_popup::kKeyField);
    keyField_->SetBackgroundImage(
        skin.CutSkinImage(layout::SheetId::KeyNormal, hotkey_popup::kKeyField.rect));
    keyField_->SetTextColor(kKeyTextColor);
    keyField_->setFocusPolicy(Qt::StrongFocus);

    connect(save_, &QAbstractButton::clicked, this, &HotkeyPopup::SaveBinding);
    connect(cancel_, &QAbstractButton::clicked, this, [this] { done(2); });

    // The picture's heading and help, for screen readers.
    setAccessibleName(QStringLiteral("CUSTOM HOTKEY"));
    setAccessibleDescription(QStringLiteral("Press a key, tick its modifiers, then save."));
    keyField_->setAccessibleDescription(QStringLiteral("KEY"));
}

HotkeyPopup::~HotkeyPopup()
{
    ReleaseKeyboard();
}

QString HotkeyPopup::KeyText() const
{
    return keyField_->GetText();
}

void HotkeyPopup::showEvent(QShowEvent* event)
{
    SkinnedPanel::showEvent(event);
    keyField_->setFocus();
}

void HotkeyPopup::paintEvent(QPaintEvent* event)
{
    SkinnedPanel::paintEvent(event);
    // On X a window can take the keyboard only once it is on screen: the first paint.
    if (!grabTried_) {
        grabTried_ = true;
        QTimer::singleShot(0, this, &HotkeyPopup::TakeKeyboard);
    }
}

void HotkeyPopup::TakeKeyboard()
{
    if (!isVisible() || keyboardHeld_) return;
    if (!hooks_.grabKeyboard(*this)) {
        hooks_.showMessage(this, QStringLiteral("set hook failed."));
        return;
    }
    grabKeyboard();
    qApp->installEventFilter(this);
    keyboardHeld_ = true;
}

void HotkeyPopup::ReleaseKeyboard()
{
    captured_ = false;
    if (!keyboardHeld_) return;
    keyboardHeld_ = false;
    qApp->removeEventFilter(this);
    releaseKeyboard();
    if (QWindow* window = windowHandle()) window->setKeyboardGrabEnabled(false);
}

void HotkeyPopup::hideEvent(QHideEvent* event)
{
    ReleaseKeyboard();
    SkinnedPanel::hideEvent(event);
}

bool HotkeyPopup::eventFilter(QObject* watched, QEvent* event)
{
    if (!keyboardHeld_ || !IsKeyEvent(event) || !watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (widget != this && !isAncestorOf(widget)) return false;
    // Every press and release is the capture's, Enter, Escape and Tab included; none reaches a
    // control or the dialog's own key handling.
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    Capture(*static_cast<QKeyEvent*>(event));
    return true;
}

void HotkeyPopup::Capture(const QKeyEvent& event)
{
    key_ = VirtualKeyFromKeysym(event.nativeVirtualKey());
    // A key the mouse cannot send as a keyboard key (the browser keys) is no key, as one
    // without a name.
    const std::string_view name = BindableKeyName(key_);
    keyField_->SetText(QString::fromUtf8(name.data(), static_cast<int>(name.size())));
    captured_ = true;
}

void HotkeyPopup::SaveBinding()
{
    int modifiers = 0;
    QString text;
    if (shift_->IsChecked()) {
        text += QStringLiteral("Shift+");
        modifiers |= modifier::kShift;
    }
    if (ctrl_->IsChecked()) {
        text += QStringLiteral("CTRL+");
        modifiers |= modifier::kCtrl;
    }
    if (alt_->IsChecked()) {
        text += QStringLiteral("Alt+");
        modifiers |= modifier::kAlt;
    }
    if (win_->IsChecked()) {
        text += QStringLiteral("Win+");
        modifiers |= modifier::kWin;
    }
    const QString keyName = KeyText();
    if (modifiers == 0 && keyName.isEmpty()) {
        done(1);
        return;
    }
    if (keyName.isEmpty()) {
        key_ = kNoKey;
        while (text.endsWith(QLatin1Char('+'))) text.chop(1);
    } else {
        text += keyName;
    }
    saved_ = HotkeyBinding{text, key_ + action_id::kKeyboardBase, modifiers};
    done(2);
}

void HotkeyPopup::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        SkinnedPanel::mousePressEvent(event);
        return;
    }
    QWindow* window = windowHandle();
    if (window && window->startSystemMove()) return;
    // No window manager to move it: follow the pointer ourselves.
    dragging_ = true;
    dragOffset_ = event->globalPosition().toPoint() - pos();
}

void HotkeyPopup::mouseMoveEvent(QMouseEvent* event)
{
    if (dragging_) move(event->globalPosition().toPoint() - dragOffset_);
    SkinnedPanel::mouseMoveEvent(event);
}

void HotkeyPopup::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) dragging_ = false;
    SkinnedPanel::mouseReleaseEvent(event);
}

}  // namespace vx7
