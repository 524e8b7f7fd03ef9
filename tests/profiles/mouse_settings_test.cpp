// The settings the pages work with, taken from a profile record and written back into it.
#include "vx7/profiles/mouse_settings.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "vx7/profiles/profile_file.h"

namespace vx7 {
namespace {

// A record with every field the settings leave alone changed from its default, so that a write
// which touched one of them shows.
ProfileRecord OddRecord()
{
    ProfileRecord r;
    r.name = u"Odd";
    r.onboardProfile = 3;
    r.setting22 = 7;
    r.ledBrightness = 42;
    r.ledColour = {1, 2, 3};
    r.setting71 = 9;
    r.buttons[5] = {5, 2, 1, 4};
    return r;
}

TEST(MouseSettings, RecordToSettingsAndBack)
{
    struct Case {
        const char* what;
        std::function<void(ProfileRecord&)> record;
        std::function<void(MouseSettings&)> settings;  // from the default record's settings
        std::function<void(ProfileRecord&)> back;      // what writing back changes
    };
    const std::vector<Case> cases{
        {"defaults", [](ProfileRecord&) {}, [](MouseSettings&) {}, [](ProfileRecord&) {}},
        {"steps, colours, lift-off and smoothing",
         [](ProfileRecord& r) {
             r.cpiStepOff = {kCpiStepOff, kCpiStepOn, kCpiStepOff, kCpiStepOn};
             r.cpiX = {100, 12000, 16000, 50};
             r.cpiY = r.cpiX;
             r.cpiLedColour = {MakeColour(255, 0, 0), MakeColour(1, 2, 3), 0, 0xFFFFFF};
             r.liftOffCode = kLiftOff3mm;
             r.smoothing = 1;
         },
         [](MouseSettings& s) {
             s.steps[0] = {false, 100, {255, 0, 0}};
             s.steps[1] = {true, 12000, {1, 2, 3}};
             s.steps[2] = {false, 16000, {0, 0, 0}};
             s.steps[3] = {true, 50, {255, 255, 255}};
             s.liftOffCode = kLiftOff3mm;
             s.smoothing = 1;
         },
         [](ProfileRecord&) {}},
        {"one value for both axes: X wins",
         [](ProfileRecord& r) {
             r.cpiX = {1234, 800, 1600, 3200};
             r.cpiY = {999, 801, 50, 16000};
         },
         [](MouseSettings& s) { s.steps[0].cpi = 1234; },
         [](ProfileRecord& r) { r.cpiY = r.cpiX; }},
        {"a mark neither on nor off is left as it was",
         [](ProfileRecord& r) {
             r.cpiStepOff = {7, kCpiStepOn, -1, kCpiStepOff};
         },
         [](MouseSettings& s) {
             s.steps[0].enabled = std::nullopt;
             s.steps[2].enabled = std::nullopt;
             s.steps[3].enabled = false;
         },
         [](ProfileRecord&) {}},
        {"bits above a colour are dropped",
         [](ProfileRecord& r) { r.cpiLedColour[1] = 0x7F010203; },
         [](MouseSettings& s) {
             s.steps[1].colour = {3, 2, 1};
         },
         [](ProfileRecord& r) { r.cpiLedColour[1] = 0x010203; }},
        {"odd lift-off and smoothing travel as they are",
         [](ProfileRecord& r) {
             r.liftOffCode = 9;
             r.smoothing = 5;
         },
         [](MouseSettings& s) {
             s.liftOffCode = 9;
             s.smoothing = 5;
         },
         [](ProfileRecord&) {}},
        {"bindings of buttons 0 to 4; the CPI button is not one of them",
         [](ProfileRecord& r) {
             r.buttons[2] = {2, 2, 1, 4};
             r.buttons[3] = {3, 255, 255, 9};
             r.buttons[4] = {4, 1, 1, 0};
         },
         [](MouseSettings& s) {
             s.buttons[2] = {2, 2, 1, 4};
             s.buttons[3] = {3, 255, 255, 9};
             s.buttons[4] = {4, 1, 1, 0};
         },
         [](ProfileRecord&) {}},
    };
    const MouseSettings defaults = SettingsFromRecord(ProfileRecord{});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProfileRecord record = OddRecord();
        c.record(record);
        MouseSettings expected = defaults;
        c.settings(expected);
        const MouseSettings settings = SettingsFromRecord(record);
        EXPECT_EQ(settings, expected);

        // Written back into the record they came from: the record's other fields stay, and
        // the file holds what it held before, byte for byte, but for the changes named.
        ProfileRecord written = record;
        WriteSettingsToRecord(settings, written);
        ProfileRecord expectedBack = record;
        c.back(expectedBack);
        EXPECT_EQ(written, expectedBack);
        EXPECT_EQ(ProfileToBytes(written), ProfileToBytes(expectedBack));
        // Writing what was written again changes nothing more.
        ProfileRecord again = written;
        WriteSettingsToRecord(SettingsFromRecord(written), again);
        EXPECT_EQ(again, written);
    }
}

TEST(MouseSettings, WritingKeepsAMarkTheSettingsDoNotKnowAndAKeyOnlyAKeyBindingSets)
{
    ProfileRecord record;
    record.cpiStepOff[1] = 3;
    record.buttons[1].key = 9;
    record.buttons[2] = {2, 2, 1, 4};
    MouseSettings settings = SettingsFromRecord(ProfileRecord{});
    settings.steps[1].enabled = std::nullopt;
    settings.buttons[1] = {1, 0, 2, 77};  // not a key: its key is not the record's
    settings.buttons[2] = {2, 255, 255, 0};
    settings.buttons[3] = {3, 2, 3, 0xF4};
    WriteSettingsToRecord(settings, record);
    EXPECT_EQ(record.cpiStepOff[1], 3);
    EXPECT_EQ(record.buttons[1], (ButtonBinding{1, 0, 2, 9}));
    EXPECT_EQ(record.buttons[2], (ButtonBinding{2, 255, 255, 4}));
    EXPECT_EQ(record.buttons[3], (ButtonBinding{3, 2, 3, 0xF4}));
}

}  // namespace
}  // namespace vx7
