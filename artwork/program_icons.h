#pragma once
// The two programs' icons: the window and tray icon, and the desktop's icon theme.

#include <QImage>
#include <QString>
#include <array>

namespace vx7::artwork {

enum class ProgramIcon { Config, FirmwareUpdate };

struct ProgramIconInfo {
    ProgramIcon icon;
    const char* name;  // the desktop entry's Icon= and the file name
};

inline constexpr std::array<ProgramIconInfo, 2> kProgramIcons{{
    {ProgramIcon::Config, "vx7-config"},
    {ProgramIcon::FirmwareUpdate, "vx7-firmware-update"},
}};

// The sizes of the icon theme's folders (hicolor/NxN/apps).
inline constexpr std::array<int, 8> kIconSizes{16, 22, 24, 32, 48, 64, 128, 256};

// One drawing, scaled: a small size gets thicker strokes from the same shapes.
QImage RenderProgramIcon(ProgramIcon icon, int size);

}  // namespace vx7::artwork
