#include "vx7/skin/image_file.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <cstdint>

namespace vx7 {

namespace {

std::uint32_t Le32(const QByteArray& b, int at)
{
    return static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at])) |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 3])) << 24;
}

std::uint16_t Le16(const QByteArray& b, int at)
{
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(b[at]) |
                                      static_cast<std::uint8_t>(b[at + 1]) << 8);
}

// The bytes a bitmap's header calls for, or 0 when it cannot tell. Qt's decoder stops quietly
// at the end of a short file and leaves the missing rows black, so the length is checked here.
qint64 BitmapBytesNeeded(const QByteArray& head, const QImage& image)
{
    constexpr int kFileHeader = 14;
    if (head.size() < kFileHeader + 16) return 0;
    const qint64 pixelsAt = Le32(head, 10);
    const std::uint32_t infoSize = Le32(head, 14);
    std::uint32_t bits = 0;
    std::uint32_t compression = 0;
    std::uint32_t imageSize = 0;
    if (infoSize == 12) {  // the old core header
        bits = Le16(head, 24);
    } else if (infoSize >= 40 && head.size() >= kFileHeader + 40) {
        bits = Le16(head, 28);
        compression = Le32(head, 30);
        imageSize = Le32(head, 34);
    } else {
        return 0;
    }
    constexpr std::uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6;
    if (compression == kRle8 || compression == kRle4)
        return imageSize > 0 ? pixelsAt + imageSize : 0;
    if (compression != kRgb && compression != kBitFields && compression != kAlphaBitFields)
        return 0;
    const qint64 stride = (static_cast<qint64>(image.width()) * bits + 31) / 32 * 4;
    return pixelsAt + stride * image.height();
}

}  // namespace

QImage ReadImageFile(const QString& path, QString* problem)
{
    auto fail = [problem](const QString& why) {
        if (problem != nullptr) *problem = why;
        return QImage();
    };
    if (problem != nullptr) problem->clear();
    const QFileInfo info(path);
    if (!info.exists()) return fail(QStringLiteral("missing"));
    // Only regular files: opening a pipe or device node here would hang the start-up.
    if (!info.isFile()) return fail(QStringLiteral("not a regular file"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot be opened: %1").arg(file.errorString()));
    if (file.size() == 0) return fail(QStringLiteral("empty"));
    QImageReader reader(&file);
    reader.setDecideFormatFromContent(true);
    const QByteArray format = reader.format();  // known before the read only
    const QImage image = reader.read();
    if (image.isNull())
        return fail(QStringLiteral("cannot be decoded: %1").arg(reader.errorString()));
    if (format == "bmp") {
        file.seek(0);
        const qint64 needed = BitmapBytesNeeded(file.read(64), image);
        if (needed > file.size())
            return fail(QStringLiteral("cut short: %1 of %2 bytes").arg(file.size()).arg(needed));
    }
    return image;
}

}  // namespace vx7
