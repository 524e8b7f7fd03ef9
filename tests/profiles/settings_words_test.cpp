// The settings in words: the CPI snap, colours, and bindings both ways.

#include "vx7/profiles/settings_words.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "vx7/profiles/actions.h"

namespace vx7 {
namespace {

TEST(SettingsWords, SnapCpiRoundsToFiftyAndLimitsWithoutWrapping)
{
    struct Case {
        std::uint64_t in;
        std::uint16_t out;
    };
    std::vector<Case> cases = {
        {0, 50},
        {24, 50},
        {25, 50},
        {49, 50},
        {50, 50},
        {74, 50},
        {75, 100},
        {1634, 1650},
        {1624, 1600},
        {15974, 15950},
        {15975, 16000},
        {16000, 16000},
        {16024, 16000},
        {16025, 16000},
        {40000, 16000},
        {1ull << 31, 16000},
        {(1ull << 32) + 50, 16000},
        {std::numeric_limits<std::uint64_t>::max(), 16000},
    };
    // Around 65535, where 16-bit arithmetic turned 65550 into 14 and so into 50.
    for (std::uint64_t v = 65524; v <= 65536; ++v) cases.push_back({v, 16000});
    for (const Case& c : cases) EXPECT_EQ(SnapCpi(c.in), c.out) << c.in;
}

TEST(SettingsWords, CpiTextIsDigitsOnlyAndNeverOverflows)
{
    struct Case {
        const char* text;
        std::uint64_t value;
    };
    const Case good[] = {
        {"0", 0},
        {"800", 800},
        {"0800", 800},
        {"65535", 65535},
        {"4294967346", (1ull << 32) + 50},
        {"18446744073709551615", std::numeric_limits<std::uint64_t>::max()},
        {"99999999999999999999999999", std::numeric_limits<std::uint64_t>::max()},
    };
    for (const Case& c : good) {
        std::uint64_t value = 1;
        ASSERT_TRUE(ParseCpiText(c.text, value)) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
    for (const char* bad :
         {"", "-0", "+800", " 800", "800 ", "8 00", "0x10", "1e3", "80.0", "-5", "\x1b[31m1"}) {
        std::uint64_t value = 7;
        EXPECT_FALSE(ParseCpiText(bad, value)) << bad;
        EXPECT_EQ(value, 7u) << bad;
    }
}

TEST(SettingsWords, ColoursReadAndWriteAsHex)
{
    EXPECT_EQ(ColourText(MakeColour(0xFD, 0xC4, 0x15)), "#fdc415");
    std::int32_t colour = 0;
    ASSERT_TRUE(ParseColourText("#FF0080", colour));
    EXPECT_EQ(colour, MakeColour(0xFF, 0x00, 0x80));
    ASSERT_TRUE(ParseColourText("00ff00", colour));
    EXPECT_EQ(colour, MakeColour(0, 0xFF, 0));
    for (const char* bad : {"", "#", "#12345", "#1234567", "#12345g", "red"}) {
        EXPECT_FALSE(ParseColourText(bad, colour)) << bad;
    }
}

TEST(SettingsWords, BindingWordsGiveWhatTheButtonPageStores)
{
    struct Case {
        const char* words;
        int button;
        ButtonBinding expected;  // kind, code, key; button filled below
        const char* shown;
    };
    const Case cases[] = {
        {"scroll-up", 2, {2, 1, 1, 0}, "Scroll Up"},
        {"Scroll-Down", 3, {3, 1, 255, 0}, "Scroll Down"},
        {"middle-click", 4, {4, 0, 4, 0}, "Middle click"},
        {"disable", 2, {2, 255, 255, 0}, "Disable button"},
        {"disable-button", 2, {2, 255, 255, 0}, "Disable button"},
        {"ctrl+a", 3, {3, 2, modifier::kCtrl, 0x04}, "Ctrl+A"},
        {"shift+f13", 4, {4, 2, modifier::kShift, 0x68}, "Shift+F13"},
        {"f17", 3, {3, 2, 0, 0x6C}, "F17"},
        {"f18", 3, {3, 2, 0, 0x6D}, "F18"},
        {"f24", 3, {3, 2, 0, 0x73}, "F24"},
        {"clear", 3, {3, 2, 0, 0x9C}, "CLEAR"},
        {"select", 3, {3, 2, 0, 0x77}, "SELECT"},
        {"execute", 3, {3, 2, 0, 0x74}, "EXECUTE"},
        {"help", 3, {3, 2, 0, 0x75}, "HELP"},
        // Names with a trailing blank in the table: the word and the text go without it.
        {"up-arrow", 3, {3, 2, 0, 0x52}, "UP ARROW"},
        {"volume-up", 3, {3, 2, 0, 0x80}, "Volume Up"},
        {"alt+volume-down", 3, {3, 2, modifier::kAlt, 0x81}, "Alt+Volume Down"},
        // The key named "+" (the main block's, as "-", "." and "/"), alone and with a modifier.
        {"+", 3, {3, 2, 0, 0x2E}, "+"},
        {"ctrl++", 3, {3, 2, modifier::kCtrl, 0x2E}, "Ctrl++"},
        {"shift+-", 3, {3, 2, modifier::kShift, 0x2D}, "Shift+-"},
        {"*", 3, {3, 2, 0, 0x55}, "*"},
        {"num-5", 3, {3, 2, 0, 0x5D}, "NUM 5"},
        {"ctrl+alt+enter", 2, {2, 2, modifier::kCtrl | modifier::kAlt, 0x28}, "Ctrl+Alt+ENTER"},
        // Modifiers alone: no key.
        {"ctrl+shift", 4, {4, 2, modifier::kCtrl | modifier::kShift, 0}, "Shift+Ctrl"},
        {"left-shift", 3, {3, 2, 0, 0xE1}, "Left SHIFT"},
    };
    for (const Case& c : cases) {
        ButtonBinding binding{static_cast<std::uint8_t>(c.button), 9, 9, 9};
        std::string error;
        ASSERT_TRUE(ParseBindingWords(c.words, binding, error)) << c.words << ": " << error;
        ButtonBinding expected = c.expected;
        expected.button = static_cast<std::uint8_t>(c.button);
        EXPECT_EQ(binding, expected) << c.words;
        EXPECT_EQ(BindingText(binding), c.shown) << c.words;
    }
}

TEST(SettingsWords, WrongBindingWordsChangeNothingAndNameTheNearestWord)
{
    struct Case {
        const char* words;
        const char* nearest;  // the word the message offers
    };
    const Case cases[] = {
        {"", nullptr},
        {"keyboard-key", nullptr},
        {"foo", nullptr},
        {"ctrl+foo", nullptr},
        {"a+ctrl", "\"alt\""},
        {"ctrl++a", nullptr},
        {"+a", nullptr},
        // Named, but no key the mouse can send.
        {"middle-button", nullptr},
        {"left-button", nullptr},
        {"right-button", nullptr},
        {"fn", nullptr},
        {"browser-back", nullptr},
        {"browser-forward", nullptr},
        {"print", "\"print-screen\""},
        // A word is the name as shown: no trailing "-" for the table's trailing blank.
        {"up-arrow-", "\"up-arrow\""},
        {"volume-up-", "\"volume-up\""},
        {"page up", "\"page-up\""},
        {"ctrl+", "\"ctrl\""},
        {"ctrl+++", nullptr},
        {"++", nullptr},
        {"shift+", "\"shift\""},
        {"ctrl+up-arow", "\"up-arrow\""},
    };
    for (const Case& c : cases) {
        ButtonBinding binding{2, 0, 4, 0};
        std::string error;
        EXPECT_FALSE(ParseBindingWords(c.words, binding, error)) << c.words;
        EXPECT_FALSE(error.empty()) << c.words;
        if (c.nearest != nullptr) {
            EXPECT_NE(error.find(c.nearest), std::string::npos) << error;
        }
        EXPECT_EQ(binding, (ButtonBinding{2, 0, 4, 0})) << c.words;
    }
}

// Every key a binding can hold: its word gives that key, and the text shown for the binding is
// the word again.
TEST(SettingsWords, EveryKeyWordRoundTripsThroughTheShownText)
{
    int keys = 0;
    for (int vk = 1; vk < 256; ++vk) {
        const int usage = VkToUsage(vk);
        if (BindableKeyName(vk).empty() || UsageToVk(usage) != vk) continue;
        // With a modifier, unless the key is one itself (then the modifier is not shown).
        const std::string words =
            (usage >= 0xE0 && usage <= 0xE7 ? "" : "ctrl+") + KeyWord(KeyName(vk));
        SCOPED_TRACE(words);
        ButtonBinding binding{3, 0, 0, 0};
        std::string error;
        ASSERT_TRUE(ParseBindingWords(words, binding, error)) << error;
        EXPECT_EQ(binding.kind, action_kind::kKeyboardKey);
        const std::string shown = BindingText(binding);
        EXPECT_EQ(KeyWord(shown), words);
        ButtonBinding again{3, 0, 0, 0};
        ASSERT_TRUE(ParseBindingWords(KeyWord(shown), again, error)) << error;
        EXPECT_EQ(again, binding);
        // Names two keys share give the main block's key; every other word gives its own key.
        if (usage != 0x57 && usage != 0x56 && usage != 0x63 && usage != 0x54) {
            EXPECT_EQ(binding.key, usage);
        }
        ++keys;
    }
    EXPECT_EQ(keys, 121);  // 129 names less mouse buttons, PRINT, browser keys and Fn
}

TEST(SettingsWords, MessagesQuoteTheUsersWordsSafeForATerminal)
{
    for (const char* bad : {"\x1b[31mred", "ctrl+\x1b]2;pwned\x07", "\r\x7f+a",
                            "\xc2\x9b"
                            "2J",
                            "\x1b[2J+"}) {
        ButtonBinding binding{3, 0, 0, 0};
        std::string error;
        ASSERT_FALSE(ParseBindingWords(bad, binding, error));
        for (const char c : error) {
            const auto byte = static_cast<unsigned char>(c);
            EXPECT_TRUE(byte >= 0x20 && byte < 0x7F) << error;
        }
        EXPECT_NE(error.find("\\x"), std::string::npos) << error;
    }
}

TEST(SettingsWords, BindingTextOfWhatNoRowShows)
{
    EXPECT_EQ(BindingText({0, 0, 1, 0}), "Left click");
    EXPECT_EQ(BindingText({5, 9, 241, 0}), "kind 9 code 241");
    // Keyboard bindings the words cannot make: shown by their numbers, not as another key.
    EXPECT_EQ(BindingText({3, 2, 1, 124}), "kind 2 code 1 key 124");  // Copy, not F13
    EXPECT_EQ(BindingText({3, 2, 0, 0}), "kind 2 code 0 key 0");
    EXPECT_EQ(BindingText({3, 2, 16, 4}), "kind 2 code 16 key 4");
    EXPECT_EQ(BindingText({3, 2, 3, 0xF4}), "Shift+Ctrl");  // the page's modifiers alone
    EXPECT_EQ(LiftOffText(kLiftOff2mm), "2mm");
    EXPECT_EQ(LiftOffText(kLiftOff3mm), "3mm");
    EXPECT_EQ(LiftOffText(7), "code 7");
}

}  // namespace
}  // namespace vx7
