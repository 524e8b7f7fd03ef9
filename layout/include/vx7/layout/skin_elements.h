#pragma once
// The skin element numbers some windows ask their pictures by: for each number and state, the
// sheet it comes from and whether it is a cut at the caller's rectangle, the whole sheet or a
// fresh copy of it.

#include <array>
#include <cstddef>
#include <optional>

#include "vx7/layout/sheets.h"

namespace vx7::layout {

// One row of the element table.
struct ElementRow {
    int first;
    int last;
    enum Kind { Copy, Whole, Cut } kind;
    // Whole and Copy use states[0] for every state; Cut picks by state (none: no picture).
    std::array<std::optional<SheetId>, 4> states;
};

inline constexpr std::optional<SheetId> kNoSheet = std::nullopt;

constexpr ElementRow WholeRow(int element, SheetId sheet)
{
    return {element, element, ElementRow::Whole, {sheet, sheet, sheet, sheet}};
}

constexpr ElementRow CutRow(int first, int last, std::optional<SheetId> normal,
                            std::optional<SheetId> hover, std::optional<SheetId> pressed,
                            std::optional<SheetId> disabled)
{
    return {first, last, ElementRow::Cut, {normal, hover, pressed, disabled}};
}

constexpr ElementRow MainCutRow(int first, int last)
{
    return CutRow(first, last, SheetId::MainNormal, SheetId::MainOver, SheetId::MainDown,
                  SheetId::MainOff);
}

constexpr ElementRow SensorCutRow(int first, int last)
{
    return CutRow(first, last, SheetId::MSensorNormal, SheetId::MSensorOver, SheetId::MSensorDown,
                  SheetId::MSensorOff);
}

constexpr ElementRow ColourCutRow(int first, int last)
{
    return CutRow(first, last, SheetId::ColorNormal, SheetId::ColorOver, SheetId::ColorDown,
                  kNoSheet);
}

inline constexpr std::array kElementTable{
    ElementRow{0,
               0,
               ElementRow::Copy,
               {SheetId::MainBk, SheetId::MainBk, SheetId::MainBk, SheetId::MainBk}},
    MainCutRow(1, 4),
    MainCutRow(8, 8),
    MainCutRow(10, 14),
    MainCutRow(16, 29),
    WholeRow(46, SheetId::ButtonsNormal),
    CutRow(47, 61, SheetId::ButtonsNormal, SheetId::ButtonsOver, SheetId::ButtonsDown,
           SheetId::ButtonsNormal),
    WholeRow(83, SheetId::MSensorNormal),
    SensorCutRow(84, 122),
    SensorCutRow(124, 157),
    WholeRow(230, SheetId::UpdateNormal),
    CutRow(233, 240, SheetId::UpdateNormal, SheetId::UpdateOver, SheetId::UpdateDown,
           SheetId::UpdateOff),
    WholeRow(241, SheetId::SupportNormal),
    CutRow(242, 244, SheetId::SupportNormal, SheetId::SupportOver, SheetId::SupportDown,
           SheetId::SupportNormal),
    WholeRow(249, SheetId::SystemMsgNormal),
    CutRow(250, 252, SheetId::SystemMsgNormal, SheetId::SystemMsgOver, SheetId::SystemMsgDown,
           kNoSheet),
    WholeRow(270, SheetId::ErrorNormal),
    CutRow(271, 271, SheetId::ErrorNormal, SheetId::ErrorOver, SheetId::ErrorDown, kNoSheet),
    WholeRow(272, SheetId::KeyNormal),
    CutRow(273, 279, SheetId::KeyNormal, SheetId::KeyDown, SheetId::KeyDown, SheetId::KeyNormal),
    WholeRow(362, SheetId::NodevNormal),
    CutRow(363, 364, SheetId::NodevNormal, SheetId::SystemMsgOver, SheetId::SystemMsgDown,
           kNoSheet),
    WholeRow(365, SheetId::NoDeviceNormal),
    WholeRow(366, SheetId::ColorNormal),
    ColourCutRow(367, 371),
    ColourCutRow(373, 376),
    ColourCutRow(383, 398),
};

[[nodiscard]] constexpr const ElementRow* FindElement(int element)
{
    for (const ElementRow& row : kElementTable) {
        if (element >= row.first && element <= row.last) return &row;
    }
    return nullptr;
}

// A number is found by the first row that holds it: keep the rows ascending and apart.
static_assert([] {
    for (std::size_t i = 0; i < kElementTable.size(); ++i) {
        if (kElementTable[i].first > kElementTable[i].last) return false;
        if (i > 0 && kElementTable[i - 1].last >= kElementTable[i].first) return false;
    }
    return true;
}());

}  // namespace vx7::layout
