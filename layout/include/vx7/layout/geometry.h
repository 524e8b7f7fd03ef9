#pragma once
// Plain pixel geometry shared by the artwork and the windows. No Qt here: the artwork tool,
// the windows and the tests all read the same numbers.

namespace vx7::layout {

struct Size {
    int width = 0;
    int height = 0;

    friend constexpr bool operator==(const Size&, const Size&) = default;
};

// Edges in pixels; right and bottom are one past the last pixel, as the sheets are cut.
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    [[nodiscard]] constexpr int Width() const { return right - left; }
    [[nodiscard]] constexpr int Height() const { return bottom - top; }
    [[nodiscard]] constexpr bool IsEmpty() const { return right <= left || bottom <= top; }

    // True when the whole of this rectangle lies inside a picture of the given size.
    [[nodiscard]] constexpr bool LiesInside(Size size) const
    {
        return !IsEmpty() && left >= 0 && top >= 0 && right <= size.width && bottom <= size.height;
    }

    [[nodiscard]] constexpr bool Contains(int x, int y) const
    {
        return x >= left && x < right && y >= top && y < bottom;
    }

    friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

// Most windows give a control as x, y, width, height.
[[nodiscard]] constexpr Rect Xywh(int x, int y, int width, int height)
{
    return Rect{x, y, x + width, y + height};
}

}  // namespace vx7::layout
