#pragma once
// A picture kept as small square tiles, each distinct tile stored once. The artwork's page
// pictures repeat most of their tiles (flat grounds, frames, rules): a page background kept this
// way takes about a quarter of its decoded size, and any rectangle of it is copied out row by
// row, as fast as from the picture itself.

#include <QImage>
#include <QRect>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace vx7 {

class TiledPicture {
public:
    static constexpr int kTile = 16;  // pixels a side

    // Makes one a band of rows at a time.
    class Builder;

    TiledPicture() = default;
    // The picture's pixels in Format_RGB32, or Format_ARGB32_Premultiplied when it has alpha,
    // converted a band at a time.
    explicit TiledPicture(const QImage& picture);
    // The picture's pixels in `format` (Format_RGB32, Format_ARGB32 or
    // Format_ARGB32_Premultiplied), converted a band at a time.
    TiledPicture(const QImage& picture, QImage::Format format);

    [[nodiscard]] bool IsNull() const { return size_.isEmpty(); }
    [[nodiscard]] QSize Size() const { return size_; }
    [[nodiscard]] QImage::Format Format() const { return format_; }
    // The format painting takes without a conversion of its own: Format_ARGB32 premultiplied.
    [[nodiscard]] QImage::Format PaintFormat() const
    {
        return format_ == QImage::Format_ARGB32 ? QImage::Format_ARGB32_Premultiplied : format_;
    }
    // The memory its pixels and index take.
    [[nodiscard]] std::size_t Bytes() const;
    // Copies `area`, which must lie inside Size(), into rows of `bytesPerLine` at `bits`, in
    // Format(), or in PaintFormat() when `forPainting`: then only the tiles that are not opaque
    // cost more than a copy.
    bool ReadInto(const QRect& area, uchar* bits, qsizetype bytesPerLine,
                  bool forPainting = false) const;
    // `area` as a picture of its own in Format(); null outside the picture.
    [[nodiscard]] QImage Read(const QRect& area) const;

private:
    // Tiles are stored in blocks that never move: a growing array would copy all the tiles
    // kept so far, and hold them twice meanwhile, at every growth.
    static constexpr std::uint32_t kBlockTiles = 64;

    [[nodiscard]] const std::uint32_t* Tile(std::uint32_t number) const;
    std::uint32_t* AddTile();

    QSize size_;
    QImage::Format format_ = QImage::Format_RGB32;
    int columns_ = 0;
    std::vector<std::uint32_t> index_;  // the distinct tile at each place, row by row
    std::vector<std::unique_ptr<std::uint32_t[]>> blocks_;  // kBlockTiles tiles each
    std::uint32_t count_ = 0;                               // distinct tiles
    std::vector<bool> seeThrough_;  // of a Format_ARGB32 picture: the tiles not wholly opaque
};

// A tiled picture made a band of kTile rows at a time, so that a decoder never holds the whole
// picture: each band's tiles are compared with those kept so far, and the band's memory is the
// caller's to use again for the next.
class TiledPicture::Builder {
public:
    // `format` is Format_RGB32, Format_ARGB32 or Format_ARGB32_Premultiplied; an empty size
    // gives a null picture.
    Builder(QSize size, QImage::Format format);
    // The next band in the picture's format: kTile rows `bytesPerLine` apart (the last
    // band holds the rows left). False, and nothing taken, once every row is in.
    bool AddBand(const uchar* bits, qsizetype bytesPerLine);
    // The first row the next band starts at.
    [[nodiscard]] int RowsDone() const { return rowsDone_; }
    // The picture once every row is in, else a null one. Ends the builder.
    [[nodiscard]] TiledPicture Finish();

private:
    TiledPicture picture_;
    int rowsDone_ = 0;
    // Distinct tiles by the hash of their pixels; equal hashes are compared in full.
    std::unordered_multimap<std::size_t, std::uint32_t> seen_;
};

}  // namespace vx7
