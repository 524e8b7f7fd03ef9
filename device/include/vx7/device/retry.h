#pragma once
// The one retry helper: bounded repeats of a failed attempt with a fixed wait after each
// failed one. Serves the channel's transfer rule and the update procedure.

#include "vx7/device/clock.h"

namespace vx7 {

struct RetryRule {
    int repeats;        // attempts at most
    Milliseconds wait;  // slept after each failed attempt, the last one included
};

// Calls attempt() until it returns true or rule.repeats attempts failed. True on success.
template <class Attempt>
[[nodiscard]] bool RepeatUntilSuccess(Clock& clock, const RetryRule& rule, Attempt&& attempt)
{
    for (int i = 0; i < rule.repeats; ++i) {
        if (attempt()) return true;
        clock.Sleep(rule.wait);
    }
    return false;
}

}  // namespace vx7
