#pragma once
// Reading a skin picture file, whole or a rectangle at a time, or saying why not.

#include <QFile>
#include <QImage>
#include <QRect>
#include <QRegion>
#include <QString>
#include <memory>
#include <optional>

namespace vx7 {

// Reads a picture; the format comes from the content, not the name. A file that is missing,
// not a regular file, unreadable, undecodable or cut short gives a null image, and `problem`
// (when given) says why in a few words: "missing", "cut short: 1200 of 57654 bytes", or the
// decoder's own words.
[[nodiscard]] QImage ReadImageFile(const QString& path, QString* problem = nullptr);

// An 8-bit RGB or RGBA PNG with no colour-space or transparency chunk, as Format_RGB32 or
// Format_ARGB32 with the same pixels Qt's reader gives; null for any other data, which is left
// to Qt's reader.
[[nodiscard]] QImage DecodeSimplePng(const QByteArray& data);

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
// small cut never costs the whole picture; any other picture is decoded whole when needed and
// kept until Forget().
class PictureFile {
public:
    // Opens and checks the file as ReadImageFile does, without decoding a plain bitmap's
    // pixels. False, with `problem` saying why, when the file gives no picture.
    bool Open(const QString& path, QString* problem);

    [[nodiscard]] bool IsOpen() const { return file_ != nullptr; }
    [[nodiscard]] QSize Size() const { return size_; }
    // The area, which must lie inside Size(), in Format_RGB32 for a plain bitmap and in the
    // decoder's format otherwise. Null if the file can no longer be read.
    [[nodiscard]] QImage Read(const QRect& area) const;
    [[nodiscard]] QImage ReadAll() const { return Read(QRect(QPoint(0, 0), size_)); }
    // A plain bitmap's area into memory the caller holds, as Format_RGB32 rows `bytesPerLine`
    // apart: painting a band at a time this way needs no fresh memory. With `only`, just the
    // pixels of the area inside it are written (the rows are still read once). False for any
    // other picture, an area outside the picture, or a file that can no longer be read.
    bool ReadInto(const QRect& area, uchar* bits, qsizetype bytesPerLine,
                  const QRegion* only = nullptr) const;
    [[nodiscard]] bool IsPlainBitmap() const { return bitmap_.has_value(); }
    // The whole decoded picture of a file that is not a plain bitmap (null for a bitmap).
    [[nodiscard]] QImage DecodedPicture() const { return bitmap_ ? QImage() : Decoded(); }
    // Drops a decoded copy of a picture that is not a plain bitmap; read again when needed.
    void Forget() const { decoded_ = QImage(); }

private:
    [[nodiscard]] QImage Decoded() const;

    std::unique_ptr<QFile> file_;
    QSize size_;
    std::optional<PlainBitmap> bitmap_;
    mutable QImage decoded_;
};

}  // namespace vx7
