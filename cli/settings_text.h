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
    std::uint64_t cpi = 0;  // however large
    std::string cpiText;    // digits as given
    ButtonBinding binding{};
};

// "cpi 1: 400 on #fdc415" ... "button 5: IE Backward", one line each.
[[nodiscard]] std::string SettingsLines(const ProfileRecord& record);
// Colours as "#rrggbb", bindings as the words set takes.
[[nodiscard]] nlohmann::ordered_json SettingsJson(const ProfileRecord& record);
// A binding as set takes it: "scroll-up", "ctrl+up-arrow", "disable", "kind K code C".
[[nodiscard]] std::string BindingSetWord(const ButtonBinding& binding);

// "#rrggbb", "rrggbb", "#rgb" or a CSS basic colour name, in any case.
[[nodiscard]] bool ParseColour(std::string_view text, std::int32_t& colour);

// Reads set's arguments (words, or show's lines) into changes; on a mistake, the sentence that
// says what is allowed.
[[nodiscard]] std::optional<std::string> ParseChanges(const std::vector<std::string>& arguments,
                                                      std::vector<Change>& changes);
// Applies the changes to the record; the notes say where a value was not taken as given.
void ApplyChanges(const std::vector<Change>& changes, ProfileRecord& record,
                  std::vector<std::string>& notes);

// The nearest of `words` to a mistyped `word`, or empty when none is near enough to suggest.
[[nodiscard]] std::string NearestWord(std::string_view word, const std::vector<std::string>& words);

}  // namespace vx7::cli
