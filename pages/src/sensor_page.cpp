/*
 * Lets the user edit four CPI steps with their colours and enable marks, plus lift-off distance
 * and smoothing. SetSettings() fills the controls and keeps a copy; Settings() starts from that
 * copy and overwrites what the controls hold. Typed CPI values are held to the range only after a
 * delay, by a timer that each text change restarts, and are snapped to the step when read. Colours
 * live in stepColour_, the frames merely show them. Frame clicks and keys arrive through the event
 * filter and open the colour popup. Step arguments count from 1, the arrays from 0.
 */
#include "vx7/pages/sensor_page.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

#include "state_button.h"
#include "vx7/layout/windows.h"
#include "vx7/pages/bind_button.h"
#include "vx7/pages/colour_popup.h"
#include "vx7/profiles/settings_words.h"
#include "vx7/skin/focus_ring.h"
#include "vx7/skin/layout_controls.h"
#include "vx7/skin/skin_accessible.h"
#include "vx7/skin/skin_images.h"
#include "vx7/skin/skinned_button.h"
#include "vx7/skin/skinned_edit.h"
#include "vx7/skin/skinned_label.h"

namespace vx7 {

namespace sensor_page = layout::sensor_page;
using layout::SheetId;

namespace {

// The model's CPI range and step are the core's (settings_words.h).

constexpr int kCpiFontHeight = 24;
// Page Up and Page Down in a CPI field; the arrows step by the model's CPI step.
constexpr int kCpiKeyPageStep = 500;
constexpr int kStateOff = SkinnedButtonBase::kStateNormal;
// The pressed picture doubles as the lit state of step labels and the smoothing indicator.
constexpr int kStateOn = SkinnedButtonBase::kStatePressed;

// Shown until a profile is loaded.
constexpr std::array<QRgb, 4> kInitialFrameFill{0xFFFFFF00, 0xFF0000FF, 0xFFFF0000, 0xFF008000};

const QString kLiftOffTip =
    QStringLiteral("Turn on or off the LIFT OFF DISTANCE adjustment feature.");
const QString kIndicatorTip = QStringLiteral(
    "The LIFT OFF DISTANCE needs to be turned on in the right in order to set the lift off "
    "distance.");
const QString kApplyTip = QStringLiteral("Apply settings and store it onboard mouse memory");

template <class Button>
Button* MakeButton(QWidget* parent, SkinImageSet& skin, const layout::Control& control)
{
    return BuildButton<Button>(
        parent, skin, control,
        {SheetId::MSensorNormal, SheetId::MSensorOver, SheetId::MSensorDown});
}

// Colour references (0x00BBGGRR) are what the palette and the frames work in.
std::uint32_t ColourRefOf(RgbColour colour)
{
    // The record's colours are signed and the page's unsigned; the cast keeps the bits as they
    // are.
    return static_cast<std::uint32_t>(RecordColourFromRgb(colour));
}
RgbColour RgbOfColourRef(std::uint32_t colourRef)
{
    return RgbFromRecordColour(static_cast<std::int32_t>(colourRef));
}

// Display of a stored CPI value: the 16-bit field read as signed.
QString CpiText(std::uint16_t value)
{
    // Up to 32767 the text equals the stored number; a stored 40000 shows as -25536.
    return QString::number(static_cast<std::int16_t>(value));
}

// The edit's value as the mouse takes it: read as a 16-bit value, then the core's rule (to the
// nearest multiple of 50, a remainder of 25 rounding up, held to 50-16000).
std::uint16_t EditCpi(int textValue)
{
    // The cast wraps before the rule applies: 70000 becomes 4464 and then 4450, and -1 becomes
    // 65535 and then 16000. An ordinary 1625 gives 1650.
    return SnapCpi(static_cast<std::uint16_t>(textValue));
}

}  // namespace

// settings_ starts from a default record, so Settings() has a complete base even before a profile
// is loaded. The skin is held by reference and must outlive the page.
SensorPage::SensorPage(SkinImageSet& skin, QWidget* parent)
    : SkinnedPanel(parent, Qt::Widget), skin_(skin), settings_(SettingsFromRecord(ProfileRecord{}))
{
    // Painted from the sheet's distinct tiles, kept by the skin (a quarter of the decoded
    // picture); its see-through pixels show the window beneath, so the page is not opaque.
    skin_.Require(SheetId::MSensorNormal);
    // The callback captures the skin set itself, not the page, and runs whenever the background is
    // painted.
    SetBackgroundSource(skin_.SheetSize(SheetId::MSensorNormal),
                        [&skin = skin_](QPainter& painter, const QRegion& area) {
                            skin.PaintSheet(painter, SheetId::MSensorNormal, area);
                        });
    setAttribute(Qt::WA_OpaquePaintEvent, false);

    // The frames first, so the tile's own controls lie above them.
    for (std::size_t n = 0; n < sensor_page::kTiles.size(); ++n) {
        const sensor_page::CpiTile& layout = sensor_page::kTiles[n];
        Tile& tile = tiles_[n];
        for (std::size_t side = 0; side < layout.frame.size(); ++side) {
            const layout::Control& bar = layout.frame[side];
            auto* frame = PlaceControl(new SkinnedLabel(this), bar);
            // Each bar gets the piece of the page's picture that lies under it.
            frame->SetBackgroundImage(skin_.CutSkinImage(SheetId::MSensorNormal, bar.rect));
            frame->SetFillColor(kInitialFrameFill[n]);
            frame->installEventFilter(this);
            tile.frame[side] = frame;
        }
        // The top bar takes the keyboard for the whole frame; all four carry its ring.
        const layout::Rect bounds = layout.Bounds();
        const QRect ring(bounds.left, bounds.top, bounds.Width(), bounds.Height());
        tile.frame[0]->setFocusPolicy(Qt::TabFocus);
        for (SkinnedLabel* frame : tile.frame) {
            // The ring is given in page coordinates and each bar needs it in its own. For a bar at
            // (30, 10) and a ring starting at (10, 10), it starts at (-20, 0). The bar must
            // already be placed, since pos() is read here.
            frame->SetFocusRing(tile.frame[0], ring.translated(-frame->pos()));
        }
    }

    liftOff_ = MakeButton<BindButton>(this, skin_, sensor_page::kLiftOff);
    liftOff_->AddMenuItem(kLiftOff2mm, QStringLiteral("2mm [default]"));
    liftOff_->AddMenuItem(kLiftOff3mm, QStringLiteral("3mm"));
    // Makes a choice from the start, because Settings() reads the current id without checking for
    // one.
    liftOff_->SelectMenuItem(kLiftOff2mm);
    liftOff_->SetOpenUpward(false);
    liftOff_->setToolTip(kLiftOffTip);

    for (std::size_t n = 0; n < sensor_page::kTiles.size(); ++n) {
        const sensor_page::CpiTile& layout = sensor_page::kTiles[n];
        Tile& tile = tiles_[n];
        // Captured by value in the click handlers below, so each button keeps its own step number
        // after the loop moves on.
        const int step = static_cast<int>(n) + 1;

        tile.edit = PlaceControl(new SkinnedEdit(this), layout.edit);
        tile.edit->SetBackgroundImage(skin_.CutSkinImage(SheetId::MSensorNormal, layout.edit.rect));
        tile.edit->SetFontHeight(kCpiFontHeight);
        tile.edit->SetWheelStep(kCpiStep);
        tile.edit->SetWheelMaximum(kCpiMax);
        tile.edit->SetWheelMinimum(kCpiMin);
        tile.edit->SetWheelEnabled(true);
        tile.edit->SetPageStep(kCpiKeyPageStep);
        // Set before textChanged is connected. The timer is created further down, and the handler
        // would use it too early.
        tile.edit->setText(CpiText(kDefaultCpi[n]));
        tile.edit->installEventFilter(this);
        // Text set by code fires this as well, so loading settings also schedules a correction.
        // This cannot go on forever: a corrected value lies in range and is not changed again.
        connect(tile.edit, &QLineEdit::textChanged, this, [this] { correction_->start(); });

        tile.enableMark = MakeButton<SkinnedButton>(this, skin_, layout.enableMark);
        // All marks start on, which meets the rule of ToggleEnableMark() that at least one step is
        // enabled.
        tile.enableMark->SetSelected(true);
        connect(tile.enableMark, &SkinnedButton::clicked, this,
                [this, step] { ToggleEnableMark(step); });

        tile.stepLabel = MakeButton<StateButton>(this, skin_, layout.stepLabel);
        tile.stepLabel->SetSelected(false);
        // Disabled, the label takes no clicks and serves as a lamp that follows the enable mark
        // through SetDrawState().
        tile.stepLabel->setEnabled(false);
        tile.stepLabel->SetDrawState(kStateOn);

        tile.up = MakeButton<SkinnedButton>(this, skin_, layout.up);
        tile.down = MakeButton<SkinnedButton>(this, skin_, layout.down);
        connect(tile.up, &SkinnedButton::clicked, this, [this, step] { StepCpi(step, kCpiStep); });
        connect(tile.down, &SkinnedButton::clicked, this,
                [this, step] { StepCpi(step, -kCpiStep); });
    }

    smoothing_ = MakeButton<SkinnedButton>(this, skin_, sensor_page::kSmoothing);
    connect(smoothing_, &SkinnedButton::clicked, this, &SensorPage::ToggleSmoothing);
    smoothingIndicator_ = MakeButton<StateButton>(this, skin_, sensor_page::kSmoothingIndicator);
    smoothingIndicator_->SetSelected(false);
    smoothingIndicator_->setEnabled(false);
    smoothingIndicator_->setToolTip(kIndicatorTip);

    apply_ = MakeButton<SkinnedButton>(this, skin_, sensor_page::kApply);
    // Replaces the normal picture that MakeButton() has just set, so it has to come after it.
    apply_->SetImageNormal(skin_.CutSkinImage(SheetId::MSensorOff, sensor_page::kApply.rect));
    apply_->setToolTip(kApplyTip);
    connect(apply_, &SkinnedButton::clicked, this, [this] {
        // A correction still pending is made first, so the page is stored as it will show.
        if (correction_->isActive()) {
            // Correcting can start the timer again through textChanged; that later run leaves the
            // corrected fields as they are.
            correction_->stop();
            CorrectCpiEdits();
        }
        emit applyRequested();
    });

    // A single shot restarted by every change: nothing runs while the page idles.
    correction_ = new QTimer(this);
    correction_->setSingleShot(true);
    correction_->setInterval(kCorrectionDelayMs);
    connect(correction_, &QTimer::timeout, this, &SensorPage::CorrectCpiEdits);

    // Tab goes tile by tile (its colour frame, CPI field, arrows, enable mark), then lift-off,
    // smoothing and Apply.
    QWidget* previous = nullptr;
    // setTabOrder() puts the second widget right after the first, so the pairs must be linked from
    // front to back. The lambda remembers the last widget between calls.
    const auto chain = [&previous](QWidget* next) {
        if (previous != nullptr) setTabOrder(previous, next);
        previous = next;
    };
    for (Tile& tile : tiles_) {
        // Only the top bar stands for the frame here, as it alone was given a tab focus policy.
        for (QWidget* w : {static_cast<QWidget*>(tile.frame[0]), static_cast<QWidget*>(tile.edit),
                           static_cast<QWidget*>(tile.up), static_cast<QWidget*>(tile.down),
                           static_cast<QWidget*>(tile.enableMark)}) {
            chain(w);
        }
    }
    chain(liftOff_);
    chain(smoothing_);
    chain(apply_);

    // Needs every control to exist, so it comes last.
    DescribeForScreenReaders();
}

void SensorPage::DescribeForScreenReaders()
{
    // The page's picture carries these texts; screen readers get them word for word.
    const auto lines = [](std::initializer_list<QString> texts) {
        return QStringList(texts).join(QLatin1Char('\n'));
    };
    setAccessibleName(QStringLiteral("Advanced"));
    setAccessibleDescription(lines(
        {QStringLiteral("CPI STEPS"), QStringLiteral("Sensitivity levels"),
         QStringLiteral("CPI BUTTON"),
         QStringLiteral("The CPI button steps through the enabled levels. Its light takes the "
                        "colour of the active step."),
         QStringLiteral("SENSOR SETTINGS"), QStringLiteral("Tracking behaviour")}));
    const QString cpiHelp = lines(
        {QStringLiteral("CPI"), QStringLiteral("CPI RANGE"), QStringLiteral("50 \u2013 16000"),
         QStringLiteral("In steps of 50. Use the arrows, type a value or turn the wheel "
                        "over it.")});
    const QString frameHelp =
        lines({QStringLiteral("LED COLOUR"), QStringLiteral("Click the frame to change it")});
    for (std::size_t n = 0; n < tiles_.size(); ++n) {
        const Tile& tile = tiles_[n];
        // The tiles carry no text of their own naming the step, so the number is put into each
        // description; n = 0 gives "STEP 1".
        const QString step = QStringLiteral("STEP %1").arg(n + 1);
        tile.edit->setAccessibleDescription(step + QLatin1Char('\n') + cpiHelp);
        tile.enableMark->setAccessibleDescription(step);
        tile.stepLabel->setAccessibleDescription(step);
        for (SkinnedLabel* frame : tile.frame) frame->setAccessibleDescription(frameHelp);
    }
    smoothing_->setAccessibleDescription(lines(
        {QStringLiteral("SMOOTHING"), QStringLiteral("Evens out small jitters of the cursor.")}));
    liftOff_->setAccessibleDescription(lines(
        {QStringLiteral("LIFT-OFF DISTANCE"),
         QStringLiteral("How high you can lift the mouse before the sensor stops tracking.")}));
    apply_->setAccessibleDescription(QStringLiteral("Stored in the mouse's on-board memory."));
}

SensorPage::~SensorPage() = default;

void SensorPage::SetSettings(const MouseSettings& settings)
{
    // Keeps the whole record, including values that have no control here, for Settings() to return
    // unchanged.
    settings_ = settings;
    for (std::size_t n = 0; n < tiles_.size(); ++n) {
        Tile& tile = tiles_[n];
        const CpiStepSettings& step = settings.steps[n];
        // A step whose mark was neither on nor off keeps the mark the page shows.
        if (step.enabled) {
            tile.enableMark->SetSelected(*step.enabled);
            tile.stepLabel->SetDrawState(*step.enabled ? kStateOn : kStateOff);
        }
        // Shown as stored, without snapping. If this changes the text, the timer starts and later
        // brings an out-of-range value into range: a stored 0 turns into 50 once the field is
        // without focus.
        tile.edit->setText(CpiText(step.cpi));
    }
    for (std::size_t n = 0; n < tiles_.size(); ++n) {
        // The stored colour and the frame are set together; StepColour() and Settings() read the
        // former.
        stepColour_[n] = ColourRefOf(settings.steps[n].colour);
        ShowStepColour(n, RgbFromColorRef(stepColour_[n]));
    }
    liftOff_->SelectMenuItem(settings.liftOffCode);
    smoothing_->SetSelected(settings.smoothing != 0);
    smoothingIndicator_->SetDrawState(settings.smoothing == 1 ? kStateOn : kStateOff);
}

// Reads the controls without changing them. A field may therefore still show 1630 while the result
// holds 1650; ShowSnappedCpi() brings the two together.
MouseSettings SensorPage::Settings() const
{
    MouseSettings settings = settings_;
    for (std::size_t n = 0; n < tiles_.size(); ++n) {
        CpiStepSettings& step = settings.steps[n];
        step.cpi = EditCpi(SkinnedEdit::LeadingInteger(tiles_[n].edit->text()));
        step.colour = RgbOfColourRef(stepColour_[n]);
        // Always gives a definite on or off, even for a step that was loaded with neither.
        step.enabled = tiles_[n].enableMark->IsSelected();
    }
    // The button knows only on and off, so any loaded value other than 0 comes back as 1.
    settings.smoothing = smoothing_->IsSelected() ? 1 : 0;
    settings.liftOffCode = static_cast<std::uint8_t>(liftOff_->CurrentId());
    return settings;
}

void SensorPage::ShowSnappedCpi()
{
    // Takes one snapshot of all steps before writing, so the fields show exactly what Settings()
    // returned.
    const MouseSettings settings = Settings();
    for (std::size_t n = 0; n < tiles_.size(); ++n) {
        tiles_[n].edit->setText(CpiText(settings.steps[n].cpi));
    }
}

void SensorPage::SetStepColour(int step, std::uint32_t colourRef)
{
    // A step outside the tiles is ignored, so callers need not check the number.
    if (step < 1 || step > static_cast<int>(tiles_.size())) return;
    const auto n = static_cast<std::size_t>(step - 1);
    stepColour_[n] = colourRef;
    ShowStepColour(n, RgbFromColorRef(colourRef));
}

QWidget* SensorPage::ColourFrame(int step) const
{
    if (step < 1 || step > static_cast<int>(tiles_.size())) return nullptr;
    // The top bar takes the focus and the keys for the frame, so it represents all four.
    return tiles_[static_cast<std::size_t>(step - 1)].frame[0];
}

SkinnedEdit* SensorPage::CpiEdit(int step) const
{
    if (step < 1 || step > static_cast<int>(tiles_.size())) return nullptr;
    return tiles_[static_cast<std::size_t>(step - 1)].edit;
}

std::uint32_t SensorPage::StepColour(int step) const
{
    // The 0 for an unknown step is also the value of black, so the result alone does not tell them
    // apart.
    if (step < 1 || step > static_cast<int>(tiles_.size())) return 0;
    return stepColour_[static_cast<std::size_t>(step - 1)];
}

void SensorPage::ShowStepColour(std::size_t tile, QRgb fill)
{
    for (SkinnedLabel* frame : tiles_[tile].frame) frame->SetFillColor(fill);
}

// Takes a step from 1 to the number of tiles and does not check it; the arrow buttons pass fixed
// numbers.
void SensorPage::StepCpi(int step, int delta)
{
    SkinnedEdit* edit = tiles_[static_cast<std::size_t>(step - 1)].edit;
    // Wide enough that no text overflows; no snapping to the step here.
    std::int64_t v = std::int64_t{SkinnedEdit::LeadingInteger(edit->text())} + delta;
    // Only the range is enforced. 1230 plus 50 gives 1280, 15980 plus 50 stops at 16000, and 30
    // minus 50 ends at 50.
    if (v > kCpiMax) {
        v = kCpiMax;
    } else if (v < kCpiMin) {
        v = kCpiMin;
    }
    edit->setText(QString::number(v));
}

// Keeps at least one step enabled, so that the CPI button has a level to go to.
void SensorPage::ToggleEnableMark(int step)
{
    Tile& tile = tiles_[static_cast<std::size_t>(step - 1)];
    int selected = 0;
    for (const Tile& t : tiles_) selected += t.enableMark->IsSelected() ? 1 : 0;
    // The count includes the clicked mark. With two marks on, a click on one turns it off; with
    // one left, a click on it takes the other branch and it stays on.
    if (tile.enableMark->IsSelected() && selected > 1) {
        tile.enableMark->SetSelected(false);
        tile.stepLabel->SetDrawState(kStateOff);
    } else {
        tile.enableMark->SetSelected(true);
        tile.stepLabel->SetDrawState(kStateOn);
    }
}

void SensorPage::ToggleSmoothing()
{
    const bool on = !smoothing_->IsSelected();
    // The button's selected state is the setting that Settings() reads; the indicator only mirrors
    // it.
    smoothing_->SetSelected(on);
    smoothingIndicator_->SetDrawState(on ? kStateOn : kStateOff);
}

// Holds the fields to the range but does not snap them: 1630 stays, 160000 becomes 16000. Snapping
// while the user types would change unfinished numbers.
void SensorPage::CorrectCpiEdits()
{
    for (Tile& tile : tiles_) {
        const int v = SkinnedEdit::LeadingInteger(tile.edit->text());
        if (v > kCpiMax) {
            // While the user types: the caret stays after the last digit.
            tile.edit->setText(QString::number(kCpiMax));
            // Position 5 is the end of "16000"; without this the caret's place would depend on
            // what setText() does with it.
            tile.edit->setCursorPosition(5);
        } else if (v < kCpiMin && !tile.edit->hasFocus()) {
            // Only without focus, because a number being typed starts small: "1" on the way to
            // "1600" must not turn into 50. The focus-out case in eventFilter() starts the timer
            // again, so a value left too small is still raised.
            tile.edit->setText(QString::number(kCpiMin));
            tile.edit->setCursorPosition(2);
        }
    }
}

void SensorPage::OpenColourPopup(int step)
{
    ColourPopup popup(step, this, skin_);
    // Blocks in its own event loop until the popup closes. Without a saved colour the step keeps
    // the one it has.
    popup.exec();
    if (const std::optional<std::uint32_t> colour = popup.SavedColour()) {
        SetStepColour(step, *colour);
    }
}

void SensorPage::mousePressEvent(QMouseEvent* event)
{
    // Ends the press here; Qt would pass an ignored one on to the parent widget.
    event->accept();
}

// Returns true only when a key was used up. Focus changes and other keys return false, so
// eventFilter() goes on with them.
bool SensorPage::FrameKeyEvent(QObject* watched, QEvent* event)
{
    for (std::size_t n = 0; n < tiles_.size(); ++n) {
        const Tile& tile = tiles_[n];
        if (watched != tile.frame[0]) continue;
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
            if (event->type() == QEvent::FocusIn) {
                focus_ring::NoteFocusIn(static_cast<QFocusEvent*>(event)->reason());
            }
            // The ring runs around all four bars but the focus is on the top one, so the other
            // three would not be repainted by themselves.
            for (SkinnedLabel* frame : tile.frame) frame->update();
            return false;
        }
        if (event->type() != QEvent::KeyPress) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        const bool pick = key->key() == Qt::Key_Space || key->key() == Qt::Key_Return ||
                          key->key() == Qt::Key_Enter;
        // Enter on the number pad carries the keypad modifier, which is therefore masked out.
        // Ctrl+Space and the like are left to others.
        if (!pick || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
        // Repeats of a held key are swallowed without opening anything, or the popup could open
        // again right after it closes.
        if (!key->isAutoRepeat()) OpenColourPopup(static_cast<int>(n) + 1);
        return true;
    }
    return false;
}

bool SensorPage::eventFilter(QObject* watched, QEvent* event)
{
    if (FrameKeyEvent(watched, event)) return true;
    if (event->type() == QEvent::FocusOut) {
        for (const Tile& tile : tiles_) {
            // Gives CorrectCpiEdits() another run after the field has lost focus, when it may also
            // raise values below the minimum.
            if (watched == tile.edit) correction_->start();
        }
        return SkinnedPanel::eventFilter(watched, event);
    }
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonRelease) {
        return SkinnedPanel::eventFilter(watched, event);
    }
    for (std::size_t n = 0; n < tiles_.size(); ++n) {
        for (SkinnedLabel* frame : tiles_[n].frame) {
            if (watched != frame) continue;
            auto* mouse = static_cast<QMouseEvent*>(event);
            // Other buttons pass through and leave pressedFrame_ as it is.
            if (mouse->button() != Qt::LeftButton) return false;
            if (event->type() == QEvent::MouseButtonPress) {
                focus_ring::NotePointer();
                // Qt sends the release to the widget that got the press, even if the pointer has
                // left it. The bar is remembered here and the position is tested at release, so
                // dragging off the bar cancels the click.
                pressedFrame_ = frame;
                return true;
            }
            // A click: press and release on the same bar.
            const bool click =
                pressedFrame_ == frame && frame->rect().contains(mouse->position().toPoint());
            // Cleared before the popup opens, because its event loop handles further events before
            // OpenColourPopup() returns.
            pressedFrame_ = nullptr;
            if (click) OpenColourPopup(static_cast<int>(n) + 1);
            return true;
        }
    }
    return SkinnedPanel::eventFilter(watched, event);
}

}  // namespace vx7
