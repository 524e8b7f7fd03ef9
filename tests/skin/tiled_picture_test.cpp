#include "vx7/skin/tiled_picture.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <algorithm>
#include <cstring>
#include <vector>

namespace vx7 {
namespace {

// A page-like picture: a flat ground, a repeated frame, a gradient strip, see-through corners,
// and a size that is no multiple of the tile.
QImage PageLike(QSize size)
{
    QImage picture(size, QImage::Format_ARGB32);
    picture.fill(qRgb(20, 22, 26));
    QPainter p(&picture);
    for (int x = 8; x + 60 < size.width(); x += 70) p.fillRect(x, 20, 60, 40, qRgb(200, 180, 30));
    QLinearGradient ramp(0, 0, size.width(), 0);
    ramp.setColorAt(0, Qt::red);
    ramp.setColorAt(1, Qt::blue);
    p.fillRect(0, size.height() - 13, size.width(), 13, ramp);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(0, 0, 5, 5, Qt::transparent);
    p.fillRect(size.width() - 7, 0, 7, 7, QColor(255, 255, 255, 128));
    return picture;
}

TEST(TiledPicture, EveryAreaReadsBackPixelForPixelAndRepeatsAreKeptOnce)
{
    const QImage source = PageLike({301, 187});
    const TiledPicture tiles(source);
    ASSERT_FALSE(tiles.IsNull());
    EXPECT_EQ(tiles.Size(), source.size());
    EXPECT_EQ(tiles.Format(), QImage::Format_ARGB32_Premultiplied);
    const QImage expected = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The ground and the frames repeat: far less than the picture's own bytes.
    EXPECT_LT(tiles.Bytes(), static_cast<std::size_t>(expected.sizeInBytes()) / 2);

    const QRect areas[] = {source.rect(),      {0, 0, 1, 1}, {15, 15, 2, 2},  // across four tiles
                           {290, 170, 11, 17},  // the ragged bottom-right edge
                           {3, 100, 298, 5},    // one band across every column
                           {16, 16, 16, 16}};   // exactly one tile
    for (const QRect& area : areas) {
        SCOPED_TRACE(testing::Message()
                     << area.x() << "," << area.y() << " " << area.width() << "x" << area.height());
        QImage out(area.size(), tiles.Format());
        out.fill(0xDEADBEEF);
        ASSERT_TRUE(tiles.ReadInto(area, out.bits(), out.bytesPerLine()));
        EXPECT_EQ(out, expected.copy(area));
    }
    // Nothing outside the picture is read.
    QImage out(4, 4, tiles.Format());
    EXPECT_FALSE(tiles.ReadInto({299, 0, 4, 4}, out.bits(), out.bytesPerLine()));
    EXPECT_FALSE(tiles.ReadInto({}, out.bits(), out.bytesPerLine()));
}

TEST(TiledPicture, AnOpaquePictureStaysOpaqueAndANullOneIsNull)
{
    QImage opaque(40, 40, QImage::Format_RGB888);
    opaque.fill(qRgb(1, 2, 3));
    const TiledPicture tiles(opaque);
    EXPECT_EQ(tiles.Format(), QImage::Format_RGB32);
    // One whole tile and the three padded ones of the right and bottom edges, and the index.
    constexpr std::size_t kTileBytes = TiledPicture::kTile * TiledPicture::kTile * 4;
    EXPECT_EQ(tiles.Bytes(), 4 * kTileBytes + 9 * 4);
    QImage out(40, 40, QImage::Format_RGB32);
    ASSERT_TRUE(tiles.ReadInto(out.rect(), out.bits(), out.bytesPerLine()));
    EXPECT_EQ(out, opaque.convertToFormat(QImage::Format_RGB32));
    EXPECT_TRUE(TiledPicture(QImage()).IsNull());
}

// A decoder hands the rows over a band at a time, in memory it uses again for the next band;
// in the picture's own format with straight alpha, every pixel comes back as it went in (even
// a colour under a zero alpha), and painting takes the premultiplied pixels Qt's conversion
// gives.
TEST(TiledPicture, BuiltABandAtATimeItKeepsStraightAlphaAndPaintsPremultiplied)
{
    QImage source = PageLike({301, 187});
    for (int x = 0; x < 60; ++x) {
        source.setPixel(x, 90, qRgba(200, 100, 50, x * 4));  // every kind of alpha
        source.setPixel(x + 100, 150, qRgba(x * 3, 7, 9, 0));
    }
    for (int a = 0; a < 256; ++a) source.setPixel(a, 120, qRgba(a, 255 - a, (a * 37) & 255, a));
    TiledPicture::Builder builder(source.size(), QImage::Format_ARGB32);
    const qsizetype bytesPerLine = source.bytesPerLine();
    std::vector<uchar> band(static_cast<std::size_t>(bytesPerLine) * TiledPicture::kTile);
    for (int y = 0; y < source.height(); y += TiledPicture::kTile) {
        EXPECT_EQ(builder.RowsDone(), y);
        const int rows = std::min(TiledPicture::kTile, source.height() - y);
        std::memcpy(band.data(), source.constScanLine(y),
                    static_cast<std::size_t>(bytesPerLine) * static_cast<std::size_t>(rows));
        ASSERT_TRUE(builder.AddBand(band.data(), bytesPerLine));
        std::fill(band.begin(), band.end(), uchar{0xA5});  // nothing is read from it later
    }
    EXPECT_FALSE(builder.AddBand(band.data(), bytesPerLine));  // every row is in
    const TiledPicture tiles = builder.Finish();
    ASSERT_FALSE(tiles.IsNull());
    EXPECT_EQ(tiles.Format(), QImage::Format_ARGB32);
    EXPECT_EQ(tiles.PaintFormat(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(tiles.Read(source.rect()), source);
    EXPECT_EQ(TiledPicture(source, QImage::Format_ARGB32).Read(source.rect()), source);

    const QImage premultiplied = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (const QRect& area :
         {source.rect(), QRect(5, 85, 70, 9), QRect(95, 140, 40, 20), QRect(0, 113, 259, 11)}) {
        QImage out(area.size(), tiles.PaintFormat());
        ASSERT_TRUE(tiles.ReadInto(area, out.bits(), out.bytesPerLine(), /*forPainting=*/true));
        EXPECT_EQ(out, premultiplied.copy(area));
        EXPECT_EQ(tiles.Read(area), source.copy(area));
    }
    // The same tiles are kept once whichever way they are stored.
    EXPECT_LT(tiles.Bytes(), static_cast<std::size_t>(source.sizeInBytes()) / 2);

    // Stopped short of the last row, there is no picture.
    TiledPicture::Builder partial(source.size(), QImage::Format_ARGB32);
    ASSERT_TRUE(partial.AddBand(source.constBits(), bytesPerLine));
    EXPECT_TRUE(partial.Finish().IsNull());
    EXPECT_TRUE(TiledPicture::Builder(QSize(), QImage::Format_RGB32).Finish().IsNull());
}

}  // namespace
}  // namespace vx7
