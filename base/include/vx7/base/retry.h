#pragma once
// The one retry helper: bounded repeats of a failed attempt with a fixed wait after each
// failed one. Serves the channel's transfer rule and the update procedure.

#include <optional>

#include "vx7/base/clock.h"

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

// The same, with waits that a stop request ends: a stopped wait ends the repeats (false).
template <class Attempt>
[[nodiscard]] bool RepeatUntilSuccess(Clock& clock, const RetryRule& rule, StopSignal* stop,
                                      Attempt&& attempt)
{
    for (int i = 0; i < rule.repeats; ++i) {
        if (attempt()) return true;
        if (!clock.SleepFor(rule.wait, stop)) return false;
    }
    return false;
}

// The same loop for waits that change from attempt to attempt: attempt(k) for k = 0, 1, ...
// until it returns true or `repeats` attempts failed; after failed attempt k, sleeps
// waitAfter(k), or not at all when that is nullopt (attempts "without pauses", or no wait after
// the last one). True on success.
template <class Attempt, class WaitAfter>
[[nodiscard]] bool RepeatUntilSuccess(Clock& clock, int repeats, Attempt&& attempt,
                                      WaitAfter&& waitAfter)
{
    for (int k = 0; k < repeats; ++k) {
        if (attempt(k)) return true;
        if (const std::optional<Milliseconds> wait = waitAfter(k)) clock.Sleep(*wait);
    }
    return false;
}

}  // namespace vx7
