#pragma once
// Every sheet is also drawn at twice its size for screens of two device pixels a point, in a
// file beside it named the way Qt and the desktops name such pictures: "Main_BK@2x.bmp".

#include <cstddef>
#include <string>
#include <string_view>

namespace vx7::layout {

inline constexpr int kHiDpiScale = 2;

[[nodiscard]] inline std::string HiDpiFile(std::string_view file)
{
    const std::size_t dot = file.rfind('.');
    const std::size_t stem = dot == std::string_view::npos ? file.size() : dot;
    std::string name(file.substr(0, stem));
    name += "@2x";
    name += file.substr(stem);
    return name;
}

}  // namespace vx7::layout
