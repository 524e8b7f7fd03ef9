#include "vx7/skin/image_file.h"

#include <png.h>
#include <unistd.h>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <QFileInfo>
#include <QImageReader>
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

namespace vx7 {

namespace {

constexpr int kFileHeader = 14;
constexpr int kHeadBytes = 64;  // the file header and the fields read of the info header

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

std::uint32_t Be32(const QByteArray& b, qsizetype at)
{
    return static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at])) << 24 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 1])) << 16 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 2])) << 8 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 3]));
}

}  // namespace

namespace {

// What the decoders here take: an 8-bit RGB or RGBA PNG, not interlaced, with no chunk that
// changes its colours, whole to its end.
struct UsualPng {
    int width = 0;
    int height = 0;
    bool alpha = false;
    int dotsPerMeterX = 0;
    int dotsPerMeterY = 0;
};

// The usual PNG's header, or none. `readAt(at, n)` gives up to `n` bytes of the data from `at`;
// only the chunks' heads are read.
template <typename ReadAt>
std::optional<UsualPng> CheckUsualPng(qint64 size, ReadAt readAt)
{
    static constexpr char kSignature[] = "\x89PNG\r\n\x1a\n";
    constexpr qsizetype kSignatureBytes = 8;
    constexpr qsizetype kHeaderEnd = kSignatureBytes + 8 + 13;
    if (size < kHeaderEnd + 4) return std::nullopt;
    const QByteArray head = readAt(0, kHeaderEnd);
    if (head.size() != kHeaderEnd || !head.startsWith(QByteArray::fromRawData(kSignature, 8)))
        return std::nullopt;
    if (Be32(head, 8) != 13 || head.mid(12, 4) != "IHDR") return std::nullopt;
    const std::uint32_t width = Be32(head, 16);
    const std::uint32_t height = Be32(head, 20);
    const auto depth = static_cast<std::uint8_t>(head[24]);
    const auto colour = static_cast<std::uint8_t>(head[25]);
    const auto interlace = static_cast<std::uint8_t>(head[28]);
    constexpr std::uint8_t kRgb = 2, kRgba = 6;
    // What Qt's reader would also allocate; larger pictures are its to refuse.
    constexpr std::uint64_t kLargestBytes = 256ull * 1024 * 1024;
    if (depth != 8 || (colour != kRgb && colour != kRgba) || interlace != 0 || width == 0 ||
        height == 0 || std::uint64_t{width} * height * 4 > kLargestBytes) {
        return std::nullopt;
    }
    UsualPng png;
    png.width = static_cast<int>(width);
    png.height = static_cast<int>(height);
    png.alpha = colour == kRgba;
    // Chunks that change the colours are left to Qt's reader, which treats them its own way;
    // the pixel density is kept as it keeps it.
    constexpr qint64 kChunkHead = 8;
    constexpr qint64 kDensityBytes = 9;
    bool ended = false;
    for (qint64 at = kSignatureBytes; at + kChunkHead <= size;) {
        const QByteArray chunk = readAt(at, kChunkHead + kDensityBytes);
        if (chunk.size() < kChunkHead) return std::nullopt;
        const std::uint32_t length = Be32(chunk, 0);
        const QByteArray type = chunk.mid(4, 4);
        // The chunk's data and its check sum must lie inside what was read.
        const qint64 room = size - at - 12;
        if (room < 0 || length > static_cast<std::uint64_t>(room)) return std::nullopt;
        if (type == "gAMA" || type == "cHRM" || type == "iCCP" || type == "sRGB" ||
            type == "tRNS" || type == "sBIT") {
            return std::nullopt;
        }
        if (type == "pHYs" && length == kDensityBytes &&
            chunk.size() == kChunkHead + kDensityBytes && chunk[16] == 1) {
            png.dotsPerMeterX =
                static_cast<int>(std::min<std::uint32_t>(Be32(chunk, 8), INT32_MAX));
            png.dotsPerMeterY =
                static_cast<int>(std::min<std::uint32_t>(Be32(chunk, 12), INT32_MAX));
        }
        if (type == "IEND") {
            ended = true;
            break;
        }
        at += 12 + static_cast<qint64>(length);
    }
    // A file without its end is Qt's reader's to judge, as it always was.
    if (!ended) return std::nullopt;
    return png;
}

// libpng tells an error by a long jump back to where setjmp was called, which must not skip a
// destructor: the calls into libpng that may fail are made from these small functions, whose
// frames hold plain data only, and each says whether it got through.
[[noreturn]] void PngFailed(png_structp png, png_const_charp /*why*/)
{
    png_longjmp(png, 1);
}

void PngWarned(png_structp, png_const_charp) {}

void PngReadFromDevice(png_structp png, png_bytep data, std::size_t length)
{
    auto* device = static_cast<QIODevice*>(png_get_io_ptr(png));
    const auto wanted = static_cast<qint64>(length);
    if (device->read(reinterpret_cast<char*>(data), wanted) != wanted) png_error(png, "cut short");
}

bool PngStart(png_structp png, png_infop info, bool alpha)
{
    if (setjmp(png_jmpbuf(png)) != 0) return false;
    png_read_info(png, info);
    // The words QImage keeps, 0xAARRGGBB (0xFFRRGGBB for an opaque picture, as RGB32 holds
    // it): in memory blue, green, red, alpha on this processor, alpha first on a big-endian one.
    if constexpr (std::endian::native == std::endian::little) {
        png_set_bgr(png);
        if (!alpha) png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    } else {
        if (alpha) png_set_swap_alpha(png);
        if (!alpha) png_set_filler(png, 0xff, PNG_FILLER_BEFORE);
    }
    png_read_update_info(png, info);
    return true;
}

bool PngRow(png_structp png, png_bytep row)
{
    if (setjmp(png_jmpbuf(png)) != 0) return false;
    png_read_row(png, row, nullptr);
    return true;
}

bool PngEnd(png_structp png)
{
    if (setjmp(png_jmpbuf(png)) != 0) return false;
    png_read_end(png, nullptr);
    return true;
}

// The reading state, freed however the reading ends.
class PngRead {
public:
    PngRead()
        : png_(png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngFailed, PngWarned)),
          info_(png_ != nullptr ? png_create_info_struct(png_) : nullptr)
    {}
    ~PngRead() { png_destroy_read_struct(&png_, &info_, nullptr); }
    PngRead(const PngRead&) = delete;
    PngRead& operator=(const PngRead&) = delete;

    [[nodiscard]] bool IsReady() const { return info_ != nullptr; }
    [[nodiscard]] png_structp Png() const { return png_; }
    [[nodiscard]] png_infop Info() const { return info_; }

private:
    png_structp png_;
    png_infop info_;
};

}  // namespace

QImage DecodeSimplePng(const QByteArray& data)
{
    const std::optional<UsualPng> usual =
        CheckUsualPng(data.size(), [&data](qint64 at, qint64 count) {
            return QByteArray::fromRawData(data.constData() + at,
                                           std::min<qint64>(count, data.size() - at));
        });
    if (!usual) return {};

    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&png, data.constData(),
                                         static_cast<std::size_t>(data.size())) == 0) {
        return {};
    }
    // Blue, green, red, alpha bytes are QImage's 0xAARRGGBB words; an opaque picture gets an
    // alpha of 255, as RGB32 keeps it.
    QImage image(usual->width, usual->height,
                 usual->alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull()) {
        png_image_free(&png);
        return {};
    }
    png.format = PNG_FORMAT_BGRA;
    if (png_image_finish_read(&png, nullptr, image.bits(),
                              static_cast<png_int_32>(image.bytesPerLine()), nullptr) == 0) {
        png_image_free(&png);
        return {};
    }
    if (usual->dotsPerMeterX > 0 && usual->dotsPerMeterY > 0) {
        image.setDotsPerMeterX(usual->dotsPerMeterX);
        image.setDotsPerMeterY(usual->dotsPerMeterY);
    }
    return image;
}

TiledPicture DecodeSimplePngTiles(QIODevice& device)
{
    const std::optional<UsualPng> usual =
        CheckUsualPng(device.size(), [&device](qint64 at, qint64 count) {
            return device.seek(at) ? device.read(count) : QByteArray();
        });
    if (!usual || !device.seek(0)) return {};
    PngRead read;
    if (!read.IsReady()) return {};
    png_set_read_fn(read.Png(), &device, PngReadFromDevice);
    if (!PngStart(read.Png(), read.Info(), usual->alpha)) return {};
    // The file may have changed since it was checked: the rows must be what the band holds.
    const QImage::Format decoded = usual->alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    if (png_get_image_width(read.Png(), read.Info()) != static_cast<png_uint_32>(usual->width) ||
        png_get_image_height(read.Png(), read.Info()) != static_cast<png_uint_32>(usual->height) ||
        png_get_interlace_type(read.Png(), read.Info()) != PNG_INTERLACE_NONE ||
        png_get_rowbytes(read.Png(), read.Info()) != static_cast<std::size_t>(usual->width) * 4) {
        return {};
    }
    // One band of rows, used again for every band, its tiles kept in the decoder's own format.
    constexpr int kBand = TiledPicture::kTile;
    QImage band(usual->width, kBand, decoded);
    if (band.isNull()) return {};
    TiledPicture::Builder builder(QSize(usual->width, usual->height), decoded);
    for (int y = 0; y < usual->height; y += kBand) {
        const int rows = std::min(kBand, usual->height - y);
        for (int row = 0; row < rows; ++row) {
            if (!PngRow(read.Png(), band.scanLine(row))) return {};
        }
        builder.AddBand(band.constBits(), band.bytesPerLine());
    }
    if (!PngEnd(read.Png())) return {};
    return builder.Finish();
}

std::optional<PlainBitmap> ParsePlainBitmap(const QByteArray& head)
{
    if (head.size() < kFileHeader + 40 || head[0] != 'B' || head[1] != 'M') return std::nullopt;
    const std::uint32_t infoSize = Le32(head, 14);
    if (infoSize != 40 && infoSize != 52 && infoSize != 56 && infoSize != 108 && infoSize != 124)
        return std::nullopt;
    const auto width = static_cast<std::int32_t>(Le32(head, 18));
    const auto height = static_cast<std::int32_t>(Le32(head, 22));
    const std::uint16_t planes = Le16(head, 26);
    const std::uint16_t bits = Le16(head, 28);
    const std::uint32_t compression = Le32(head, 30);
    constexpr std::int32_t kLargestSide = 32767;
    if (planes != 1 || bits != 24 || compression != 0) return std::nullopt;
    if (width <= 0 || width > kLargestSide || height == 0 || height > kLargestSide ||
        height < -kLargestSide) {
        return std::nullopt;
    }
    PlainBitmap bitmap;
    bitmap.pixelsAt = Le32(head, 10);
    if (bitmap.pixelsAt < kFileHeader + static_cast<qint64>(infoSize)) return std::nullopt;
    bitmap.width = width;
    bitmap.height = height < 0 ? -height : height;
    bitmap.topDown = height < 0;
    bitmap.stride = (static_cast<qint64>(width) * 24 + 31) / 32 * 4;
    return bitmap;
}

bool PictureFile::Open(const QString& path, QString* problem, Keeping keeping)
{
    file_.reset();
    bitmap_.reset();
    decoded_ = QImage();
    tiles_ = TiledPicture();
    size_ = QSize();
    auto fail = [problem](const QString& why) {
        if (problem != nullptr) *problem = why;
        return false;
    };
    if (problem != nullptr) problem->clear();
    const QFileInfo info(path);
    if (!info.exists()) return fail(QStringLiteral("missing"));
    // Only regular files: opening a pipe or device node here would hang the start-up.
    if (!info.isFile()) return fail(QStringLiteral("not a regular file"));
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot be opened: %1").arg(file->errorString()));
    const qint64 fileSize = file->size();
    if (fileSize == 0) return fail(QStringLiteral("empty"));

    if (const std::optional<PlainBitmap> bitmap = ParsePlainBitmap(file->read(kHeadBytes))) {
        if (bitmap->BytesNeeded() > fileSize) {
            return fail(QStringLiteral("cut short: %1 of %2 bytes")
                            .arg(fileSize)
                            .arg(bitmap->BytesNeeded()));
        }
        bitmap_ = bitmap;
        size_ = QSize(bitmap->width, bitmap->height);
        file_ = std::move(file);
        return true;
    }

    // Any other picture is checked by decoding it; what it gives is kept. The usual PNG straight
    // through libpng: Qt's reader first looks through its plugins.
    file->seek(0);
    if (keeping == Keeping::Tiles) {
        if (TiledPicture tiles = DecodeSimplePngTiles(*file); !tiles.IsNull()) {
            size_ = tiles.Size();
            tiles_ = std::move(tiles);
            file_ = std::move(file);
            return true;
        }
    } else if (QImage png = DecodeSimplePng(file->readAll()); !png.isNull()) {
        size_ = png.size();
        decoded_ = std::move(png);
        file_ = std::move(file);
        return true;
    }
    file->seek(0);
    QImageReader reader(file.get());
    reader.setDecideFormatFromContent(true);
    const QByteArray format = reader.format();  // known before the read only
    QImage image = reader.read();
    if (image.isNull())
        return fail(QStringLiteral("cannot be decoded: %1").arg(reader.errorString()));
    if (format == "bmp") {
        file->seek(0);
        const qint64 needed = BitmapBytesNeeded(file->read(kHeadBytes), image);
        if (needed > fileSize)
            return fail(QStringLiteral("cut short: %1 of %2 bytes").arg(fileSize).arg(needed));
    }
    size_ = image.size();
    if (keeping == Keeping::Tiles) {
        // The decoder's pixels, in 32 bits a pixel where they came in fewer.
        QImage::Format format = image.format();
        if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
            format != QImage::Format_ARGB32_Premultiplied) {
            format = image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32;
        }
        tiles_ = TiledPicture(image, format);
    } else {
        decoded_ = std::move(image);
    }
    file_ = std::move(file);
    return true;
}

QImage PictureFile::Read(const QRect& area) const
{
    if (file_ == nullptr || area.isEmpty() || !QRect(QPoint(0, 0), size_).contains(area)) return {};
    if (!tiles_.IsNull()) return tiles_.Read(area);
    if (!bitmap_) return area.size() == size_ ? decoded_ : decoded_.copy(area);
    QImage out(area.size(), QImage::Format_RGB32);
    if (out.isNull() || !ReadInto(area, out.bits(), out.bytesPerLine())) return {};
    return out;
}

namespace {

// Blue, green, red bytes to 0xFFRRGGBB words.
void BgrToRgb32Plain(const std::uint8_t* src, QRgb* dst, int count)
{
    // Blue, green, red read as one little-endian word are already 0x..RRGGBB.
    for (int x = 0; x < count; ++x, src += 3) {
        std::uint32_t pixel;
        std::memcpy(&pixel, src, sizeof pixel);
        dst[x] = 0xff000000u | (pixel & 0x00ffffffu);
    }
}

#if defined(__x86_64__)
// Four pixels a step, one byte shuffle each. Reads up to four bytes past the last pixel.
__attribute__((target("ssse3"))) void BgrToRgb32Ssse3(const std::uint8_t* src, QRgb* dst,
                                                        int count)
{
    const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xff000000u));
    int x = 0;
    for (; x + 4 <= count; x += 4, src += 12) {
        const __m128i bgr = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x),
                         _mm_or_si128(_mm_shuffle_epi8(bgr, spread), alpha));
    }
    BgrToRgb32Plain(src, dst + x, count - x);
}
#endif

void BgrToRgb32(const std::uint8_t* src, QRgb* dst, int count)
{
#if defined(__x86_64__)
    static const bool ssse3 = __builtin_cpu_supports("ssse3");
    if (ssse3) {
        BgrToRgb32Ssse3(src, dst, count);
        return;
    }
#endif
    BgrToRgb32Plain(src, dst, count);
}

}  // namespace

bool PictureFile::ReadInto(const QRect& area, uchar* bits, qsizetype bytesPerLine,
                           const QRegion* only) const
{
    if (!bitmap_ || area.isEmpty() || !QRect(QPoint(0, 0), size_).contains(area)) return false;
    // The parts of the area to write, each a rectangle of whole pixels.
    const QRegion parts = only != nullptr ? *only & area : QRegion(area);
    // The rows are read a few at a time into one small buffer that is used again: a large
    // buffer would be fresh memory at every read, and fresh memory costs a fault a page. Whole
    // rows even for a narrow cut: copying a row costs less than a read of its own would.
    constexpr qint64 kBufferBytes = 64 * 1024;
    const qint64 rowBytes = bitmap_->stride;
    const int rowsAtOnce = static_cast<int>(std::max<qint64>(1, kBufferBytes / rowBytes));
    // Sixteen bytes more than the rows: pixels are loaded four bytes, or sixteen, at a time.
    static thread_local std::vector<std::uint8_t> buffer;
    buffer.resize(static_cast<std::size_t>(rowBytes * rowsAtOnce + 16));
    for (int y = 0; y < area.height();) {
        const int rows = std::min(rowsAtOnce, area.height() - y);
        const QRect chunk(area.left(), area.top() + y, area.width(), rows);
        const QRegion inChunk = parts & chunk;
        if (inChunk.isEmpty()) {
            y += rows;
            continue;
        }
        // A bottom-up bitmap keeps its last row first: the chunk starts at its lowest row.
        const int fileRow =
            bitmap_->topDown ? area.top() + y : bitmap_->height - area.top() - y - rows;
        const qint64 bytes = rowBytes * rows;
        // Straight from the descriptor: the file's own buffering would read ahead for nothing.
        const qint64 at = bitmap_->pixelsAt + bitmap_->stride * fileRow;
        auto* into = reinterpret_cast<char*>(buffer.data());
        const int fd = file_->handle();  // none for a picture built into the program
        const qint64 got =
            fd >= 0 ? ::pread(fd, into, static_cast<std::size_t>(bytes), static_cast<off_t>(at))
                    : (file_->seek(at) ? file_->read(into, bytes) : -1);
        if (got != bytes) return false;
        for (const QRect& part : inChunk) {
            for (int row = part.top(); row <= part.bottom(); ++row) {
                // The row's place in the chunk, counted in the file's order.
                const int r = row - chunk.top();
                const int inBuffer = bitmap_->topDown ? r : rows - 1 - r;
                const std::uint8_t* src = buffer.data() + inBuffer * bitmap_->stride +
                                          static_cast<qint64>(part.left()) * 3;
                auto* dst = reinterpret_cast<QRgb*>(bits + (row - area.top()) * bytesPerLine) +
                            (part.left() - area.left());
                BgrToRgb32(src, dst, part.width());
            }
        }
        y += rows;
    }
    return true;
}

QImage ReadImageFile(const QString& path, QString* problem)
{
    PictureFile file;
    if (!file.Open(path, problem)) return {};
    QImage image = file.ReadAll();
    if (image.isNull() && problem != nullptr) *problem = QStringLiteral("cannot be read");
    return image;
}

}  // namespace vx7
