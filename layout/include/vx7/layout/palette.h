#pragma once
// The CPI LED colour popup's palette: what each colour button hands to the sensor page, as GDI
// colour references (0x00BBGGRR). Index 0 stands for "no button selected".

#include <array>
#include <cstdint>
#include <string_view>

namespace vx7::layout::palette {

inline constexpr int kNone = 0;
inline constexpr int kLast = 16;

struct Entry {
    int index;
    std::uint32_t colourRef;
    bool shown;  // A5-A8 and B5-B8 exist in the palette but have no visible button
    // What a screen reader calls the colour.
    std::string_view name;
};

inline constexpr std::array<Entry, kLast + 1> kEntries{{
    {0, 0x000000, false, "Black"},
    {1, 0x0000FF, true, "Red"},           // A1 (255, 0, 0)
    {2, 0x00FF00, true, "Green"},         // A2 (0, 255, 0)
    {3, 0xFF0000, true, "Blue"},          // A3 (0, 0, 255)
    {4, 0x00EBFF, true, "Yellow"},        // A4 (255, 235, 0)
    {5, 0x15C4FD, false, "Amber"},        // A5 (253, 196, 21)
    {6, 0x847553, false, "Slate"},        // A6 (83, 117, 132)
    {7, 0x96F7FD, false, "Pale yellow"},  // A7 (253, 247, 150)
    {8, 0x44FFFC, false, "Lemon"},        // A8 (252, 255, 68)
    {9, 0x0096FF, true, "Orange"},        // B1 (255, 150, 0)
    {10, 0xFF009B, true, "Purple"},       // B2 (155, 0, 255)
    {11, 0xFFFF00, true, "Cyan"},         // B3 (0, 255, 255)
    {12, 0xFFFFFF, true, "White"},        // B4 (255, 255, 255)
    {13, 0x99178F, false, "Plum"},        // B5 (143, 23, 153)
    {14, 0x6B6BC9, false, "Rose"},        // B6 (201, 107, 107)
    {15, 0x47C600, false, "Emerald"},     // B7 (0, 198, 71)
    {16, 0xFFFFFF, false, "White"},       // B8 (255, 255, 255)
}};

// Any index outside the palette gives black.
[[nodiscard]] constexpr std::uint32_t ColourRef(int index)
{
    if (index < 0 || index > kLast) return 0x000000;
    return kEntries[static_cast<std::size_t>(index)].colourRef;
}

// The colour's name; empty outside the palette.
[[nodiscard]] constexpr std::string_view Name(int index)
{
    if (index < 0 || index > kLast) return {};
    return kEntries[static_cast<std::size_t>(index)].name;
}

static_assert([] {
    for (std::size_t i = 0; i < kEntries.size(); ++i) {
        if (kEntries[i].index != static_cast<int>(i)) return false;
    }
    return true;
}());

}  // namespace vx7::layout::palette
