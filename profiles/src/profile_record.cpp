/*
 * Builds default records and resets existing ones.
 */
#include "vx7/profiles/profile_record.h"

#include <utility>

namespace vx7 {

void ResetProfile(ProfileRecord& record)
{
    // Moved aside because the assignment below would overwrite it.
    std::string filePath = std::move(record.filePath);
    record = ProfileRecord{};
    record.filePath = std::move(filePath);
}

ProfileRecord StartupProfile()
{
    ProfileRecord record;
    record.name = kDefaultProfileName;
    record.onboardProfile = 0;
    record.setting22 = 1;
    return record;
}

ProfileRecord FactoryProfile()
{
    ProfileRecord record = StartupProfile();
    // This also undoes StartupProfile's values, setting22 included, so onboardProfile and name are
    // set again.
    ResetProfile(record);
    record.onboardProfile = 0;
    record.name = kDefaultProfileName;
    return record;
}

}  // namespace vx7
