// The settings in words: the CPI snap, colours, and bindings both ways.

#include "vx7/profiles/settings_words.h"

#include <gtest/gtest.h>

#include "vx7/profiles/actions.h"

namespace vx7 {
namespace {

TEST(SettingsWords, SnapCpiRoundsToFiftyAndLimits)
{
    struct Case {
        std::uint16_t in;
        std::uint16_t out;
    };
    const Case cases[] = {
        {0, 50},
        {24, 50},
        {25, 50},
        {74, 50},
        {75, 100},
        {1634, 1650},
        {1624, 1600},
        {16000, 16000},
        {16024, 16000},
        {16025, 16000},
        {40000, 16000},
        // 65535 rounds to 65550, which wraps in 16 bits to 14 and is then raised to 50.
        {65535, 50},
    };
    for (const Case& c : cases) EXPECT_EQ(SnapCpi(c.in), c.out) << c.in;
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
        // F13 keeps its virtual-key code as its usage, as the key tables have it.
        {"shift+f13", 4, {4, 2, modifier::kShift, 124}, "Shift+F13"},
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

TEST(SettingsWords, WrongBindingWordsChangeNothingAndSayWhy)
{
    for (const char* bad : {"", "keyboard-key", "foo", "ctrl+foo", "a+ctrl", "ctrl++a", "+a"}) {
        ButtonBinding binding{2, 0, 4, 0};
        std::string error;
        EXPECT_FALSE(ParseBindingWords(bad, binding, error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
        EXPECT_EQ(binding, (ButtonBinding{2, 0, 4, 0})) << bad;
    }
}

TEST(SettingsWords, BindingTextOfWhatNoRowShows)
{
    EXPECT_EQ(BindingText({0, 0, 1, 0}), "Left click");
    EXPECT_EQ(BindingText({5, 9, 241, 0}), "kind 9 code 241");
    EXPECT_EQ(LiftOffText(kLiftOff2mm), "2mm");
    EXPECT_EQ(LiftOffText(kLiftOff3mm), "3mm");
    EXPECT_EQ(LiftOffText(7), "code 7");
}

}  // namespace
}  // namespace vx7
