/*
 * Translates between the stored ProfileRecord and the MouseSettings form, in both directions.
 * Writing goes over an existing record, so what the settings do not cover stays as it was.
 */
#include "vx7/profiles/mouse_settings.h"

#include "vx7/profiles/actions.h"

namespace vx7 {

MouseSettings SettingsFromRecord(const ProfileRecord& record)
{
    MouseSettings settings;
    for (std::size_t n = 0; n < kCpiStepCount; ++n) {
        CpiStepSettings& step = settings.steps[n];
        if (record.cpiStepOff[n] == kCpiStepOn) {
            step.enabled = true;
        } else if (record.cpiStepOff[n] == kCpiStepOff) {
            step.enabled = false;
        } else {
            // The stored value is neither constant; leaving enabled empty makes
            // WriteSettingsToRecord keep that value instead of forcing the step on or off.
            step.enabled = std::nullopt;
        }
        step.cpi = record.cpiX[n];
        step.colour = RgbFromRecordColour(record.cpiLedColour[n]);
    }
    settings.liftOffCode = record.liftOffCode;
    settings.smoothing = record.smoothing;
    for (std::size_t b = 0; b < kBoundButtonCount; ++b) settings.buttons[b] = record.buttons[b];
    return settings;
}

void WriteSettingsToRecord(const MouseSettings& settings, ProfileRecord& record)
{
    for (std::size_t n = 0; n < kCpiStepCount; ++n) {
        const CpiStepSettings& step = settings.steps[n];
        if (step.enabled) record.cpiStepOff[n] = *step.enabled ? kCpiStepOn : kCpiStepOff;
        record.cpiX[n] = step.cpi;
        // The settings carry one CPI per step, so both axes get it: a record with 800 and 1600
        // holds 800 and 800 after a read and a write back.
        record.cpiY[n] = step.cpi;
        record.cpiLedColour[n] = RecordColourFromRgb(step.colour);
    }
    record.liftOffCode = settings.liftOffCode;
    record.smoothing = settings.smoothing;
    for (std::size_t b = 0; b < kBoundButtonCount; ++b) {
        const ButtonBinding& binding = settings.buttons[b];
        ButtonBinding& out = record.buttons[b];
        out.button = static_cast<std::uint8_t>(b);
        out.kind = binding.kind;
        out.code = binding.code;
        // For other kinds the record keeps its earlier key.
        if (binding.kind == action_kind::kKeyboardKey) out.key = binding.key;
    }
}

}  // namespace vx7
