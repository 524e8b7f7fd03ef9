#pragma once
// Every window's size and every control's rectangle, in the window's client pixels. The
// artwork draws each control exactly here and the windows cut their pictures from the same
// rectangles, so the two cannot drift apart.

#include <array>
#include <span>
#include <string_view>

#include "vx7/layout/geometry.h"
#include "vx7/layout/sheets.h"

namespace vx7::layout {

// How a control uses its pictures; the artwork draws each kind differently and the tests know
// which states must differ.
enum class Look {
    Button,     // normal, hover, pressed
    Tab,        // a button whose pressed picture also marks the selected tab
    CheckBox,   // normal, and checked from the pressed sheet
    Toggle,     // a button whose selected flag means on (pressed picture)
    Indicator,  // a disabled button drawn normal (off) or pressed (on)
    Combo,      // a drop-down field: normal, hover, pressed
    Static,     // a background cut only; the control draws its own text or colour
    Edit,       // a background cut only; the edit draws its own text
    Progress,   // empty track from the normal picture, fill from the pressed one
};

struct Control {
    int id = 0;  // control id in its window (element number where the window asks by number)
    Rect rect;
    Look look = Look::Button;
    std::string_view name;
};

// A window of the configuration program and the sheets that dress it.
struct SkinnedWindow {
    std::string_view name;
    Size size;
    SheetId background;
    SheetId normal;
    SheetId hover;
    SheetId pressed;
    std::span<const Control> controls;
};

// ---------------------------------------------------------------------------------------------
namespace main_window {
inline constexpr Size kSize{1068, 647};
inline constexpr Control kButtonSetting{1005, Xywh(67, 32, 135, 58), Look::Tab, "Button Setting"};
inline constexpr Control kAdvanced{1007, Xywh(340, 32, 123, 58), Look::Tab, "Advanced"};
inline constexpr Control kSupport{1011, Xywh(609, 32, 119, 58), Look::Tab, "Support"};
inline constexpr Control kHelp{1002, Xywh(867, 32, 137, 58), Look::Tab, "Help"};
inline constexpr Control kMin{1003, Xywh(980, 17, 28, 12), Look::Button, "Min"};
inline constexpr Control kClose{1004, Xywh(1030, 5, 22, 24), Look::Button, "Close"};
inline constexpr std::array kControls{kButtonSetting, kAdvanced, kSupport, kHelp, kMin, kClose};

// Where the pages sit; the help and no-mouse pages are one pixel shorter.
inline constexpr Rect kPageArea = Xywh(3, 90, 1062, 554);
inline constexpr Rect kShortPageArea = Xywh(3, 90, 1062, 553);

// The five pages, the tab that shows each (0: none) and where each sits.
enum class Page { ButtonAssignment, SensorSettings, Support, Help, NoMouse };
struct PageSlot {
    Page page;
    int tabId;
    Rect rect;
};
inline constexpr std::array kPages{
    PageSlot{Page::ButtonAssignment, kButtonSetting.id, kPageArea},
    PageSlot{Page::SensorSettings, kAdvanced.id, kPageArea},
    PageSlot{Page::Support, kSupport.id, kPageArea},
    PageSlot{Page::Help, kHelp.id, kShortPageArea},
    PageSlot{Page::NoMouse, 0, kShortPageArea},
};
}  // namespace main_window

// ---------------------------------------------------------------------------------------------
namespace button_page {
inline constexpr Size kSize{1062, 554};
inline constexpr Control kRow1{1023, Xywh(623, 132, 282, 34), Look::Combo, "Button 1"};
inline constexpr Control kRow2{1024, Xywh(623, 169, 282, 34), Look::Combo, "Button 2"};
inline constexpr Control kRow3{1025, Xywh(623, 207, 282, 31), Look::Combo, "Button 3"};
inline constexpr Control kRow4{1026, Xywh(623, 245, 282, 31), Look::Combo, "Button 4"};
inline constexpr Control kRow5{1027, Xywh(623, 282, 282, 31), Look::Combo, "Button 5"};
inline constexpr Control kApply{1033, Xywh(686, 426, 219, 61), Look::Button, "Apply"};
inline constexpr std::array kRows{kRow1, kRow2, kRow3, kRow4, kRow5};
inline constexpr std::array kControls{kRow1, kRow2, kRow3, kRow4, kRow5, kApply};
}  // namespace button_page

// ---------------------------------------------------------------------------------------------
namespace sensor_page {
inline constexpr Size kSize{1062, 554};

struct CpiTile {
    Control edit;
    Control up;
    Control down;
    Control enableMark;
    Control stepLabel;
    // The four statics that frame the tile and carry the step's colour: top, left, bottom,
    // right.
    std::array<Control, 4> frame;

    // The whole tile: the union of its frame.
    [[nodiscard]] constexpr Rect Bounds() const
    {
        return Rect{frame[1].rect.left, frame[0].rect.top, frame[3].rect.right,
                    frame[2].rect.bottom};
    }
};

inline constexpr std::array<CpiTile, 4> kTiles{{
    {{1055, Xywh(64, 170, 151, 35), Look::Edit, "CPI 1"},
     {1061, Xywh(216, 170, 17, 12), Look::Button, "Up 1"},
     {1062, Xywh(216, 182, 18, 11), Look::Button, "Down 1"},
     {1128, Xywh(239, 15, 23, 82), Look::Toggle, "Enable 1"},
     {1176, Xywh(208, 78, 26, 16), Look::Indicator, "Step 1"},
     {{{1163, Xywh(40, 99, 225, 58), Look::Static, "Frame 1 top"},
       {1146, Xywh(40, 156, 24, 52), Look::Static, "Frame 1 left"},
       {1147, Xywh(40, 207, 225, 84), Look::Static, "Frame 1 bottom"},
       {1148, Xywh(240, 156, 25, 52), Look::Static, "Frame 1 right"}}}},
    {{1057, Xywh(296, 170, 149, 35), Look::Edit, "CPI 2"},
     {1065, Xywh(447, 169, 19, 13), Look::Button, "Up 2"},
     {1066, Xywh(449, 182, 18, 12), Look::Button, "Down 2"},
     {1129, Xywh(470, 75, 23, 23), Look::Toggle, "Enable 2"},
     {1178, Xywh(439, 78, 27, 16), Look::Indicator, "Step 2"},
     {{{1166, Xywh(271, 99, 225, 58), Look::Static, "Frame 2 top"},
       {1164, Xywh(271, 156, 25, 52), Look::Static, "Frame 2 left"},
       {1167, Xywh(271, 207, 225, 84), Look::Static, "Frame 2 bottom"},
       {1168, Xywh(472, 156, 24, 52), Look::Static, "Frame 2 right"}}}},
    {{1059, Xywh(63, 395, 151, 35), Look::Edit, "CPI 3"},
     {1069, Xywh(215, 394, 18, 12), Look::Button, "Up 3"},
     {1070, Xywh(215, 406, 18, 12), Look::Button, "Down 3"},
     {1130, Xywh(239, 299, 22, 22), Look::Toggle, "Enable 3"},
     {1179, Xywh(208, 302, 27, 15), Look::Indicator, "Step 3"},
     {{{1165, Xywh(40, 322, 225, 58), Look::Static, "Frame 3 top"},
       {1169, Xywh(40, 379, 24, 52), Look::Static, "Frame 3 left"},
       {1170, Xywh(40, 430, 225, 84), Look::Static, "Frame 3 bottom"},
       {1171, Xywh(240, 379, 25, 52), Look::Static, "Frame 3 right"}}}},
    {{1060, Xywh(296, 395, 151, 34), Look::Edit, "CPI 4"},
     {1071, Xywh(448, 394, 18, 12), Look::Button, "Up 4"},
     {1074, Xywh(448, 406, 18, 13), Look::Button, "Down 4"},
     {1134, Xywh(470, 299, 23, 22), Look::Toggle, "Enable 4"},
     {1180, Xywh(440, 302, 25, 16), Look::Indicator, "Step 4"},
     {{{1172, Xywh(271, 322, 225, 58), Look::Static, "Frame 4 top"},
       {1173, Xywh(271, 379, 25, 52), Look::Static, "Frame 4 left"},
       {1174, Xywh(271, 430, 225, 84), Look::Static, "Frame 4 bottom"},
       {1175, Xywh(472, 379, 24, 52), Look::Static, "Frame 4 right"}}}},
}};

inline constexpr Control kLiftOff{1078, Xywh(733, 202, 263, 28), Look::Combo, "Lift-off"};
inline constexpr Control kSmoothing{1080, Xywh(732, 126, 34, 33), Look::Toggle, "Smoothing"};
inline constexpr Control kSmoothingIndicator{1127, Xywh(775, 133, 33, 20), Look::Indicator,
                                             "Smoothing indicator"};
// Takes its normal picture from the disabled sheet.
inline constexpr Control kApply{1086, Xywh(783, 457, 215, 60), Look::Button, "Apply"};

inline constexpr auto kControls = [] {
    std::array<Control, 4 * 9 + 4> all{};
    std::size_t n = 0;
    for (const CpiTile& tile : kTiles) {
        all[n++] = tile.edit;
        all[n++] = tile.up;
        all[n++] = tile.down;
        all[n++] = tile.enableMark;
        all[n++] = tile.stepLabel;
        for (const Control& bar : tile.frame) all[n++] = bar;
    }
    all[n++] = kLiftOff;
    all[n++] = kSmoothing;
    all[n++] = kSmoothingIndicator;
    all[n++] = kApply;
    return all;
}();
}  // namespace sensor_page

// ---------------------------------------------------------------------------------------------
namespace support_page {
inline constexpr Size kSize{1062, 554};
inline constexpr Control kSoftwareVersion{1110, Xywh(289, 172, 42, 15), Look::Static,
                                          "Software Version"};
inline constexpr Control kFirmwareVersion{1111, Xywh(284, 104, 42, 12), Look::Static,
                                          "Firmware Version"};
inline constexpr Control kDownload{1107, Xywh(367, 156, 122, 47), Look::Button, "Download"};
inline constexpr Control kUpdate{1108, Xywh(368, 87, 120, 47), Look::Button, "Update"};
inline constexpr Control kDefault{1109, Xywh(893, 156, 120, 47), Look::Button, "Default"};
inline constexpr std::array kControls{kSoftwareVersion, kFirmwareVersion, kDownload, kUpdate,
                                      kDefault};
}  // namespace support_page

// ---------------------------------------------------------------------------------------------
namespace help_page {
inline constexpr Size kSize{1062, 553};
inline constexpr Control kEmblem{1166, Xywh(13, 16, 214, 215), Look::Static, "Emblem"};
inline constexpr Control kFaq{1127, Xywh(616, 189, 395, 47), Look::Button, "FAQ"};
inline constexpr Control kEmail{1128, Xywh(676, 341, 277, 23), Look::Button, "E-MAIL"};
inline constexpr std::array kControls{kEmblem, kFaq, kEmail};
}  // namespace help_page

// ---------------------------------------------------------------------------------------------
namespace no_mouse_page {
inline constexpr Size kSize{1062, 553};
inline constexpr int kBackgroundElement = 365;
}  // namespace no_mouse_page

// ---------------------------------------------------------------------------------------------
// The picture popup: one window, laid out by message number.
namespace message_popup {
inline constexpr Size kSize{400, 240};

inline constexpr int kResetConfirm = 245;
inline constexpr int kDefaultConfirm = 249;
inline constexpr int kNoMouse = 362;

// Restore defaults: Yes left of NO, on the message sheets.
inline constexpr Control kDefaultConfirmYes{1114, Xywh(202, 187, 90, 36), Look::Button, "Yes"};
inline constexpr Control kDefaultConfirmNo{1113, Xywh(299, 187, 90, 35), Look::Button, "NO"};
inline constexpr std::array kDefaultConfirmControls{kDefaultConfirmYes, kDefaultConfirmNo};

// No mouse: the acknowledgement stands where NO stands above; its hover and pressed pictures
// are cut from the message sheets at the place of the other button.
inline constexpr Control kNoMouseYes{1114, Xywh(299, 187, 90, 35), Look::Button, "Yes"};
inline constexpr Rect kNoMouseYesHoverSource{202, 187, 292, 223};
inline constexpr std::array kNoMouseControls{kNoMouseYes};

// Reset confirmation: NO left of Yes, with a close box; its own sheets dress it.
inline constexpr Control kResetConfirmClose{1112, Xywh(337, 1, 41, 29), Look::Button, "Close"};
inline constexpr Control kResetConfirmNo{1113, Xywh(202, 187, 90, 36), Look::Button, "NO"};
inline constexpr Control kResetConfirmYes{1114, Xywh(299, 187, 90, 35), Look::Button, "Yes"};
inline constexpr std::array kResetConfirmControls{kResetConfirmClose, kResetConfirmNo,
                                                  kResetConfirmYes};

// The popup's own places before a message lays it out (a number it does not know keeps
// them): the reset confirmation's buttons, and a text line that every message leaves empty.
inline constexpr Control kTemplateClose = kResetConfirmClose;
inline constexpr Control kTemplateNo = kResetConfirmNo;
inline constexpr Control kTemplateYes = kResetConfirmYes;
inline constexpr Control kVersion{1149, Xywh(80, 150, 300, 16), Look::Static, "Version"};
}  // namespace message_popup

// ---------------------------------------------------------------------------------------------
// The error message sheets; no window shows them yet, element 271 is their one button.
namespace error_popup {
inline constexpr Size kSize{400, 240};
inline constexpr Control kOk{271, Xywh(299, 187, 90, 35), Look::Button, "OK"};
inline constexpr std::array kControls{kOk};
}  // namespace error_popup

// ---------------------------------------------------------------------------------------------
namespace colour_popup {
inline constexpr Size kSize{420, 258};
inline constexpr Control kClose{1127, Xywh(389, 7, 24, 23), Look::Button, "Close"};
inline constexpr Control kSave{1150, Xywh(14, 184, 189, 61), Look::Button, "Save"};
inline constexpr Control kCancel{1151, Xywh(218, 184, 189, 61), Look::Button, "Cancel"};

struct Swatch {
    Control control;
    int paletteIndex;  // 1-4 the A row, 9-12 the B row
};

// The shown colour buttons, in palette order (A1-A4, B1-B4), named by their colour as a screen
// reader says them.
inline constexpr std::array<Swatch, 8> kSwatches{{
    {{1142, Xywh(13, 47, 101, 64), Look::Toggle, "Red"}, 1},
    {{1143, Xywh(113, 47, 99, 64), Look::Toggle, "Green"}, 2},
    {{1144, Xywh(211, 49, 99, 62), Look::Toggle, "Blue"}, 3},
    {{1145, Xywh(309, 49, 99, 62), Look::Toggle, "Yellow"}, 4},
    {{1128, Xywh(13, 110, 101, 63), Look::Toggle, "Orange"}, 9},
    {{1129, Xywh(113, 110, 99, 63), Look::Toggle, "Purple"}, 10},
    {{1130, Xywh(211, 110, 99, 63), Look::Toggle, "Cyan"}, 11},
    {{1131, Xywh(309, 110, 99, 63), Look::Toggle, "White"}, 12},
}};

inline constexpr auto kControls = [] {
    std::array<Control, 3 + 8> all{kClose, kSave, kCancel};
    for (std::size_t i = 0; i < kSwatches.size(); ++i) all[3 + i] = kSwatches[i].control;
    return all;
}();
}  // namespace colour_popup

// ---------------------------------------------------------------------------------------------
namespace hotkey_popup {
inline constexpr Size kSize{464, 262};
inline constexpr Control kCtrl{1122, Xywh(140, 145, 28, 27), Look::CheckBox, "Ctrl"};
inline constexpr Control kShift{1123, Xywh(38, 145, 27, 27), Look::CheckBox, "Shift"};
inline constexpr Control kAlt{1124, Xywh(245, 145, 29, 27), Look::CheckBox, "Alt"};
inline constexpr Control kWin{1125, Xywh(338, 145, 29, 27), Look::CheckBox, "Win"};
inline constexpr Control kKeyField{1139, Xywh(43, 88, 377, 43), Look::Static, "Key"};
inline constexpr Control kSave{1120, Xywh(218, 205, 97, 37), Look::Button, "Save"};
inline constexpr Control kCancel{1119, Xywh(327, 205, 99, 37), Look::Button, "Cancel"};
inline constexpr std::array kControls{kCtrl, kShift, kAlt, kWin, kKeyField, kSave, kCancel};
}  // namespace hotkey_popup

// ---------------------------------------------------------------------------------------------
// Every window of the configuration program with the sheets that dress it. The hotkey popup
// takes hover and pressed pictures from one sheet.
inline constexpr std::array kSkinnedWindows{
    SkinnedWindow{"main window", main_window::kSize, SheetId::MainBk, SheetId::MainNormal,
                  SheetId::MainOver, SheetId::MainDown, main_window::kControls},
    SkinnedWindow{"button page", button_page::kSize, SheetId::ButtonsNormal, SheetId::ButtonsNormal,
                  SheetId::ButtonsOver, SheetId::ButtonsDown, button_page::kControls},
    SkinnedWindow{"sensor page", sensor_page::kSize, SheetId::MSensorNormal, SheetId::MSensorNormal,
                  SheetId::MSensorOver, SheetId::MSensorDown, sensor_page::kControls},
    SkinnedWindow{"support page", support_page::kSize, SheetId::UpdateNormal, SheetId::UpdateNormal,
                  SheetId::UpdateOver, SheetId::UpdateDown, support_page::kControls},
    SkinnedWindow{"help page", help_page::kSize, SheetId::SupportNormal, SheetId::SupportNormal,
                  SheetId::SupportOver, SheetId::SupportDown, help_page::kControls},
    SkinnedWindow{"no-mouse page",
                  no_mouse_page::kSize,
                  SheetId::NoDeviceNormal,
                  SheetId::NoDeviceNormal,
                  SheetId::NoDeviceNormal,
                  SheetId::NoDeviceNormal,
                  {}},
    SkinnedWindow{"restore defaults message", message_popup::kSize, SheetId::SystemMsgNormal,
                  SheetId::SystemMsgNormal, SheetId::SystemMsgOver, SheetId::SystemMsgDown,
                  message_popup::kDefaultConfirmControls},
    SkinnedWindow{"no mouse message", message_popup::kSize, SheetId::NodevNormal,
                  SheetId::NodevNormal, SheetId::SystemMsgOver, SheetId::SystemMsgDown,
                  message_popup::kNoMouseControls},
    SkinnedWindow{"reset message", message_popup::kSize, SheetId::ResetMsgNormal,
                  SheetId::ResetMsgNormal, SheetId::ResetMsgOver, SheetId::ResetMsgDown,
                  message_popup::kResetConfirmControls},
    SkinnedWindow{"error message", error_popup::kSize, SheetId::ErrorNormal, SheetId::ErrorNormal,
                  SheetId::ErrorOver, SheetId::ErrorDown, error_popup::kControls},
    SkinnedWindow{"colour popup", colour_popup::kSize, SheetId::ColorNormal, SheetId::ColorNormal,
                  SheetId::ColorOver, SheetId::ColorDown, colour_popup::kControls},
    SkinnedWindow{"hotkey popup", hotkey_popup::kSize, SheetId::KeyNormal, SheetId::KeyNormal,
                  SheetId::KeyDown, SheetId::KeyDown, hotkey_popup::kControls},
};

// The size every sheet of a family has: its window's.
[[nodiscard]] constexpr Size FamilySize(Family family)
{
    switch (family) {
        case Family::MainWindow:
            return main_window::kSize;
        case Family::SensorPage:
            return sensor_page::kSize;
        case Family::NoMouseMessage:
            return message_popup::kSize;
        case Family::ButtonPage:
            return button_page::kSize;
        case Family::SupportPage:
            return support_page::kSize;
        case Family::MessagePopup:
            return message_popup::kSize;
        case Family::ColourPopup:
            return colour_popup::kSize;
        case Family::HelpPage:
            return help_page::kSize;
        case Family::ErrorMessage:
            return error_popup::kSize;
        case Family::NoMousePage:
            return no_mouse_page::kSize;
        case Family::HotkeyPopup:
            return hotkey_popup::kSize;
        case Family::ResetMessage:
            return message_popup::kSize;
    }
    return {};
}

[[nodiscard]] constexpr Size SheetSize(SheetId id)
{
    return FamilySize(Sheet(id).family);
}

// ---------------------------------------------------------------------------------------------
// The firmware update program: one 462 x 279 window with three screens, each dressed by three
// pictures carried as resources. Rectangles here are given by their corners.
namespace updater_window {
inline constexpr Size kSize{462, 279};

struct Screen {
    std::string_view name;
    int normalPicture;  // background and normal state
    int hoverPicture;
    int pressedPicture;  // also the progress bar's fill
    std::span<const Control> controls;
};

inline constexpr Control kReadyProgress{1009, Rect{187, 144, 424, 149}, Look::Progress, "Progress"};
inline constexpr Control kReadyUpdate{1006, Rect{221, 204, 318, 243}, Look::Button, "Update"};
inline constexpr Control kReadyCancel{1007, Rect{328, 205, 425, 243}, Look::Button, "Cancel"};
inline constexpr Control kReadyCurrentVersion{1005, Rect{372, 80, 407, 90}, Look::Static,
                                              "Current version"};
inline constexpr Control kReadyLatestVersion{1008, Rect{365, 113, 390, 123}, Look::Static,
                                             "Latest version"};
inline constexpr std::array kReadyControls{kReadyProgress, kReadyUpdate, kReadyCancel,
                                           kReadyCurrentVersion, kReadyLatestVersion};

// On the success and failure screens the Cancel control reads OK.
inline constexpr Control kSuccessOk{1007, Rect{328, 205, 425, 243}, Look::Button, "OK"};
inline constexpr Control kSuccessCurrentVersion{1005, Rect{378, 113, 403, 124}, Look::Static,
                                                "Current version"};
inline constexpr std::array kSuccessControls{kSuccessOk, kSuccessCurrentVersion};

inline constexpr Control kFailureOk{1007, Rect{328, 205, 425, 243}, Look::Button, "OK"};
inline constexpr std::array kFailureControls{kFailureOk};

inline constexpr Screen kReady{"ready", 204, 223, 203, kReadyControls};
inline constexpr Screen kSuccess{"success", 213, 224, 214, kSuccessControls};
inline constexpr Screen kFailure{"failure", 215, 225, 216, kFailureControls};
inline constexpr std::array kScreens{kReady, kSuccess, kFailure};

// Every picture the program carries, in the order the screens name them.
inline constexpr std::array kPictureIds{204, 223, 203, 213, 224, 214, 215, 225, 216};
}  // namespace updater_window

// A rectangle outside its sheet would cut no picture at all; refuse such a table outright.
static_assert([] {
    for (const SkinnedWindow& window : kSkinnedWindows) {
        for (const Control& control : window.controls) {
            if (!control.rect.LiesInside(window.size)) return false;
        }
    }
    for (const updater_window::Screen& screen : updater_window::kScreens) {
        for (const Control& control : screen.controls) {
            if (!control.rect.LiesInside(updater_window::kSize)) return false;
        }
    }
    return main_window::kPageArea.LiesInside(main_window::kSize) &&
           message_popup::kNoMouseYesHoverSource.LiesInside(message_popup::kSize);
}());

}  // namespace vx7::layout
