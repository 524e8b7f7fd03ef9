#include "vx7/skin/tiled_picture.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <unordered_map>

namespace vx7 {

namespace {
constexpr int kTilePixels = TiledPicture::kTile * TiledPicture::kTile;
}  // namespace

TiledPicture::TiledPicture(const QImage& picture)
{
    if (picture.isNull()) return;
    format_ =
        picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    const QImage pixels = picture.convertToFormat(format_);
    size_ = pixels.size();
    columns_ = (size_.width() + kTile - 1) / kTile;
    const int rows = (size_.height() + kTile - 1) / kTile;
    index_.reserve(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows));

    // Distinct tiles by the hash of their pixels; equal hashes are compared in full.
    std::unordered_multimap<std::size_t, std::uint32_t> seen;
    std::array<std::uint32_t, kTilePixels> tile{};
    for (int ty = 0; ty < rows; ++ty) {
        for (int tx = 0; tx < columns_; ++tx) {
            // Edge tiles are padded with zeros: the padding is never copied out.
            tile.fill(0);
            const int width = std::min(kTile, size_.width() - tx * kTile);
            const int height = std::min(kTile, size_.height() - ty * kTile);
            for (int y = 0; y < height; ++y) {
                const auto* line =
                    reinterpret_cast<const std::uint32_t*>(pixels.constScanLine(ty * kTile + y));
                std::memcpy(&tile[static_cast<std::size_t>(y * kTile)], line + tx * kTile,
                            static_cast<std::size_t>(width) * sizeof(std::uint32_t));
            }
            const std::string_view bytes(reinterpret_cast<const char*>(tile.data()), sizeof(tile));
            const std::size_t hash = std::hash<std::string_view>{}(bytes);
            std::uint32_t number = static_cast<std::uint32_t>(tiles_.size() / kTilePixels);
            bool found = false;
            for (auto [it, end] = seen.equal_range(hash); it != end; ++it) {
                const std::uint32_t* stored = &tiles_[std::size_t{it->second} * kTilePixels];
                if (std::memcmp(stored, tile.data(), sizeof(tile)) == 0) {
                    number = it->second;
                    found = true;
                    break;
                }
            }
            if (!found) {
                tiles_.insert(tiles_.end(), tile.begin(), tile.end());
                seen.emplace(hash, number);
            }
            index_.push_back(number);
        }
    }
    tiles_.shrink_to_fit();
}

std::size_t TiledPicture::Bytes() const
{
    return tiles_.size() * sizeof(std::uint32_t) + index_.size() * sizeof(std::uint32_t);
}

bool TiledPicture::ReadInto(const QRect& area, uchar* bits, qsizetype bytesPerLine) const
{
    if (IsNull() || area.isEmpty() || !QRect(QPoint(0, 0), size_).contains(area)) return false;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto* out = reinterpret_cast<std::uint32_t*>(bits + (y - area.top()) * bytesPerLine);
        const std::size_t rowOfTiles = static_cast<std::size_t>(y / kTile) * columns_;
        const int inTile = (y % kTile) * kTile;
        for (int x = area.left(); x <= area.right();) {
            const int column = x / kTile;
            const int from = x % kTile;
            const int count = std::min(kTile - from, area.right() + 1 - x);
            const std::uint32_t* tile =
                &tiles_[std::size_t{index_[rowOfTiles + static_cast<std::size_t>(column)]} *
                        kTilePixels];
            std::memcpy(out, tile + inTile + from,
                        static_cast<std::size_t>(count) * sizeof(std::uint32_t));
            out += count;
            x += count;
        }
    }
    return true;
}

}  // namespace vx7
