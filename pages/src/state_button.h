#pragma once
// A skinned button whose drawing state the page sets: the step labels and the smoothing
// indicator are disabled buttons drawn normal (off) or pressed (on).

#include "vx7/skin/skn_button.h"

namespace vx7 {

class StateButton : public CSknButton {
public:
    using CSknButton::CSknButton;

    // Repaints only on a change.
    void SetDrawState(int state)
    {
        if (State() == state) return;
        SetStateValue(state);
        Invalidate();
    }
};

}  // namespace vx7
