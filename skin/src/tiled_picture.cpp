/*
 * Keeps a picture as square tiles, storing equal tiles once, and copies rectangles of it back out.
 * The Builder takes bands one tile high from top to bottom, looks each tile up by hash and bytes,
 * and writes its number into an index that runs row by row. Finish must come after the last band;
 * it trims the storage and hands the picture over, or returns an empty one if rows are absent.
 * ReadInto follows the index back to the pixels and, when painting from straight alpha,
 * premultiplies just the tiles that need it.
 */
#include "vx7/skin/tiled_picture.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vx7 {

namespace {
constexpr int kTilePixels = TiledPicture::kTile * TiledPicture::kTile;

// qPremultiply on each pixel, four at a time where the processor can, with the same arithmetic
// on each colour (a product of two bytes fits sixteen bits): exactly what Qt's conversion gives.
void Premultiply(const std::uint32_t* in, std::uint32_t* out, int count)
{
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i half = _mm_set1_epi16(0x80);
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xff000000u));
    // Divides by 255 with rounding, using shifts. Colour 200 at alpha 128 gives t = 25600; adding
    // 100 and 128 makes 25828, and the shift leaves 100. The largest sum, 65025 + 254 + 128 =
    // 65407, still fits an unsigned sixteen-bit lane.
    const auto times = [half](__m128i colours) {
        // Each pixel's alpha in all four of its lanes.
        const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(colours, 0xFF), 0xFF);
        const __m128i t = _mm_mullo_epi16(colours, a);
        return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), half), 8);
    };
    for (; i + 4 <= count; i += 4) {
        const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        // The low and high pairs of pixels are widened to sixteen bits, multiplied and packed
        // again in the same order.
        const __m128i made = _mm_packus_epi16(times(_mm_unpacklo_epi8(pixels, zero)),
                                              times(_mm_unpackhi_epi8(pixels, zero)));
        // The alpha lane was multiplied by itself above, so the original alpha is put back here.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                         _mm_or_si128(_mm_andnot_si128(alpha, made), _mm_and_si128(pixels, alpha)));
    }
#endif
    // Finishes the last one to three pixels, or does the whole run where SSE2 is not available.
    for (; i < count; ++i) out[i] = qPremultiply(in[i]);
}
}  // namespace

TiledPicture::Builder::Builder(QSize size, QImage::Format format)
{
    // picture_ stays empty, and Finish then returns an empty picture.
    if (size.isEmpty()) return;
    picture_.size_ = size;
    picture_.format_ = format;
    // Rounded up, so a width of 2 * kTile + 1 gets three columns, the last one mostly padding.
    picture_.columns_ = (size.width() + kTile - 1) / kTile;
    const int rows = (size.height() + kTile - 1) / kTile;
    picture_.index_.reserve(static_cast<std::size_t>(picture_.columns_) *
                            static_cast<std::size_t>(rows));
}

// Takes the next kTile rows, or the fewer that remain at the bottom, at four bytes a pixel. The
// bands must come in order from the top, since rowsDone_ alone says where they belong. Returns
// false once the full height is in.
bool TiledPicture::Builder::AddBand(const uchar* bits, qsizetype bytesPerLine)
{
    const QSize size = picture_.size_;
    if (rowsDone_ >= size.height()) return false;
    const int height = std::min(kTile, size.height() - rowsDone_);
    const bool straightAlpha = picture_.format_ == QImage::Format_ARGB32;
    std::array<std::uint32_t, kTilePixels> tile{};
    for (int tx = 0; tx < picture_.columns_; ++tx) {
        // Edge tiles are padded with zeros: the padding is never copied out.
        tile.fill(0);
        const int width = std::min(kTile, size.width() - tx * kTile);
        // Gathers the alpha bytes with AND: it stays 0xff000000 only if each real pixel has alpha
        // 255, and a single 0xfe is enough to change it.
        std::uint32_t opaque = 0xff000000u;
        for (int y = 0; y < height; ++y) {
            const auto* line = reinterpret_cast<const std::uint32_t*>(bits + y * bytesPerLine);
            std::memcpy(&tile[static_cast<std::size_t>(y * kTile)], line + tx * kTile,
                        static_cast<std::size_t>(width) * sizeof(std::uint32_t));
            if (straightAlpha) {
                for (int x = 0; x < width; ++x) opaque &= line[tx * kTile + x];
            }
        }
        const std::string_view bytes(reinterpret_cast<const char*>(tile.data()), sizeof(tile));
        const std::size_t hash = std::hash<std::string_view>{}(bytes);
        // The number AddTile will give a new tile; replaced below if an equal tile is already
        // stored.
        std::uint32_t number = picture_.count_;
        bool found = false;
        for (auto [it, end] = seen_.equal_range(hash); it != end; ++it) {
            // The hash only proposes candidates. Comparing the bytes keeps two different tiles
            // with the same hash apart.
            if (std::memcmp(picture_.Tile(it->second), tile.data(), sizeof(tile)) == 0) {
                number = it->second;
                found = true;
                break;
            }
        }
        if (!found) {
            std::memcpy(picture_.AddTile(), tile.data(), sizeof(tile));
            seen_.emplace(hash, number);
            // One flag for each stored tile, in number order. Padding is not counted, yet a full
            // tile with the same bytes may share an opaque edge tile's flag: its extra pixels are
            // zero, and zero is unchanged by premultiplying.
            if (straightAlpha) picture_.seeThrough_.push_back(opaque != 0xff000000u);
        }
        picture_.index_.push_back(number);
    }
    rowsDone_ += height;
    return true;
}

// Moves the picture out, so the builder is spent afterwards. A remainder of 0 in the last block
// means it is exactly full and needs no trimming.
TiledPicture TiledPicture::Builder::Finish()
{
    seen_.clear();
    if (picture_.size_.isEmpty() || rowsDone_ < picture_.size_.height()) return {};
    // The last block to the tiles it holds.
    if (const std::uint32_t inLast = picture_.count_ % kBlockTiles; inLast != 0) {
        const std::size_t pixels = std::size_t{inLast} * kTilePixels;
        auto last = std::make_unique_for_overwrite<std::uint32_t[]>(pixels);
        std::memcpy(last.get(), picture_.blocks_.back().get(), pixels * sizeof(std::uint32_t));
        picture_.blocks_.back() = std::move(last);
    }
    picture_.blocks_.shrink_to_fit();
    picture_.seeThrough_.shrink_to_fit();
    return std::move(picture_);
}

// Both formats chosen here can be painted as stored, so ReadInto does not premultiply them.
TiledPicture::TiledPicture(const QImage& picture)
    : TiledPicture(picture, picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                      : QImage::Format_RGB32)
{}

// The format must have four bytes a pixel, as the builder reads the rows as 32-bit words. Rows
// already in that format are read in place.
TiledPicture::TiledPicture(const QImage& picture, QImage::Format format)
{
    if (picture.isNull()) return;
    Builder builder(picture.size(), format);
    for (int y = 0; y < picture.height(); y += kTile) {
        if (picture.format() == format) {
            builder.AddBand(picture.constScanLine(y), picture.bytesPerLine());
            continue;
        }
        // A band converted at a time: never a second picture of the whole size.
        const int rows = std::min(kTile, picture.height() - y);
        const QImage band = picture.copy(0, y, picture.width(), rows).convertToFormat(format);
        builder.AddBand(band.constBits(), band.bytesPerLine());
    }
    *this = builder.Finish();
}

const std::uint32_t* TiledPicture::Tile(std::uint32_t number) const
{
    // Tile number kBlockTiles + 2 is the third tile of the second block.
    return blocks_[number / kBlockTiles].get() + std::size_t{number % kBlockTiles} * kTilePixels;
}

// Returns uninitialised room for one tile, which the caller must fill. Growing blocks_ moves only
// the pointers, not the blocks, so addresses of earlier tiles stay good.
std::uint32_t* TiledPicture::AddTile()
{
    if (count_ % kBlockTiles == 0) {
        blocks_.push_back(std::make_unique_for_overwrite<std::uint32_t[]>(std::size_t{kBlockTiles} *
                                                                          kTilePixels));
    }
    const std::uint32_t number = count_++;
    return blocks_.back().get() + std::size_t{number % kBlockTiles} * kTilePixels;
}

std::size_t TiledPicture::Bytes() const
{
    return std::size_t{count_} * kTilePixels * sizeof(std::uint32_t) +
           index_.size() * sizeof(std::uint32_t) + seeThrough_.capacity() / 8;
}

// Copies the area so that its top left pixel lands at bits, which must have room for all its rows.
// An area that is empty or reaches outside the picture is refused before anything is written.
bool TiledPicture::ReadInto(const QRect& area, uchar* bits, qsizetype bytesPerLine,
                            bool forPainting) const
{
    if (IsNull() || area.isEmpty() || !QRect(QPoint(0, 0), size_).contains(area)) return false;
    const bool premultiply = forPainting && format_ == QImage::Format_ARGB32;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto* out = reinterpret_cast<std::uint32_t*>(bits + (y - area.top()) * bytesPerLine);
        const std::size_t rowOfTiles = static_cast<std::size_t>(y / kTile) * columns_;
        const int inTile = (y % kTile) * kTile;
        for (int x = area.left(); x <= area.right();) {
            const int column = x / kTile;
            const int from = x % kTile;
            // Each run stops at the tile's edge or the area's end. An area starting 3 pixels
            // before an edge copies 3, then goes on from column 0 of the next tile.
            const int count = std::min(kTile - from, area.right() + 1 - x);
            const std::uint32_t number = index_[rowOfTiles + static_cast<std::size_t>(column)];
            const std::uint32_t* pixels = Tile(number) + inTile + from;
            // Test premultiply first: seeThrough_ is filled only for straight alpha and is empty
            // otherwise. Opaque tiles are the same either way, so they are simply copied.
            if (premultiply && seeThrough_[number]) {
                Premultiply(pixels, out, count);
            } else {
                std::memcpy(out, pixels, static_cast<std::size_t>(count) * sizeof(std::uint32_t));
            }
            out += count;
            x += count;
        }
    }
    return true;
}

QImage TiledPicture::Read(const QRect& area) const
{
    // Checked before the image is made, so a refused area costs no allocation.
    if (IsNull() || area.isEmpty() || !QRect(QPoint(0, 0), size_).contains(area)) return {};
    QImage out(area.size(), format_);
    if (out.isNull() || !ReadInto(area, out.bits(), out.bytesPerLine())) return {};
    return out;
}

}  // namespace vx7
