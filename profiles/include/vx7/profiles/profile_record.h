#pragma once
// The one in-memory profile: every setting that travels to the profile file and the mouse.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace vx7 {

inline constexpr std::size_t kButtonCount = 6;
inline constexpr std::size_t kCpiStepCount = 4;
inline constexpr std::size_t kLedColourCount = 3;

// The model's default CPI steps.
inline constexpr std::array<std::uint16_t, kCpiStepCount> kDefaultCpi{400, 800, 1600, 3200};

// What a freshly built record is called, and what the program and the resets call it.
inline constexpr char16_t kInitialProfileName[] = u"profile";
inline constexpr char16_t kDefaultProfileName[] = u"Default Profile";

// cpiStepOff values.
inline constexpr std::int32_t kCpiStepOn = 0;
inline constexpr std::int32_t kCpiStepOff = 255;

// Lift-off codes offered by the sensor page.
inline constexpr std::uint8_t kLiftOff2mm = 6;
inline constexpr std::uint8_t kLiftOff3mm = 11;

// Colours: red in bits 0-7, green in 8-15, blue in 16-23.
[[nodiscard]] constexpr std::int32_t MakeColour(std::uint8_t red, std::uint8_t green,
                                                std::uint8_t blue)
{
    return static_cast<std::int32_t>(red | (green << 8) | (blue << 16));
}
[[nodiscard]] constexpr std::uint8_t ColourRed(std::int32_t colour)
{
    return static_cast<std::uint8_t>(colour & 0xFF);
}
[[nodiscard]] constexpr std::uint8_t ColourGreen(std::int32_t colour)
{
    return static_cast<std::uint8_t>((colour >> 8) & 0xFF);
}
[[nodiscard]] constexpr std::uint8_t ColourBlue(std::int32_t colour)
{
    return static_cast<std::uint8_t>((colour >> 16) & 0xFF);
}

inline constexpr std::int32_t kDefaultLedColour = 0x15C4FD;
inline constexpr std::array<std::int32_t, kCpiStepCount> kDefaultCpiLedColour{0x15C4FD, 0x893B37,
                                                                              0x0606CE, 0x397C1C};

struct ButtonBinding {
    std::uint8_t button = 0;  // equal to its index
    std::int32_t kind = 0;    // device action kind
    std::int32_t code = 0;    // device action code; the modifier mask for keyboard keys
    std::uint16_t key = 0;    // HID keyboard usage for keyboard keys, else 0

    bool operator==(const ButtonBinding&) const = default;
};

[[nodiscard]] constexpr std::array<ButtonBinding, kButtonCount> DefaultBindings()
{
    return {{
        {0, 0, 1, 0},    // left: left click
        {1, 0, 2, 0},    // right: right click
        {2, 0, 4, 0},    // wheel: middle click
        {3, 0, 16, 0},   // side forward
        {4, 0, 8, 0},    // side backward
        {5, 9, 241, 0},  // CPI button: CPI function
    }};
}

struct ProfileRecord {
    std::string filePath;  // never part of the defaults, never in the file
    std::uint8_t onboardProfile = 0;
    std::u16string name = kInitialProfileName;  // kept as UTF-16, exactly as the file holds it
    std::int32_t setting22 = 1;
    std::uint16_t setting21 = 1;
    std::uint8_t ledByte0 = 0x0F;
    std::uint8_t ledByte1 = 0x0C;
    std::uint8_t ledByte2 = 0x01;
    std::uint8_t ledBrightness = 100;
    std::uint8_t ledByte3 = 1;
    std::uint8_t ledByte4 = 1;
    std::uint8_t ledByte5 = 1;
    std::array<std::int32_t, kLedColourCount> ledColour{kDefaultLedColour, kDefaultLedColour,
                                                        kDefaultLedColour};
    std::array<std::int32_t, kCpiStepCount> cpiLedColour = kDefaultCpiLedColour;
    std::uint8_t setting86 = 4;
    std::uint8_t setting50 = 2;
    std::array<std::int32_t, kCpiStepCount> cpiStepOff{kCpiStepOn, kCpiStepOn, kCpiStepOn,
                                                       kCpiStepOn};
    std::array<std::uint16_t, kCpiStepCount> cpiX = kDefaultCpi;
    std::array<std::uint16_t, kCpiStepCount> cpiY = kDefaultCpi;
    std::int32_t setting71 = 0;
    std::uint8_t setting72 = 0;
    std::int32_t fileSetting = 0;
    std::uint8_t setting88 = 0;
    std::int32_t setting69 = 0;
    std::uint8_t liftOffCode = kLiftOff2mm;
    std::int32_t smoothing = 0;
    std::uint8_t setting89 = 1;
    std::array<ButtonBinding, kButtonCount> buttons = DefaultBindings();

    bool operator==(const ProfileRecord&) const = default;
};

// Every field back to its default and the name to "profile"; filePath stays.
void ResetProfile(ProfileRecord& record);

// The record the configuration program starts from before anything saved is loaded.
[[nodiscard]] ProfileRecord StartupProfile();

// What the window's Default and vx7ctl reset apply: every field at its default, named
// "Default Profile", for on-board profile 0.
[[nodiscard]] ProfileRecord FactoryProfile();

}  // namespace vx7
