#pragma once
// Reading a skin picture file, whole or a rectangle at a time, or saying why not.

#include <QFile>
#include <QImage>
#include <QRect>
#include <QRegion>
#include <QString>
#include <memory>
#include <optional>

#include "vx7/skin/tiled_picture.h"

namespace vx7 {

// Reads a picture; the format comes from the content, not the name. A file that is missing,
// not a regular file, unreadable, undecodable or cut short gives a null image, and `problem`
// (when given) says why in a few words: "missing", "cut short: 1200 of 57654 bytes", or the
// decoder's own words.
[[nodiscard]] QImage ReadImageFile(const QString& path, QString* problem = nullptr);

// An 8-bit RGB or RGBA PNG with no colour-space or transparency chunk, not interlaced, as
// Format_RGB32 or Format_ARGB32 with the same pixels Qt's reader gives; null for any other
// data, which is left to Qt's reader.
[[nodiscard]] QImage DecodeSimplePng(const QByteArray& data);

// The same PNG read from `device` straight into tiles, a band of rows at a time: the whole
// picture is never held. The tiles hold the pixels and format DecodeSimplePng gives. Null for
// any other data, or for data the device cannot give in full.
[[nodiscard]] TiledPicture DecodeSimplePngTiles(QIODevice& device);

// Where the pixels of an uncompressed 24-bit bitmap lie in its file.
struct PlainBitmap {
    qint64 pixelsAt = 0;
    int width = 0;
    int height = 0;
    bool topDown = false;
    qint64 stride = 0;  // bytes a row, padded to four

    [[nodiscard]] qint64 BytesNeeded() const { return pixelsAt + stride * height; }
};

// The layout of a plain bitmap from the first bytes of its file, or none for any other kind of
// picture (those go through Qt's decoders).
[[nodiscard]] std::optional<PlainBitmap> ParsePlainBitmap(const QByteArray& head);

// A picture file held open, so what is read later is what was checked, whatever happens to the
// file meanwhile. A plain bitmap is read a rectangle at a time straight from the file, so a
// small cut never costs the whole picture; any other picture is decoded when opened and kept
// whole, or as its distinct tiles.
class PictureFile {
public:
    // What is kept of a picture that is not a plain bitmap.
    enum class Keeping {
        Whole,  // the decoded picture, in the decoder's format
        // Its distinct tiles (TiledPicture) in the decoder's format, widened to 32 bits a pixel:
        // the usual PNG is decoded into them a band of rows at a time, any other picture is
        // decoded whole and then dropped.
        Tiles,
    };

    // Opens and checks the file as ReadImageFile does, without decoding a plain bitmap's
    // pixels. False, with `problem` saying why, when the file gives no picture.
    bool Open(const QString& path, QString* problem, Keeping keeping = Keeping::Whole);

    [[nodiscard]] bool IsOpen() const { return file_ != nullptr; }
    [[nodiscard]] QSize Size() const { return size_; }
    // The area, which must lie inside Size(), in Format_RGB32 for a plain bitmap, in the tiles'
    // format for a picture kept as tiles and in the decoder's format otherwise. Null if the
    // file can no longer be read.
    [[nodiscard]] QImage Read(const QRect& area) const;
    [[nodiscard]] QImage ReadAll() const { return Read(QRect(QPoint(0, 0), size_)); }
    // A plain bitmap's area into memory the caller holds, as Format_RGB32 rows `bytesPerLine`
    // apart: painting a band at a time this way needs no fresh memory. With `only`, just the
    // pixels of the area inside it are written (the rows are still read once). False for any
    // other picture, an area outside the picture, or a file that can no longer be read.
    bool ReadInto(const QRect& area, uchar* bits, qsizetype bytesPerLine,
                  const QRegion* only = nullptr) const;
    [[nodiscard]] bool IsPlainBitmap() const { return bitmap_.has_value(); }
    // The tiles of a picture kept as tiles; null for any other.
    [[nodiscard]] const TiledPicture* Tiles() const { return tiles_.IsNull() ? nullptr : &tiles_; }

private:
    std::unique_ptr<QFile> file_;
    QSize size_;
    std::optional<PlainBitmap> bitmap_;
    QImage decoded_;
    TiledPicture tiles_;
};

}  // namespace vx7
