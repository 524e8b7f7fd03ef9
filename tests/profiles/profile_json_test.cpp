/*
 * Checks the JSON form of a profile: what ProfileToJson writes, and what ProfileFromJson accepts
 * or refuses. Most import tests take a valid export, spoil one thing in it and expect a refusal
 * whose message names the spot, with the caller's record unchanged. Success is judged by the bytes
 * of the profile file, which ties the JSON to the same fields as the binary format. The last tests
 * cover how text is made fit for display and what happens to a name that is not valid UTF-16.
 */
#include "vx7/profiles/profile_json.h"

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "vx7/profiles/profile_file.h"
#include "vx7/profiles/text.h"

namespace vx7 {
namespace {

using Json = nlohmann::ordered_json;

// The changes sit where a conversion could go wrong: a name outside ASCII with a surrogate pair,
// negative numbers, 65535 as the highest 16-bit value, and 200, which is negative when taken as a
// signed byte.
ProfileRecord Sample()
{
    ProfileRecord r = StartupProfile();
    r.name = u"Äim \U0001F5B1";
    r.setting22 = -5;
    r.cpiLedColour[2] = -1;
    r.cpiStepOff[3] = kCpiStepOff;
    r.cpiX = {100, 200, 300, 65535};
    r.setting88 = 200;
    r.buttons[3] = {3, 2, 5, 0xE1};
    return r;
}

std::string Export(const ProfileRecord& record)
{
    std::string json;
    std::string error;
    // GoogleTest's fatal assertions work only in functions that return void, so a failure here is
    // recorded and the caller carries on with whatever json holds.
    EXPECT_TRUE(ProfileToJson(record, NameText::Exact, json, error)) << error;
    return json;
}

TEST(ProfileJson, ExportThenImportGivesTheSameFile)
{
    const ProfileRecord source = Sample();
    const std::string json = Export(source);
    ProfileRecord imported;
    std::string error;
    ASSERT_TRUE(ProfileFromJson(json, imported, error)) << error;
    // Compared as file bytes, since filePath is not exported and could differ between the records.
    EXPECT_EQ(ProfileToBytes(imported), ProfileToBytes(source));
}

TEST(ProfileJson, KeysAreTheRecordFieldsInFileOrder)
{
    const Json json = Json::parse(Export(StartupProfile()));
    std::vector<std::string> keys;
    // This relies on ordered_json, which keeps the keys as they stand in the text. The plain json
    // type sorts them, and the order could not be checked.
    for (const auto& item : json.items()) keys.push_back(item.key());
    EXPECT_EQ(keys,
              (std::vector<std::string>{
                  "name",        "onboardProfile", "setting22",     "setting21",   "ledByte0",
                  "ledByte1",    "ledByte2",       "ledBrightness", "ledByte3",    "ledByte4",
                  "ledByte5",    "ledColour",      "cpiLedColour",  "setting86",   "setting50",
                  "cpiStepOff",  "cpiX",           "cpiY",          "setting71",   "setting72",
                  "fileSetting", "setting88",      "setting69",     "liftOffCode", "smoothing",
                  "setting89",   "buttons"}));
    EXPECT_EQ(json["name"], "Default Profile");
    EXPECT_EQ(json["cpiX"], Json::parse("[400, 800, 1600, 3200]"));
    // Colours are numbers in the JSON, unlike the decimal texts in the profile file.
    EXPECT_EQ(json["cpiLedColour"], Json::parse("[1426685, 8993591, 394958, 3767324]"));
    EXPECT_EQ(json["buttons"][5],
              Json::parse(R"({"button": 5, "kind": 9, "code": 241, "key": 0})"));
}

TEST(ProfileJson, ImportRefusesAndNamesTheKey)
{
    const Json good = Json::parse(Export(Sample()));
    struct Case {
        const char* what;
        std::function<void(Json&)> change;
        std::string mention;
    };
    // The range cases lie one step outside the limits: 256 for a byte, 65536 for 16 bits,
    // 2147483648 and -2147483649 for int32. The huge unsigned value is 2^64 - 1, which would turn
    // into a valid -1 if cast to a signed type before the check. 1.5 and true must be refused by
    // type, since a plain conversion could make 1 of both. A wrong length names the array, a wrong
    // element adds its index, as in cpiY[2], and a button's member adds its key.
    const std::vector<Case> cases = {
        {"unknown key", [](Json& j) { j["colour"] = 1; }, "\"colour\""},
        {"filePath is not a file field", [](Json& j) { j["filePath"] = "/x"; }, "\"filePath\""},
        {"missing key", [](Json& j) { j.erase("setting89"); }, "\"setting89\""},
        {"byte too big", [](Json& j) { j["ledBrightness"] = 256; }, "\"ledBrightness\""},
        {"byte negative", [](Json& j) { j["onboardProfile"] = -1; }, "\"onboardProfile\""},
        {"int16 too big", [](Json& j) { j["setting21"] = 65536; }, "\"setting21\""},
        {"int32 too big", [](Json& j) { j["setting22"] = 2147483648LL; }, "\"setting22\""},
        {"int32 too small", [](Json& j) { j["smoothing"] = -2147483649LL; }, "\"smoothing\""},
        {"huge unsigned", [](Json& j) { j["fileSetting"] = 18446744073709551615ULL; },
         "\"fileSetting\""},
        {"not a whole number", [](Json& j) { j["setting50"] = 1.5; }, "\"setting50\""},
        {"a text for a number", [](Json& j) { j["setting50"] = "2"; }, "\"setting50\""},
        {"a flag for a number", [](Json& j) { j["setting50"] = true; }, "\"setting50\""},
        {"name not text", [](Json& j) { j["name"] = 5; }, "\"name\""},
        {"array too short", [](Json& j) { j["cpiX"].erase(3); }, "\"cpiX\""},
        {"array element too big", [](Json& j) { j["cpiY"][2] = 70000; }, "\"cpiY[2]\""},
        {"colour not a number", [](Json& j) { j["ledColour"][0] = nullptr; }, "\"ledColour[0]\""},
        {"five buttons", [](Json& j) { j["buttons"].erase(5); }, "\"buttons\""},
        {"button not an object", [](Json& j) { j["buttons"][1] = 3; }, "\"buttons[1]\""},
        {"button key missing", [](Json& j) { j["buttons"][2].erase("code"); },
         "\"buttons[2].code\""},
        {"button key unknown", [](Json& j) { j["buttons"][0]["mask"] = 1; }, "\"buttons[0].mask\""},
        {"button key too big", [](Json& j) { j["buttons"][4]["key"] = 65536; },
         "\"buttons[4].key\""},
        {"button number too big", [](Json& j) { j["buttons"][4]["button"] = 256; },
         "\"buttons[4].button\""},
    };
    for (const Case& c : cases) {
        // Each case works on a fresh copy, so changes do not pile up and hide which one was
        // refused.
        Json changed = good;
        c.change(changed);
        ProfileRecord record = StartupProfile();
        std::string error;
        EXPECT_FALSE(ProfileFromJson(changed.dump(), record, error)) << c.what;
        EXPECT_NE(error.find(c.mention), std::string::npos) << c.what << ": " << error;
        EXPECT_EQ(record, StartupProfile()) << c.what;
    }

    for (const char* text : {"", "[]", "{", "{\"name\": \"x\"", "null"}) {
        ProfileRecord record = StartupProfile();
        std::string error;
        EXPECT_FALSE(ProfileFromJson(text, record, error)) << text;
        // These texts have no key to blame, so it is enough that some message comes back. "[]" and
        // "null" are valid JSON and are refused for not being objects.
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(record, StartupProfile());
    }
}

TEST(ProfileJson, ImportRefusesDeepNestingAndKeysGivenTwice)
{
    // A valid export with one thing spliced in after its opening brace.
    const std::string good = Export(Sample());
    // Dropping the first character works because the export opens with its brace. The new member
    // comes before the real ones, so for a repeated key the genuine value is the last, and a
    // parser that lets the last one win would never notice the bad one.
    auto withFirst = [&](const std::string& member) {
        return "{" + member + ", " + good.substr(1);
    };
    struct Case {
        const char* what;
        std::string text;
        std::string mention;
    };
    // A profile goes three levels deep: the object, the buttons array, and a button. The three
    // arrays under "x" make four, one too many. "x" is an unknown key as well, so the expected
    // message shows that depth is checked first. With 150000 levels, a reader that recursed once
    // for each could run out of stack.
    const std::vector<Case> cases = {
        {"a key given twice, wrongly typed first", withFirst("\"setting50\": \"x\""),
         "the key \"setting50\" is given twice"},
        {"a button key given twice",
         [&] {
             std::string t = good;
             // The first "kind" belongs to the first button, so this repeats a key in a nested
             // object and not at the top level.
             const auto at = t.find("\"kind\"");
             return t.insert(at, "\"kind\": 1, ");
         }(),
         "the key \"kind\" is given twice"},
        {"nesting deeper than a profile", withFirst("\"x\": [[[1]]]"), "nests deeper"},
        {"150000 nested arrays, then more keys",
         withFirst("\"x\": " + std::string(150000, '[') + std::string(150000, ']')),
         "nests deeper"},
    };
    for (const Case& c : cases) {
        ProfileRecord record = StartupProfile();
        std::string error;
        EXPECT_FALSE(ProfileFromJson(c.text, record, error)) << c.what;
        EXPECT_NE(error.find(c.mention), std::string::npos) << c.what << ": " << error;
        EXPECT_EQ(record, StartupProfile()) << c.what;
    }
    // The deepest a profile goes is still fine.
    ProfileRecord record = StartupProfile();
    std::string error;
    EXPECT_TRUE(ProfileFromJson(good, record, error)) << error;
}

TEST(ProfileJson, DisplayTextEscapesAndCuts)
{
    // Only the control byte of an escape sequence is replaced; the rest stays readable.
    // Backslashes are doubled so that real text such as \x09 cannot pass for an escape. C2 9B is
    // valid UTF-8 for a control character, so checking the encoding alone would let it through.
    // The long text keeps 80 characters and gains three dots, 83 in all.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"plain", "plain"},
        {"tab\there", "tab\\x09here"},
        {"\x1b[2J", "\\x1b[2J"},
        {"back\\slash", "back\\\\slash"},
        {"\xc3\xa9t\xc3\xa9", "\xc3\xa9t\xc3\xa9"},  // UTF-8 stays
        {"\xc2\x9b", "\\xc2\\x9b"},                  // a C1 control does not
        {"\xff", "\\xff"},
        {std::string(100, 'a'), std::string(80, 'a') + "..."},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(DisplayText(in), out) << in;
}

TEST(ProfileJson, ABrokenNameIsRefusedForExportButShownLossily)
{
    ProfileRecord record = StartupProfile();
    // 0xDC00 is the second half of a surrogate pair with no first half before it, so it has no
    // UTF-8 form. An exact export fails rather than change the name unnoticed.
    record.name = std::u16string(u"bad \xDC00");
    std::string json;
    std::string error;
    EXPECT_FALSE(ProfileToJson(record, NameText::Exact, json, error));
    EXPECT_FALSE(error.empty());
    ASSERT_TRUE(ProfileToJson(record, NameText::Lossy, json, error));
    // The lossy form puts the replacement character in place of the broken unit and keeps the
    // rest.
    EXPECT_EQ(Json::parse(json)["name"], "bad \uFFFD");
}

}  // namespace
}  // namespace vx7
