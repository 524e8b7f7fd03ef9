#pragma once
// The mouse's settings in words: the lines show prints, the JSON of show --json and read --json
// (docs/vx7ctl-settings.schema.json), and set's words back into changes of a record. Kept apart
// from the commands so the words can be checked against every binding without a mouse.

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vx7/device/mouse_commands.h"
#include "vx7/profiles/profile_record.h"

namespace vx7::cli {

// The rows of the button page: buttons 1 and 2 are fixed, 3 to 5 take any binding.
inline constexpr std::size_t kShownButtons = 5;
inline constexpr std::size_t kFirstFreeButton = 3;

// One change of a set, checked before anything is read or written.
struct Change {
    enum class What { Cpi, CpiStep, Colour, LiftOff, Smoothing, Button } what;
    std::size_t index = 0;  // step or button, from 0
    int value = 0;
    bool stateCode = false;  // a step's state as "code N": the byte itself
    std::uint64_t cpi = 0;  // however large
    std::string cpiText;    // digits as given
    ButtonBinding binding{};
    // Button 1 or 2 given, in show's line form, a binding other than its click: taken only
    // when it is what the mouse holds, which ChangeHeldBlock checks.
    bool onlyAsHeld = false;
};

// "cpi 1: 400 on #fdc415" ... "button 5: IE Backward", one line each, with the values as the
// mouse holds them: CPI unsigned, a byte no word names as "code N", a binding no menu entry
// names as "kind K code C". A value the configuration window would show or store otherwise is
// followed by "  # " and what the window does with it ("cpi 1: 49 on #fdc415  # the window
// stores 50"). `held` is the block the record was read from, when there is one: a binding of a
// kind the record does not take is shown from it.
[[nodiscard]] std::string SettingsLines(const ProfileRecord& record,
                                        const SettingsBlock* held = nullptr);
// The same as JSON: colours as "#rrggbb", bindings as the words set takes, and a "note" (for
// lift-off and smoothing "liftOffNote" and "smoothingNote") where a line has its "# ...".
[[nodiscard]] nlohmann::ordered_json SettingsJson(const ProfileRecord& record,
                                                  const SettingsBlock* held = nullptr);
// A binding as set takes it: "scroll-up", "ctrl+up-arrow", "disable", "kind K code C".
[[nodiscard]] std::string BindingSetWord(const ButtonBinding& binding);

// "#rrggbb", "rrggbb", "#rgb" or a CSS basic colour name, in any case.
[[nodiscard]] bool ParseColour(std::string_view text, std::int32_t& colour);

// Reads set's arguments (words, or show's lines) into changes; on a mistake, the sentence that
// says what is allowed.
[[nodiscard]] std::optional<std::string> ParseChanges(const std::vector<std::string>& arguments,
                                                      std::vector<Change>& changes);
// Applies the changes to the record; the notes say where a value was not taken as given. A CPI
// value the step holds keeps the step as it is (its Y included), as does a binding that reads
// as the one the button has.
void ApplyChanges(const std::vector<Change>& changes, ProfileRecord& record,
                  std::vector<std::string>& notes);

// What set does to the mouse: applies the changes to `record`, read from `held`, and gives the
// block to write. That is `held` itself, with the bytes of each setting a change gives a new
// value put as the window's Apply puts them, so every other byte, a line of show fed back
// included, stays as the mouse holds it. On a change the mouse's settings refuse (the last
// step turned off, a binding of button 1 or 2 it does not hold), the sentence that says so,
// and the record is left as it was read.
[[nodiscard]] std::optional<std::string> ChangeHeldBlock(const std::vector<Change>& changes,
                                                         const SettingsBlock& held,
                                                         ProfileRecord& record,
                                                         SettingsBlock& block,
                                                         std::vector<std::string>& notes);

// The nearest of `words` to a mistyped `word`, or empty when none is near enough to suggest.
[[nodiscard]] std::string NearestWord(std::string_view word, const std::vector<std::string>& words);

}  // namespace vx7::cli
