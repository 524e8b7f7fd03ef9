/*
 * Shows one row per mouse button and converts between those rows and the button bindings of a
 * MouseSettings. SetSettings keeps a copy of the whole record and fills the rows from it; Settings
 * starts from that copy and writes the rows' current choices over its bindings, so the rows hold
 * the live state and the copy carries the rest. A menu pick arrives by a direct signal before its
 * row adopts it, which lets the page run the hotkey popup first and have the row keep the popup's
 * result. Apply is only passed on, as applyRequested.
 */
#include "vx7/pages/button_page.h"

#include <QEvent>

#include "vx7/layout/windows.h"
#include "vx7/pages/bind_button.h"
#include "vx7/pages/hotkey_popup.h"
#include "vx7/profiles/actions.h"
#include "vx7/skin/layout_controls.h"
#include "vx7/skin/skin_accessible.h"
#include "vx7/skin/skin_images.h"
#include "vx7/skin/skinned_button.h"

namespace vx7 {

namespace {

namespace button_page = layout::button_page;

constexpr ButtonSheets kSheets{layout::SheetId::ButtonsNormal, layout::SheetId::ButtonsOver,
                               layout::SheetId::ButtonsDown};

// What each row starts with: left, right, middle click, then forward and backward.
constexpr std::array<int, ButtonPage::kRowCount> kInitialChoice{2101, 2102, 2103, 2105, 2104};
// Rows 1 and 2 (the left and right buttons) offer one entry each and never open their menu.
constexpr int kFixedRows = 2;
// Stands in for a stored key of 0, so that a binding of modifiers alone still gets a caption and
// an id in SetSettings.
constexpr int kNoKeyUsage = 0xF4;

// A string_view need not end in a null character, so its length is passed along.
QString FromView(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

// Both ends count: 1999 is a keyboard id, 2000 is not. BindingTooltip gives the same range the
// custom hotkey text, so the two must change together.
bool IsKeyboardId(int id)
{
    return id >= 1000 && id <= 1999;
}

}  // namespace

const QString ButtonPage::kApplyTooltip =
    QStringLiteral("Apply settings and store it onboard mouse memory");

ButtonPage::ButtonPage(SkinImageSet& skin, QWidget* parent, Clock* clock)
    : SkinnedPanel(parent, Qt::Widget), skin_(skin), settings_(SettingsFromRecord(ProfileRecord{}))
{
    skin_.Require(layout::SheetId::ButtonsNormal);
    // The sheet is painted on demand, for the asked area only. The lambda holds a reference, so
    // the skin set must live as long as the page can repaint.
    SetBackgroundSource(QSize(button_page::kSize.width, button_page::kSize.height),
                        [&skin = skin_](QPainter& painter, const QRegion& area) {
                            skin.PaintSheet(painter, layout::SheetId::ButtonsNormal, area);
                        });
    for (int i = 0; i < kRowCount; ++i) {
        const layout::Control& rowControl = button_page::kRows[static_cast<std::size_t>(i)];
        auto* row = BuildButton<BindButton>(this, skin_, rowControl, kSheets);
        if (clock != nullptr) row->SetClock(*clock);
        rows_[static_cast<std::size_t>(i)] = row;
        row->setObjectName(NameOf(rowControl));
        const int initial = kInitialChoice[static_cast<std::size_t>(i)];
        if (i < kFixedRows) {
            row->AddMenuItem(initial, FromView(BindingCaption(initial)));
            row->SetMenuEnabled(false);
        } else {
            for (const BindingEntry& entry : BindingEntries()) {
                row->AddMenuItem(entry.actionId, FromView(entry.caption));
            }
        }
        row->SelectMenuItem(initial);
        const int rowNumber = i + 1;
        // Direct: the row adopts the pick only after this has run.
        connect(
            row, &BindButton::itemPicked, this,
            [this, rowNumber](int entry) { TakeRowPick(rowNumber, entry); }, Qt::DirectConnection);
        // Lets eventFilter see the row's tooltip requests. TakeRowPick refreshes the tip only on
        // the hotkey path, so after an ordinary pick it would otherwise go stale.
        row->installEventFilter(this);
        RefreshTooltip(rowNumber);
    }

    apply_ = BuildButton<SkinnedButton>(this, skin_, button_page::kApply, kSheets);
    apply_->setObjectName(NameOf(button_page::kApply));
    apply_->setToolTip(kApplyTooltip);
    connect(apply_, &QAbstractButton::clicked, this, &ButtonPage::applyRequested);
    DescribeForScreenReaders();
}

// Needs the rows and the Apply button to exist, so the constructor calls it last. The labels
// follow row order, forward before backward, as kInitialChoice does.
void ButtonPage::DescribeForScreenReaders()
{
    // The page's picture carries these texts; screen readers get them word for word.
    setAccessibleName(QStringLiteral("Button Setting"));
    setAccessibleDescription(
        QStringList{QStringLiteral("BUTTON ASSIGNMENT"),
                    QStringLiteral("Choose what each button of your VX7 does."),
                    QStringLiteral("Left and right button stay as they are. Pick Keyboard key to "
                                   "bind a key with Ctrl, Shift, Alt or Win to buttons 3 to 5."),
                    QStringLiteral("BUTTON"), QStringLiteral("ACTION")}
            .join(QLatin1Char('\n')));
    const std::array<QString, kRowCount> rowLabels{
        QStringLiteral("Left button"), QStringLiteral("Right button"),
        QStringLiteral("Wheel button"), QStringLiteral("Forward button"),
        QStringLiteral("Backward button")};
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        rows_[i]->setAccessibleDescription(rowLabels[i]);
    }
    apply_->setAccessibleDescription(
        QStringLiteral("Apply stores the settings in the mouse's on-board memory."));
}

ButtonPage::~ButtonPage() = default;

// Runs inside the row's itemPicked signal. An ordinary entry needs nothing here, since the row
// adopts it by itself afterwards.
void ButtonPage::TakeRowPick(int row, int entry)
{
    BindButton* button = Row(row);
    if (row > kFixedRows && entry == action_id::kKeyboardMenu) {
        RunHotkeyPopup(row);
        // Keep what the popup set (or the previous binding), not "Keyboard key".
        button->SetAdoptPick(false);
    }
}

void ButtonPage::RunHotkeyPopup(int row)
{
    HotkeyPopup popup(skin_, this);
    emit hotkeyPopupOpened(&popup);
    popup.exec();
    // Save and Cancel both end the popup with code 2, so the result of exec cannot tell them
    // apart; only SavedBinding does. Without a binding the row keeps what it had.
    if (const std::optional<HotkeyBinding> binding = popup.SavedBinding()) {
        Row(row)->SetBinding(binding->caption, binding->id, binding->modifiers);
    }
    RefreshTooltip(row);
}

// Rows count from 1 and bindings from 0, so row 3 reads buttons[2]. In a keyboard binding, code
// holds the modifiers and key the usage; otherwise code and kind together choose the menu entry.
void ButtonPage::SetSettings(const MouseSettings& settings)
{
    settings_ = settings;
    for (int r = 1; r <= kRowCount; ++r) {
        const ButtonBinding& binding = settings.buttons[static_cast<std::size_t>(r - 1)];
        BindButton* row = Row(r);
        if (r > kFixedRows && binding.kind == action_kind::kKeyboardKey) {
            const int usage = binding.key != 0 ? binding.key : kNoKeyUsage;
            // The id carries the virtual key as an offset from kKeyboardBase; Settings subtracts
            // the base and converts back to a usage.
            row->SetBinding(FromView(FormatHotkey(binding.code, usage)),
                            action_id::kKeyboardBase + UsageToVk(usage), binding.code);
        } else {
            row->SelectMenuItem(ActionIdOf(binding.code, binding.kind));
        }
        RefreshTooltip(r);
    }
}

// Works on a copy and leaves settings_ as it was loaded, so each call reads the rows afresh.
MouseSettings ButtonPage::Settings() const
{
    MouseSettings settings = settings_;
    for (int r = 1; r <= kRowCount; ++r) {
        ButtonBinding& binding = settings.buttons[static_cast<std::size_t>(r - 1)];
        const BindButton* row = Row(r);
        const int id = row->CurrentId();
        binding.button = static_cast<std::uint8_t>(r - 1);
        if (r > kFixedRows && IsKeyboardId(id)) {
            binding.kind = ActionKindOf(id);
            binding.code = row->Modifiers();
            // Modifiers alone are stored as key 0, which SetSettings turns into kNoKeyUsage when
            // the record comes back.
            binding.key =
                id == action_id::kModifiersOnly
                    ? std::uint16_t{0}
                    : static_cast<std::uint16_t>(VkToUsage(id - action_id::kKeyboardBase));
        } else if (id == action_id::kDisabled) {
            binding.kind = action_kind::kDisabled;
            binding.code = 255;
        } else {
            binding.kind = ActionKindOf(id);
            // The code is looked up with the zero-based button index as well as the id: row 3
            // passes 2.
            binding.code = ActionCodeOf(id, r - 1);
        }
    }
    return settings;
}

// Both ends of a range count. Id 2002 stops at its own entry, "Bind CPI up button", while 2001
// goes on to 2000-2099 and gets "Bind to CPI settings". An id in no range, such as 2106, falls
// through to the standard mouse text.
QString ButtonPage::BindingTooltip(int id)
{
    struct Range {
        int first, last;
        const char* text;
    };
    // First match wins: single ids before the ranges that hold them.
    static constexpr Range kRanges[] = {
        {0, 0, "Disable button"},
        {1000, 1999, "Bind button to a custom hotkey"},
        {2002, 2002, "Bind CPI up button"},
        {2003, 2003, "Bind CPI down button"},
        {2000, 2099, "Bind to CPI settings"},
        {2101, 2101, "Bind left button"},
        {2102, 2102, "Bind right button"},
        {2103, 2103, "Bind wheel button"},
        {2104, 2104, "Bind IE backward button"},
        {2105, 2105, "Bind IE forward button"},
        {2200, 2299, "Bind to multimedia functionality"},
        {2300, 2399, "Bind to profile"},
        {2400, 2500, "Bind button to basic skype setting"},
        {2700, 2799, "Bind button to a Windows hotkey"},
        {3000, 3999, "Bind button to a key"},
        {4000, 4999, "Record a macro"},
        {5000, 5999, "Bind button to any file, folder or url adress"},
        {6000, 6999, "Bind button to a textblock message"},
    };
    for (const Range& range : kRanges) {
        if (id >= range.first && id <= range.last) return QString::fromLatin1(range.text);
    }
    return QStringLiteral("Bind to standard mouse functions");
}

// Reads the id the row holds now, so a call made while itemPicked is being handled still sees the
// choice before the pick.
void ButtonPage::RefreshTooltip(int row)
{
    BindButton* button = Row(row);
    button->setToolTip(BindingTooltip(button->CurrentId()));
}

bool ButtonPage::eventFilter(QObject* watched, QEvent* event)
{
    // A pick changes the row after its signal; the tip is brought up to date when asked for.
    if (event->type() == QEvent::ToolTip) {
        for (int r = 1; r <= kRowCount; ++r) {
            if (watched == Row(r)) RefreshTooltip(r);
        }
    }
    // The event is passed on even after a refresh, so the row can go on to show the tip just set.
    return SkinnedPanel::eventFilter(watched, event);
}

}  // namespace vx7
