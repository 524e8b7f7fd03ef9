#pragma once
// A profile as a JSON object: one key per field the profile file holds, named as in the
// record, colours and CPI steps as arrays, buttons as six objects.

#include <string>
#include <string_view>

#include "vx7/profiles/profile_record.h"

namespace vx7 {

enum class NameText {
    Exact,  // a name that is not well-formed UTF-16 makes the conversion fail
    Lossy,  // ill-formed parts of the name show as U+FFFD
};

// false with a sentence in error when the name cannot be carried exactly.
[[nodiscard]] bool ProfileToJson(const ProfileRecord& record, NameText nameText, std::string& json,
                                 std::string& error);

// Every key must be there, no other key may be, and every number must fit its field. On
// failure the record is unchanged and error names the key. filePath is not touched.
[[nodiscard]] bool ProfileFromJson(std::string_view json, ProfileRecord& record,
                                   std::string& error);

}  // namespace vx7
