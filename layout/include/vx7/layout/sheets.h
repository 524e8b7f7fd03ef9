/*
 * Gives each skin picture a compile-time number and a table row holding its file name, family and
 * state. A SheetId is turned into a row position by SheetIndex, and Sheet returns that row. The
 * window and element tables elsewhere name pictures by SheetId alone, and SheetSize goes from the
 * id through the row's family to a window size. All of this rests on enum and table having the
 * same order, which the assertion at the end checks during compilation.
 */
#pragma once
// The skin picture files of the configuration program, in the order it loads them. Each file
// dresses one window (its family) in one state; all sheets of a family have the window's size
// and show every control of the window at the control's own rectangle.

#include <array>
#include <cstddef>
#include <string_view>

namespace vx7::layout {

// FamilySize in windows.h switches over these values, so a new family needs a case there or its
// sheets get the default Size at the end of that function.
enum class Family {
    MainWindow,
    SensorPage,
    NoMouseMessage,  // the "no mouse" picture popup
    ButtonPage,
    SupportPage,
    MessagePopup,
    ColourPopup,
    HelpPage,
    ErrorMessage,
    NoMousePage,
    HotkeyPopup,
    ResetMessage,  // the reset confirmation popup; drawn by us, loaded after the others
};

// Background comes first, so these values are one higher than the slots of ElementRow::states:
// Hover is 2 here but slot 1 there. Don't cast one to the other.
enum class SheetState { Background, Normal, Hover, Pressed, Disabled };

// The enumerators carry no explicit values, so they count up from 0 and each is its row number in
// kSheets. Insert a new one at the same place in both. File prefixes and families can differ: the
// Update sheets dress SupportPage, while the Support sheets dress HelpPage.
enum class SheetId {
    MainBk,
    MainNormal,
    MainOver,
    MainDown,
    MainOff,
    MSensorNormal,
    MSensorOver,
    MSensorDown,
    MSensorOff,
    NodevNormal,
    ButtonsNormal,
    ButtonsOver,
    ButtonsDown,
    UpdateNormal,
    UpdateOver,
    UpdateDown,
    UpdateOff,
    SystemMsgNormal,
    SystemMsgOver,
    SystemMsgDown,
    ColorNormal,
    ColorOver,
    ColorDown,
    SupportNormal,
    SupportOver,
    SupportDown,
    ErrorNormal,
    ErrorOver,
    ErrorDown,
    NoDeviceNormal,
    KeyNormal,
    KeyOver,
    KeyDown,
    ResetMsgNormal,
    ResetMsgOver,
    ResetMsgDown,
};

// Must grow with SheetId and kSheets. More rows than this fail to compile; fewer leave zeroed rows
// at the end, whose id reads as MainBk and trips the assertion below.
inline constexpr std::size_t kSheetCount = 36;

// The file name includes its extension, since the pictures are not all of one type.
struct SheetInfo {
    SheetId id;
    std::string_view file;  // name inside the resource folder
    Family family;
    SheetState state;
    // False for the sheets that no window cuts from; the program runs without them.
    bool used;
};

// Only the main window and the no-mouse page have a Background row; the other windows use their
// Normal sheet as background too.
inline constexpr std::array<SheetInfo, kSheetCount> kSheets{{
    {SheetId::MainBk, "Main_BK.bmp", Family::MainWindow, SheetState::Background, true},
    {SheetId::MainNormal, "Main_Normal.bmp", Family::MainWindow, SheetState::Normal, true},
    {SheetId::MainOver, "Main_Over.bmp", Family::MainWindow, SheetState::Hover, true},
    {SheetId::MainDown, "Main_Down.bmp", Family::MainWindow, SheetState::Pressed, true},
    {SheetId::MainOff, "Main_Off.bmp", Family::MainWindow, SheetState::Disabled, false},
    {SheetId::MSensorNormal, "MSensor_Normal.png", Family::SensorPage, SheetState::Normal, true},
    {SheetId::MSensorOver, "MSensor_Over.bmp", Family::SensorPage, SheetState::Hover, true},
    {SheetId::MSensorDown, "MSensor_Down.bmp", Family::SensorPage, SheetState::Pressed, true},
    {SheetId::MSensorOff, "MSensor_Off.bmp", Family::SensorPage, SheetState::Disabled, true},
    {SheetId::NodevNormal, "Nodev_Normal.bmp", Family::NoMouseMessage, SheetState::Normal, true},
    {SheetId::ButtonsNormal, "Buttons_Normal.bmp", Family::ButtonPage, SheetState::Normal, true},
    {SheetId::ButtonsOver, "Buttons_Over.bmp", Family::ButtonPage, SheetState::Hover, true},
    {SheetId::ButtonsDown, "Buttons_Down.bmp", Family::ButtonPage, SheetState::Pressed, true},
    {SheetId::UpdateNormal, "Update_Normal.bmp", Family::SupportPage, SheetState::Normal, true},
    {SheetId::UpdateOver, "Update_Over.bmp", Family::SupportPage, SheetState::Hover, true},
    {SheetId::UpdateDown, "Update_Down.bmp", Family::SupportPage, SheetState::Pressed, true},
    {SheetId::UpdateOff, "Update_Off.bmp", Family::SupportPage, SheetState::Disabled, false},
    {SheetId::SystemMsgNormal, "SystemMsg_Normal.bmp", Family::MessagePopup, SheetState::Normal,
     true},
    {SheetId::SystemMsgOver, "SystemMsg_Over.bmp", Family::MessagePopup, SheetState::Hover, true},
    {SheetId::SystemMsgDown, "SystemMsg_Down.bmp", Family::MessagePopup, SheetState::Pressed, true},
    {SheetId::ColorNormal, "Color_Normal.bmp", Family::ColourPopup, SheetState::Normal, true},
    {SheetId::ColorOver, "Color_Over.bmp", Family::ColourPopup, SheetState::Hover, true},
    {SheetId::ColorDown, "Color_Down.bmp", Family::ColourPopup, SheetState::Pressed, true},
    {SheetId::SupportNormal, "Support_Normal.bmp", Family::HelpPage, SheetState::Normal, true},
    {SheetId::SupportOver, "Support_Over.bmp", Family::HelpPage, SheetState::Hover, true},
    {SheetId::SupportDown, "Support_Down.bmp", Family::HelpPage, SheetState::Pressed, true},
    {SheetId::ErrorNormal, "Error_Normal.bmp", Family::ErrorMessage, SheetState::Normal, false},
    {SheetId::ErrorOver, "Error_Over.bmp", Family::ErrorMessage, SheetState::Hover, false},
    {SheetId::ErrorDown, "Error_Down.bmp", Family::ErrorMessage, SheetState::Pressed, false},
    {SheetId::NoDeviceNormal, "NoDevice_Normal.bmp", Family::NoMousePage, SheetState::Background,
     true},
    {SheetId::KeyNormal, "Key_Normal.bmp", Family::HotkeyPopup, SheetState::Normal, true},
    {SheetId::KeyOver, "Key_Over.bmp", Family::HotkeyPopup, SheetState::Hover, false},
    {SheetId::KeyDown, "Key_Down.bmp", Family::HotkeyPopup, SheetState::Pressed, true},
    {SheetId::ResetMsgNormal, "ResetMsg_Normal.bmp", Family::ResetMessage, SheetState::Normal,
     true},
    {SheetId::ResetMsgOver, "ResetMsg_Over.bmp", Family::ResetMessage, SheetState::Hover, true},
    {SheetId::ResetMsgDown, "ResetMsg_Down.bmp", Family::ResetMessage, SheetState::Pressed, true},
}};

[[nodiscard]] constexpr std::size_t SheetIndex(SheetId id)
{
    // A scoped enum does not convert to a number by itself, hence the cast: ColorNormal gives 20.
    return static_cast<std::size_t>(id);
}

// The reference points into the constant table, so it stays valid for the whole run. The id must
// be a named enumerator, as the index is not range checked.
[[nodiscard]] constexpr const SheetInfo& Sheet(SheetId id)
{
    return kSheets[SheetIndex(id)];
}

// The table is indexed by SheetId; keep the two in step.
static_assert([] {
    for (std::size_t i = 0; i < kSheets.size(); ++i) {
        // Swapping the first two rows, for instance, puts MainNormal (1) at position 0 and stops
        // the build.
        if (SheetIndex(kSheets[i].id) != i) return false;
    }
    return true;
}());

}  // namespace vx7::layout
