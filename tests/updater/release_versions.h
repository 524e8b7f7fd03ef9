#pragma once
// Version texts a release may carry, and whether each is one the mouse can report (the number it
// stands for, or nullopt). Shared by the release check's, the procedure's, vx7ctl's and the
// window's tests.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vx7::updater::test {

struct ReleaseVersion {
    std::string text;  // as config.ini gives it (after the reader's trimming and unquoting)
    std::optional<std::uint16_t> number;
};

inline const std::vector<ReleaseVersion>& ReleaseVersions()
{
    static const std::vector<ReleaseVersion> versions = {
        {"1.10", 110},
        {"V1.10", 110},
        {"v1.10", 110},
        {"0.05", 5},
        {"12.34", 1234},
        {"99.99", 9999},
        // Not what the mouse reports: the update could not tell whether it runs them.
        {"1.10a", std::nullopt},
        {"1.10-beta", std::nullopt},
        {"1.1.0", std::nullopt},
        {" 1.10", std::nullopt},
        {"1.10 ", std::nullopt},
        {"01.10", std::nullopt},
        {"1.1", std::nullopt},
        {"2", std::nullopt},
        {"1.", std::nullopt},
        {".10", std::nullopt},
        {"1.100", std::nullopt},
        {"100.00", std::nullopt},
        {"1,10", std::nullopt},
        {"V 1.10", std::nullopt},
        {"VV1.10", std::nullopt},
        {"V", std::nullopt},
        {"\xd9\xa1.10", std::nullopt},  // an Arabic-Indic one
    };
    return versions;
}

// The sentence a release with that Version is refused with.
inline std::string UnreportableVersionSentence(const std::string& configPath,
                                               const std::string& version)
{
    return "The firmware settings file " + configPath + " cannot be used: its Version \"" +
           version + "\" is not a version number the mouse can report, such as 1.10 or V1.10.";
}

}  // namespace vx7::updater::test
