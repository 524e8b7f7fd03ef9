#pragma once
// A skinned button whose drawing state the page sets: the step labels and the smoothing
// indicator are disabled buttons drawn normal (off) or pressed (on).

#include "vx7/skin/skin_accessible.h"
#include "vx7/skin/skinned_button.h"

namespace vx7 {

class StateButton : public SkinnedButton {
public:
    using SkinnedButton::SkinnedButton;

    // Repaints only on a change.
    void SetDrawState(int state)
    {
        if (State() == state) return;
        SetStateValue(state);
        Invalidate();
        NotifyCheckedChanged(this, state == kStatePressed);
    }
};

}  // namespace vx7
