#include "vx7/pages/hotkey_popup.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QWindow>
#include <iterator>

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

// What identifies one physical key between its press and its release.
std::uint32_t KeyIdentity(const QKeyEvent& event)
{
    if (event.nativeScanCode() != 0) return event.nativeScanCode();
    if (event.nativeVirtualKey() != 0) return 0x80000000U | event.nativeVirtualKey();
    return 0x40000000U | static_cast<std::uint32_t>(event.key());
}

bool IsModifierUsage(int usage)
{
    return usage >= 0xE0 && usage <= 0xE7;
}

// The character a dead key stands for: it types nothing by itself, yet it is printed on the key.
QString DeadKeyLabel(int key)
{
    switch (key) {
        case Qt::Key_Dead_Grave:
            return QStringLiteral("`");
        case Qt::Key_Dead_Acute:
            return QString(QChar(0x00B4));
        case Qt::Key_Dead_Circumflex:
            return QStringLiteral("^");
        case Qt::Key_Dead_Tilde:
            return QStringLiteral("~");
        case Qt::Key_Dead_Diaeresis:
            return QString(QChar(0x00A8));
        case Qt::Key_Dead_Abovering:
            return QString(QChar(0x00B0));
        case Qt::Key_Dead_Cedilla:
            return QString(QChar(0x00B8));
        case Qt::Key_Dead_Caron:
            return QString(QChar(0x02C7));
        default:
            return {};
    }
}

// One printable, visible character (a surrogate pair counts as one), upper-cased as key caps
// are; ß stays ß.
QString KeyCapOf(const QString& text)
{
    const QList<uint> points = text.toUcs4();
    if (points.size() != 1) return {};
    const char32_t point = points.front();
    if (!QChar::isPrint(point) || QChar::isSpace(point)) return {};
    const char32_t upper = QChar::toUpper(point);
    return QString::fromUcs4(&upper, 1);
}

// The label of the key as the user's layout prints it, for the keys whose label depends on
// the layout; the key's name for the others.
QString KeyLabel(const QKeyEvent& event, int usage, int virtualKey)
{
    if (IsCharacterUsage(usage)) {
        if (QString cap = KeyCapOf(event.text()); !cap.isEmpty()) return cap;
        // With Ctrl held the text is a control character; the key still names the character.
        const int key = event.key();
        if (key > 0x20 && key < 0x110000) {
            const char32_t point = static_cast<char32_t>(key);
            if (QString cap = KeyCapOf(QString::fromUcs4(&point, 1)); !cap.isEmpty()) return cap;
        }
        if (QString dead = DeadKeyLabel(key); !dead.isEmpty()) return dead;
    }
    const std::string_view name = BindableKeyName(virtualKey);
    if (!name.empty()) return QString::fromUtf8(name.data(), static_cast<int>(name.size()));
    // A keyboard key our names do not cover (Copy, Mute, the ISO key on a layout that types
    // nothing there): what the toolkit calls it.
    if (usage != 0 && event.key() != 0 && event.key() != Qt::Key_unknown) {
        return QKeySequence(event.key()).toString(QKeySequence::NativeText);
    }
    return {};
}

}  // namespace

namespace {

// Built from the layout entry, and named by it for tests and tools that look controls up.
template <class Control>
Control* Named(Control* control, const layout::Control& entry)
{
    control->setObjectName(NameOf(entry));
    return control;
}

}  // namespace

HotkeyPopup::HotkeyPopup(SkinImageSet& skin, QWidget* parent)
    : SkinnedPanel(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setModal(true);

    SetBackgroundImage(skin.Sheet(layout::SheetId::KeyNormal));
    // Exactly the picture: a child window without frame data yet reports a frame
    // of -1 px, and sizing by it made the popup 1 px larger and its background stretched.
    setFixedSize(hotkey_popup::kSize.width, hotkey_popup::kSize.height);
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
    keyField_->installEventFilter(this);

    // Left to right as they stand, after the field: the boxes, then Save and Cancel.
    QWidget* const order[] = {keyField_, shift_, ctrl_, alt_, win_, save_, cancel_};
    for (QWidget* control : order) {
        if (control != keyField_) control->setFocusPolicy(Qt::StrongFocus);
    }
    for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

    connect(save_, &QAbstractButton::clicked, this, &HotkeyPopup::SaveBinding);
    connect(cancel_, &QAbstractButton::clicked, this, [this] { done(2); });

    // The picture's heading and help for screen readers, and how to leave the key field.
    setAccessibleName(QStringLiteral("CUSTOM HOTKEY"));
    const QString howToLeave = QString::fromLatin1(HotkeyPopup::kHowToLeave);
    setAccessibleDescription(QStringLiteral("Press a key, tick its modifiers, then save.\n") +
                             howToLeave);
    keyField_->setAccessibleDescription(QStringLiteral("KEY\n") + howToLeave);
}

HotkeyPopup::~HotkeyPopup() = default;

QString HotkeyPopup::KeyText() const
{
    return keyField_->GetText();
}

void HotkeyPopup::showEvent(QShowEvent* event)
{
    SkinnedPanel::showEvent(event);
    pendingModifier_ = awaitingRelease_ = 0;
    keyField_->setFocus(Qt::PopupFocusReason);
    // Keys reach a window only while it is the active one; no grab takes them from elsewhere.
    activateWindow();
}

void HotkeyPopup::hideEvent(QHideEvent* event)
{
    captured_ = false;
    SkinnedPanel::hideEvent(event);
}

void HotkeyPopup::keyPressEvent(QKeyEvent* event)
{
    // Out of the key field the popup behaves as a dialog: Enter saves (or cancels from
    // Cancel), Escape cancels (the dialog's own handling).
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        (focusWidget() == cancel_ ? cancel_ : save_)->click();
        return;
    }
    SkinnedPanel::keyPressEvent(event);
}

bool HotkeyPopup::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == keyField_) {
        if (event->type() == QEvent::FocusIn) pendingModifier_ = awaitingRelease_ = 0;
        return FieldKeyEvent(event);
    }
    return SkinnedPanel::eventFilter(watched, event);
}

bool HotkeyPopup::FieldKeyEvent(QEvent* event)
{
    switch (event->type()) {
        case QEvent::ShortcutOverride:
            // No shortcut of the program takes a key meant for the field.
            event->accept();
            return true;
        case QEvent::KeyPress: {
            const auto& key = *static_cast<QKeyEvent*>(event);
            // The first key only: a second one before its release, or a repeat, is not taken.
            if (key.isAutoRepeat() || awaitingRelease_ != 0) return true;
            const std::uint32_t scan = key.nativeScanCode();
            if (scan != 0 && IsModifierUsage(UsageFromScanCode(scan))) {
                pendingModifier_ = KeyIdentity(key);
                return true;
            }
            if (scan == 0 &&
                IsModifierUsage(VkToUsage(VirtualKeyFromKeysym(key.nativeVirtualKey())))) {
                pendingModifier_ = KeyIdentity(key);
                return true;
            }
            pendingModifier_ = 0;
            Capture(key);
            if (captured_) awaitingRelease_ = KeyIdentity(key);
            return true;
        }
        case QEvent::KeyRelease: {
            const auto& key = *static_cast<QKeyEvent*>(event);
            if (key.isAutoRepeat()) return true;
            const std::uint32_t identity = KeyIdentity(key);
            if (awaitingRelease_ != 0 && identity == awaitingRelease_) {
                awaitingRelease_ = 0;
                MoveOn();
            } else if (pendingModifier_ != 0 && identity == pendingModifier_) {
                // A modifier let go with no other key meanwhile is itself the key.
                pendingModifier_ = 0;
                Capture(key);
                if (captured_) MoveOn();
            }
            return true;
        }
        default:
            return false;
    }
}

void HotkeyPopup::Capture(const QKeyEvent& event)
{
    // The key's position when the event has one; the keysym where it has not.
    int usage = 0;
    if (event.nativeScanCode() != 0) {
        key_ = VirtualKeyFromScanCode(event.nativeScanCode());
        usage = UsageFromScanCode(event.nativeScanCode());
    } else {
        key_ = VirtualKeyFromKeysym(event.nativeVirtualKey());
        usage = VkToUsage(key_);
    }
    // A key the mouse cannot send as a keyboard key (media and browser keys) is no key, as is
    // one without a label.
    const QString label = key_ != 0 && usage != 0 ? KeyLabel(event, usage, key_) : QString();
    keyField_->SetText(label);
    captured_ = !label.isEmpty();
    if (!captured_ || IsModifierUsage(usage)) return;
    // Modifiers held with the key are ticked, as the user pressed them together.
    const Qt::KeyboardModifiers held = event.modifiers();
    if (held.testFlag(Qt::ShiftModifier)) shift_->SetChecked(true);
    if (held.testFlag(Qt::ControlModifier)) ctrl_->SetChecked(true);
    if (held.testFlag(Qt::AltModifier)) alt_->SetChecked(true);
    if (held.testFlag(Qt::MetaModifier)) win_->SetChecked(true);
}

void HotkeyPopup::MoveOn()
{
    save_->setFocus(Qt::TabFocusReason);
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
