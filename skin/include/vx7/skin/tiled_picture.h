#pragma once
// A picture kept as small square tiles, each distinct tile stored once. The artwork's page
// pictures repeat most of their tiles (flat grounds, frames, rules): a page background kept this
// way takes about a quarter of its decoded size, and any rectangle of it is copied out row by
// row, as fast as from the picture itself.

#include <QImage>
#include <QRect>
#include <cstdint>
#include <vector>

namespace vx7 {

class TiledPicture {
public:
    static constexpr int kTile = 16;  // pixels a side

    TiledPicture() = default;
    // The picture's pixels in Format_RGB32, or Format_ARGB32_Premultiplied when it has alpha.
    explicit TiledPicture(const QImage& picture);

    [[nodiscard]] bool IsNull() const { return size_.isEmpty(); }
    [[nodiscard]] QSize Size() const { return size_; }
    [[nodiscard]] QImage::Format Format() const { return format_; }
    // The memory its pixels and index take.
    [[nodiscard]] std::size_t Bytes() const;
    // Copies `area`, which must lie inside Size(), into rows of `bytesPerLine` at `bits`.
    bool ReadInto(const QRect& area, uchar* bits, qsizetype bytesPerLine) const;

private:
    QSize size_;
    QImage::Format format_ = QImage::Format_RGB32;
    int columns_ = 0;
    std::vector<std::uint32_t> index_;  // the distinct tile at each place, row by row
    std::vector<std::uint32_t> tiles_;  // kTile * kTile pixels a distinct tile
};

}  // namespace vx7
