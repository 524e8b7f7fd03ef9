/*
 * Checks how sheet pictures are read from disk, cut into pieces and handed to windows, and what is
 * reported when a file is missing or damaged. The sheet set is tried first on small flat-coloured
 * sheets, where one pixel tells which sheet a cut came from, and later on copies of the rendered
 * sheets at plain and double size. In between, the file readers are held against Qt's own decoder.
 * The fixtures work in temporary folders, so a test may delete or shorten files, and a Recorder
 * counts messages and quit requests that would otherwise reach the user.
 */
#include "vx7/skin/skin_images.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QRegion>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "vx7/layout/windows.h"
#include "vx7/skin/image_file.h"
#include "vx7/skin/skin_common.h"
#include "vx7/skin/tiled_picture.h"

namespace vx7 {
namespace {

using layout::SheetId;

QString FileOf(SheetId id)
{
    // The name is a string_view, which need not end in a zero, so its length is passed along.
    const std::string_view file = layout::Sheet(id).file;
    return QString::fromUtf8(file.data(), static_cast<qsizetype>(file.size()));
}

// Each synthetic sheet is one flat colour whose red channel names the sheet.
constexpr int kSheetWidth = 64;
// The sheets are larger than the 10 by 6 area the element table test cuts, so the size of a result
// tells a whole sheet from a cut.
constexpr int kSheetHeight = 48;

// The index is stored plus one, so the first sheet has red 1 and a black picture, with red 0,
// belongs to no sheet. Red holds one byte, so the scheme carries sheets up to index 254.
QRgb MarkerOf(SheetId id)
{
    return qRgb(static_cast<int>(layout::SheetIndex(id)) + 1, 0x40, 0x80);
}

// The reverse of MarkerOf, from the top left pixel: red 1 gives index 0, while red 0 gives -1 and
// so none. The picture must not be null, and since each sheet is one flat colour, a cut from
// anywhere in it works too.
std::optional<SheetId> SheetOfMarker(const QImage& image)
{
    const int index = qRed(image.pixel(0, 0)) - 1;
    if (index < 0 || index >= static_cast<int>(layout::kSheetCount)) return std::nullopt;
    return static_cast<SheetId>(index);
}

struct Recorder {
    int messages = 0;
    int quits = 0;

    // The hooks keep a pointer to this recorder, so it must outlive the set they are given to and
    // must not move.
    SkinFailureHooks Hooks()
    {
        return {[this] { ++messages; }, [this] { ++quits; }};
    }
};

// One known-good resource folder of small sheets, each in the format its name says.
class SkinImageSetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        for (const layout::SheetInfo& info : layout::kSheets) {
            QImage sheet(kSheetWidth, kSheetHeight, QImage::Format_RGB32);
            sheet.fill(MarkerOf(info.id));
            const QString name = FileOf(info.id);
            // Qt is told the format by name, so that the content fits the ending: PNG for names in
            // .png and BMP for the rest.
            ASSERT_TRUE(
                sheet.save(Path(info.id), name.endsWith(QLatin1String(".png")) ? "PNG" : "BMP"));
        }
    }

    QString Path(SheetId id) const { return dir_.path() + QLatin1Char('/') + FileOf(id); }
    // A failed ASSERT in a helper returns from the helper only; the test is marked as failed but
    // runs on.
    void Remove(SheetId id) const { ASSERT_TRUE(QFile::remove(Path(id))); }

    // The set reports to the fixture's recorder, which outlives any set that is local to a test.
    SkinImageSet MakeSet() { return SkinImageSet(dir_.path(), recorder_.Hooks()); }

    QTemporaryDir dir_;
    Recorder recorder_;
};

TEST_F(SkinImageSetTest, LoadsEachSheetOnceAndKeepsIt)
{
    SkinImageSet set = MakeSet();
    EXPECT_FALSE(set.IsLoaded());
    set.LoadSkinImages();
    ASSERT_TRUE(set.IsLoaded());
    // Pictures are read once per run: files changing afterwards change nothing.
    for (const layout::SheetInfo& info : layout::kSheets) Remove(info.id);
    // All files are gone by now, so a picture that had not been read or opened by LoadSkinImages
    // would come out null here. The marker also shows that no two sheets were mixed up.
    for (const layout::SheetInfo& info : layout::kSheets) {
        const QImage& sheet = set.Sheet(info.id);
        ASSERT_FALSE(sheet.isNull()) << info.file;
        EXPECT_EQ(SheetOfMarker(sheet), info.id) << info.file;
        EXPECT_EQ(sheet.size(), QSize(kSheetWidth, kSheetHeight));
    }
    EXPECT_EQ(recorder_.messages, 0);
}

TEST_F(SkinImageSetTest, ElementTablePicksTheSheetByElementAndState)
{
    // A whole row hands out the complete sheet and ignores the rectangle; the others cut the
    // rectangle from the sheet that the state selects.
    struct Case {
        int element;
        int state;
        std::optional<SheetId> sheet;  // none: no picture
        bool whole;
    };
    // In most rows states 0 to 3 select the normal, hover, pressed and disabled sheet, but not in
    // all of them: element 273 takes KeyDown in state 1 already, 279 goes back to KeyNormal in
    // state 3, and 271 has no picture in state 3. The numbers next to a whole row, such as 46 and
    // 47 or 83 and 84, show where a range begins. Elements without a picture and numbers outside
    // the table, such as -1, must give none.
    const Case cases[] = {
        {0, 0, SheetId::MainBk, true},
        {0, 9, SheetId::MainBk, true},  // whole rows ignore the state
        {1, 0, SheetId::MainNormal, false},
        {4, 3, SheetId::MainOff, false},
        {5, 0, std::nullopt, false},
        {8, 1, SheetId::MainOver, false},
        {9, 0, std::nullopt, false},
        {15, 2, std::nullopt, false},
        {29, 2, SheetId::MainDown, false},
        {30, 0, std::nullopt, false},
        {46, 2, SheetId::ButtonsNormal, true},
        {47, 3, SheetId::ButtonsNormal, false},
        {61, 1, SheetId::ButtonsOver, false},
        {83, 1, SheetId::MSensorNormal, true},
        {84, 3, SheetId::MSensorOff, false},
        {123, 0, std::nullopt, false},
        {157, 2, SheetId::MSensorDown, false},
        {230, 3, SheetId::UpdateNormal, true},
        {231, 0, std::nullopt, false},
        {233, 3, SheetId::UpdateOff, false},
        {241, 0, SheetId::SupportNormal, true},
        {244, 3, SheetId::SupportNormal, false},
        {249, 1, SheetId::SystemMsgNormal, true},
        {250, 3, std::nullopt, false},
        {252, 1, SheetId::SystemMsgOver, false},
        {270, 0, SheetId::ErrorNormal, true},
        {271, 2, SheetId::ErrorDown, false},
        {271, 3, std::nullopt, false},
        {272, 2, SheetId::KeyNormal, true},
        {273, 1, SheetId::KeyDown, false},
        {279, 2, SheetId::KeyDown, false},
        {279, 3, SheetId::KeyNormal, false},
        {362, 0, SheetId::NodevNormal, true},
        {363, 0, SheetId::NodevNormal, false},
        {364, 1, SheetId::SystemMsgOver, false},
        {364, 2, SheetId::SystemMsgDown, false},
        {364, 3, std::nullopt, false},
        {365, 1, SheetId::NoDeviceNormal, true},
        {366, 2, SheetId::ColorNormal, true},
        {367, 0, SheetId::ColorNormal, false},
        {372, 0, std::nullopt, false},
        {376, 2, SheetId::ColorDown, false},
        {377, 1, std::nullopt, false},
        {383, 1, SheetId::ColorOver, false},
        {398, 3, std::nullopt, false},
        {399, 0, std::nullopt, false},
        {-1, 0, std::nullopt, false},
        {1, 4, std::nullopt, false},  // cut rows know states 0-3 only
        {1, -1, std::nullopt, false},
    };
    SkinImageSet set = MakeSet();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "element " << c.element << " state " << c.state);
        // The rectangle is left 3, top 4, right 13, bottom 10, with right and bottom exclusive. A
        // cut is therefore 13 - 3 = 10 wide and 10 - 4 = 6 high, while a whole row returns 64 by
        // 48.
        const QImage image = set.GetSkinImage(c.element, c.state, 3, 4, 13, 10);
        if (!c.sheet) {
            EXPECT_TRUE(image.isNull());
            continue;
        }
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(SheetOfMarker(image), c.sheet);
        EXPECT_EQ(image.size(), c.whole ? QSize(kSheetWidth, kSheetHeight) : QSize(10, 6));
    }
    // Only the sheets asked for are opened.
    EXPECT_FALSE(set.IsLoaded());
    // An element or state without a picture is an ordinary answer, not a failure to load, so
    // nobody is told.
    EXPECT_EQ(recorder_.messages, 0);
    EXPECT_EQ(recorder_.quits, 0);
}

TEST_F(SkinImageSetTest, CutFromMissingSheetShowsOneMessageAndRequestsTheQuit)
{
    Remove(SheetId::MainNormal);
    SkinImageSet set = MakeSet();
    EXPECT_TRUE(set.GetSkinImage(1, kSkinNormal, 0, 0, 10, 10).isNull());
    EXPECT_EQ(recorder_.messages, 1);
    // Requests to quit may repeat, so at least one is asked for, whereas the message must come
    // exactly once.
    EXPECT_GE(recorder_.quits, 1);
    // Further cuts from it ask again to quit but never show a second message.
    EXPECT_TRUE(set.CutSkinImage(SheetId::MainNormal, layout::Rect{0, 0, 5, 5}).isNull());
    EXPECT_EQ(recorder_.messages, 1);
    EXPECT_GE(recorder_.quits, 1);
    // The other sheets still cut.
    EXPECT_FALSE(set.GetSkinImage(1, kSkinHover, 0, 0, 10, 10).isNull());
}

// A page takes its whole sheet as background: missing, it would stay black without a word.
TEST_F(SkinImageSetTest, MissingWholeSheetGivesNoneAndIsTold)
{
    Remove(SheetId::ButtonsNormal);
    SkinImageSet set = MakeSet();
    // Element 46 is a whole row, so the 1 by 1 rectangle plays no part and the null result comes
    // from the missing file alone.
    EXPECT_TRUE(set.GetSkinImage(46, kSkinNormal, 0, 0, 1, 1).isNull());
    EXPECT_EQ(recorder_.messages, 1);
    EXPECT_GE(recorder_.quits, 1);
    EXPECT_EQ(set.FailureDetails(), Path(SheetId::ButtonsNormal) + QStringLiteral(": missing"));
}

TEST_F(SkinImageSetTest, FileThatIsNotAPictureCountsAsMissing)
{
    // One file is empty; the other begins with the letters of a bitmap but has no valid header
    // behind them, so the first two bytes alone must not be enough to accept it.
    for (const QByteArray& content : {QByteArray(), QByteArray("BM not really a bitmap")}) {
        QFile file(Path(SheetId::KeyNormal));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        file.close();
        // Each round has its own recorder: the fixture's would add up both rounds and show 2
        // instead of 1.
        Recorder recorder;
        SkinImageSet set(dir_.path(), recorder.Hooks());
        EXPECT_TRUE(set.Sheet(SheetId::KeyNormal).isNull());
        // A second request, now through the element table, meets the same file and must not bring
        // a second message.
        EXPECT_TRUE(set.GetSkinImage(273, kSkinNormal, 0, 0, 4, 4).isNull());
        EXPECT_EQ(recorder.messages, 1);
    }
}

TEST_F(SkinImageSetTest, RectangleThatDoesNotLieInsideTheSheetGivesNone)
{
    SkinImageSet set = MakeSet();
    const QImage& sheet = set.Sheet(SheetId::MainNormal);
    const int w = sheet.width();
    const int h = sheet.height();
    // The rectangles step over each edge by one pixel, start just behind the last column or row,
    // are empty ({5, 5, 5, 10} has no width), are turned round ({10, 10, 5, 5}) or lie wholly
    // outside. With sheets of 64 by 48, {w, 0, w + 1, 1} begins at column 64, while the last one
    // is 63.
    const layout::Rect outside[] = {
        {-1, 0, 10, 10},  {0, -1, 10, 10},      {0, 0, w + 1, 10}, {0, 0, 10, h + 1},
        {w, 0, w + 1, 1}, {0, h, 1, h + 1},     {5, 5, 5, 10},     {5, 5, 10, 5},
        {10, 10, 5, 5},   {-20, -20, -10, -10},
    };
    for (const layout::Rect& r : outside) {
        SCOPED_TRACE(testing::Message()
                     << r.left << "," << r.top << " - " << r.right << "," << r.bottom);
        EXPECT_TRUE(set.CutSkinImage(sheet, r.left, r.top, r.right, r.bottom).isNull());
        EXPECT_TRUE(set.GetSkinImage(1, kSkinNormal, r.left, r.top, r.right, r.bottom).isNull());
    }
    // A bad rectangle gives no picture, but it says nothing against the file, so it must neither
    // show a message nor stop the program.
    EXPECT_EQ(recorder_.messages, 0);
    EXPECT_EQ(recorder_.quits, 0);
    // The sheet's own edges are inside.
    EXPECT_EQ(set.CutSkinImage(sheet, 0, 0, w, h).size(), QSize(w, h));
    // With w = 64 and h = 48 this is {63, 47, 64, 48}: the last pixel alone, which an off-by-one
    // check of the edges would refuse.
    EXPECT_EQ(set.CutSkinImage(sheet, w - 1, h - 1, w, h).size(), QSize(1, 1));
}

TEST_F(SkinImageSetTest, CutCopiesTheAreaInTheSheetsPixelFormat)
{
    // With 40 by 30 pixels, x * 6 reaches 234 and y * 8 reaches 232, so nothing wraps and each
    // pixel has its own colour. A cut shifted by one pixel would be noticed: (7, 5) holds red 42
    // and green 40.
    QImage pattern(40, 30, QImage::Format_ARGB32);
    for (int y = 0; y < pattern.height(); ++y) {
        for (int x = 0; x < pattern.width(); ++x)
            pattern.setPixel(x, y, qRgba(x * 6, y * 8, 7, 200));
    }
    // The synthetic sheet is overwritten before the set is made, because a set keeps what it has
    // read.
    ASSERT_TRUE(pattern.save(Path(SheetId::MSensorNormal), "PNG"));
    SkinImageSet set = MakeSet();
    const QImage& sheet = set.Sheet(SheetId::MSensorNormal);
    ASSERT_TRUE(sheet.hasAlphaChannel());
    // Columns 7 to 18 and rows 5 to 24, that is 19 - 7 = 12 by 25 - 5 = 20 pixels.
    const QImage cut = set.CutSkinImage(SheetId::MSensorNormal, layout::Rect{7, 5, 19, 25});
    ASSERT_EQ(cut.size(), QSize(12, 20));
    // The alpha channel has to survive the cut, so the format is compared as well as the pixels.
    EXPECT_EQ(cut.format(), sheet.format());
    EXPECT_EQ(cut, sheet.copy(7, 5, 12, 20));
    EXPECT_EQ(cut.pixel(0, 0), sheet.pixel(7, 5));
}

TEST(LoadImageFileTest, FormatComesFromTheContentNotTheName)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(qRgb(1, 2, 3));
    const QString pngNamedBmp = dir.filePath(QStringLiteral("a.bmp"));
    const QString bmpNamedPng = dir.filePath(QStringLiteral("b.png"));
    // The contents are swapped against the names on purpose: a reader that trusted the ending
    // would pick the wrong decoder for both files.
    ASSERT_TRUE(image.save(pngNamedBmp, "PNG"));
    ASSERT_TRUE(image.save(bmpNamedPng, "BMP"));
    for (const QString& path : {pngNamedBmp, bmpNamedPng}) {
        const QImage loaded = LoadImageFile(path);
        ASSERT_FALSE(loaded.isNull()) << path.toStdString();
        EXPECT_EQ(loaded.pixel(5, 4), qRgb(1, 2, 3));
    }

    const QString empty = dir.filePath(QStringLiteral("empty.bmp"));
    const QString text = dir.filePath(QStringLiteral("text.png"));
    // Opening for writing creates the file, and the temporary QFile closes it at once, which
    // leaves zero bytes.
    QFile(empty).open(QIODevice::WriteOnly);
    QFile textFile(text);
    ASSERT_TRUE(textFile.open(QIODevice::WriteOnly));
    // The text starts with the genuine PNG signature, so the format is recognised and the failure
    // has to come from what follows it.
    textFile.write("\x89PNG\r\n\x1a\n truncated");
    textFile.close();
    // The list ends with a name that does not exist and with the folder itself, which exists but
    // is no file.
    for (const QString& bad :
         {empty, text, dir.filePath(QStringLiteral("missing.bmp")), dir.path()}) {
        EXPECT_TRUE(LoadImageFile(bad).isNull()) << bad.toStdString();
    }
}

// Why a file gives no picture, in a few words.
TEST(LoadImageFileTest, EveryFailureSaysWhy)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(qRgb(9, 8, 7));
    const QString bmp = dir.filePath(QStringLiteral("whole.bmp"));
    const QString png = dir.filePath(QStringLiteral("whole.png"));
    ASSERT_TRUE(image.save(bmp, "BMP"));
    ASSERT_TRUE(image.save(png, "PNG"));
    // Writes the first size bytes of a file under a new name. The output is closed when the lambda
    // returns, so the copy is complete on disk before its path is used.
    auto cut = [&](const QString& from, qint64 size, const char* name) {
        QFile in(from);
        EXPECT_TRUE(in.open(QIODevice::ReadOnly));
        const QString path = dir.filePath(QLatin1String(name));
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(in.read(size));
        return path;
    };
    const qint64 bmpSize = QFileInfo(bmp).size();
    struct Case {
        QString path;
        QString problem;
    };
    // An empty problem marks a file that must load. The 64 by 48 bitmap has 64 * 3 = 192 bytes a
    // row and 9216 bytes of pixels, so its first 100 bytes hold the headers and very few pixels:
    // the expected length is known from the header, and the message can name both numbers. One
    // missing byte must be noticed as well.
    const Case cases[] = {
        {bmp, QString()},
        {png, QString()},
        {cut(bmp, bmpSize - 1, "short.bmp"),
         QStringLiteral("cut short: %1 of %2 bytes").arg(bmpSize - 1).arg(bmpSize)},
        {cut(bmp, 100, "stub.bmp"), QStringLiteral("cut short: 100 of %1 bytes").arg(bmpSize)},
        {cut(png, 80, "short.png"), QStringLiteral("cannot be decoded: Unable to read image data")},
        {cut(bmp, 0, "empty.bmp"), QStringLiteral("empty")},
        {dir.filePath(QStringLiteral("missing.bmp")), QStringLiteral("missing")},
        {dir.path(), QStringLiteral("not a regular file")},
    };
    for (const Case& c : cases) {
        // Set to a word beforehand, so that the two good files prove that success clears the text
        // instead of leaving it alone.
        QString problem = QStringLiteral("unset");
        const QImage loaded = LoadImageFile(c.path, &problem);
        EXPECT_EQ(problem, c.problem) << c.path.toStdString();
        // Picture and reason exclude each other: the picture is null exactly when a problem is
        // given.
        EXPECT_EQ(loaded.isNull(), !c.problem.isEmpty()) << c.path.toStdString();
    }
    QFile garbage(dir.filePath(QStringLiteral("garbage.bmp")));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    // These bytes are no known format, so the failure comes from the decoder. Its wording belongs
    // to Qt, hence only the beginning of the text is compared.
    garbage.write(QByteArray(5000, 'x'));
    garbage.close();
    QString problem;
    EXPECT_TRUE(LoadImageFile(garbage.fileName(), &problem).isNull());
    EXPECT_TRUE(problem.startsWith(QStringLiteral("cannot be decoded: "))) << problem.toStdString();
}

// Cuts of a plain bitmap are read straight from the file: they must be what Qt's decoder gives,
// for rows stored bottom-up and top-down, with the rows' padding skipped, and from the file as
// it was opened.
TEST(PictureFileTest, PlainBitmapCutsAreWhatTheDecoderGives)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage pattern(37, 23, QImage::Format_RGB32);  // 111 bytes a row, padded to 112
    for (int y = 0; y < pattern.height(); ++y) {
        for (int x = 0; x < pattern.width(); ++x)
            pattern.setPixel(x, y, qRgb(x * 7, y * 11, (x ^ y) * 5));
    }
    const QString bottomUp = dir.filePath(QStringLiteral("bottom-up.bmp"));
    ASSERT_TRUE(pattern.save(bottomUp, "BMP"));
    QFile saved(bottomUp);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    // The first 64 bytes are enough to learn size, row length, row order and where the pixels
    // start; the pixel data itself is not needed for that.
    const std::optional<PlainBitmap> layout = ParsePlainBitmap(bytes.left(64));
    ASSERT_TRUE(layout.has_value());
    // The flipping below takes for granted that Qt stores the bottom row first. If it did not,
    // both files would have the same row order and one case would go untested.
    ASSERT_FALSE(layout->topDown);
    // The same picture with its rows in the other order and a negative height.
    QByteArray flipped = bytes.left(layout->pixelsAt);
    // Starts with the last stored row and ends with the first: with 23 rows it copies row 22, then
    // 21, down to 0. Whole strides are taken, so the padding stays with its row.
    for (int row = layout->height - 1; row >= 0; --row)
        flipped += bytes.mid(layout->pixelsAt + row * layout->stride, layout->stride);
    const qint32 negative = -layout->height;
    // The height is the 32-bit field at byte 22 of a bitmap: 14 bytes of file header, then 4 for
    // the header size and 4 for the width. A negative value means that the top row comes first.
    // The bytes are copied as they lie in memory, which fits the file on a little-endian machine.
    std::memcpy(flipped.data() + 22, &negative, sizeof negative);
    const QString topDown = dir.filePath(QStringLiteral("top-down.bmp"));
    QFile out(topDown);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(flipped);
    out.close();

    // The whole picture, its first and last pixel, an area inside, one full row and a narrow strip
    // of full height; these catch mistakes in row order, row offset and column offset separately.
    const QRect areas[] = {{0, 0, 37, 23}, {0, 0, 1, 1},   {36, 22, 1, 1},
                           {5, 3, 20, 10}, {0, 10, 37, 1}, {12, 0, 3, 23}};
    for (const QString& path : {bottomUp, topDown}) {
        SCOPED_TRACE(path.toStdString());
        const QImage decoded = QImage(path).convertToFormat(QImage::Format_RGB32);
        // Qt must read both files as the same picture first. Otherwise a difference further down
        // could come from the flipped file and not from the reader under test.
        ASSERT_EQ(decoded, pattern);
        PictureFile file;
        QString problem = QStringLiteral("unset");
        ASSERT_TRUE(file.Open(path, &problem));
        EXPECT_TRUE(problem.isEmpty());
        ASSERT_EQ(file.Size(), pattern.size());
        ASSERT_TRUE(QFile::remove(path));  // what was opened is what is read
        for (const QRect& area : areas) {
            const QImage cut = file.Read(area);
            EXPECT_EQ(cut.format(), QImage::Format_RGB32);
            EXPECT_EQ(cut, pattern.copy(area)) << area.x() << "," << area.y();
        }
        // Columns 30 to 39 go past the width of 37, and rows 20 to 24 in the next line go past the
        // height of 23. An area that is partly outside is refused, not clipped.
        EXPECT_TRUE(file.Read(QRect(30, 0, 10, 5)).isNull());
        EXPECT_TRUE(file.Read(QRect(0, 20, 5, 5)).isNull());

        // Only the parts asked for are written, each from its own rows and columns; the rest
        // of the caller's memory is left as it was.
        const QRect area(2, 1, 33, 21);
        // The region is given in the picture's coordinates, not in those of the output. Parts of
        // it stick out of the area, which covers columns 2 to 34 and rows 1 to 21: the first
        // rectangle starts at column 0 and the second reaches column 36, so both have to be
        // clipped before anything is written.
        const QRegion only = QRegion(0, 0, 9, 23) + QRegion(30, 4, 7, 3) + QRegion(12, 10, 1, 1);
        QImage out(area.size(), QImage::Format_RGB32);
        // Alpha is 0xFF because pixel() reports an RGB32 pixel as opaque; with another alpha the
        // comparison below would fail on pixels that were left alone.
        constexpr QRgb kUntouched = 0xFF123456;
        out.fill(kUntouched);
        ASSERT_TRUE(file.ReadInto(area, out.bits(), out.bytesPerLine(), &only));
        for (int y = 0; y < out.height(); ++y) {
            for (int x = 0; x < out.width(); ++x) {
                // Output pixel (0, 0) is picture pixel (2, 1), which lies in the first rectangle
                // and must be filled. Output pixel (10, 0) is (12, 1), which is in none of them
                // and must keep its mark.
                const QPoint at = area.topLeft() + QPoint(x, y);
                ASSERT_EQ(out.pixel(x, y), only.contains(at) ? pattern.pixel(at) : kUntouched)
                    << at.x() << "," << at.y();
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Against the sheets the build renders.

QString RenderedResources()
{
    return QStringLiteral(VX7_BUILD_DIR "/opt/vx7/Resources");
}

// The usual PNG (8-bit RGB or RGBA, nothing that changes its colours) is decoded by libpng
// directly: the pixels and format must be what Qt's reader gives. Every other PNG is left to
// Qt's reader.
TEST(PictureFileTest, UsualPngsAreWhatQtsReaderGivesAndOthersAreLeftToIt)
{
    auto encode = [](const QImage& image) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        EXPECT_TRUE(image.save(&buffer, "PNG"));
        return bytes;
    };
    // The PNG with one more chunk right after its header.
    auto withChunk = [](const QByteArray& png, const char* type, const QByteArray& data) {
        QByteArray chunk;
        const auto length = static_cast<quint32>(data.size());
        for (const int shift : {24, 16, 8, 0}) chunk += static_cast<char>((length >> shift) & 0xFF);
        chunk += QByteArray(type, 4) + data;
        quint32 crc = 0xFFFFFFFFu;
        // The sum covers type and data but not the length, hence mid(4).
        for (const char byte : chunk.mid(4)) {
            crc ^= static_cast<quint8>(byte);
            // 0u - (crc & 1u) is all ones when the lowest bit is set and zero otherwise, so the
            // polynomial is mixed in for set bits without a branch.
            for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
        crc ^= 0xFFFFFFFFu;
        for (const int shift : {24, 16, 8, 0}) chunk += static_cast<char>((crc >> shift) & 0xFF);
        // 8 bytes of signature, 12 for length, type and check sum of the header chunk, and its 13
        // bytes of data make 33. The new chunk goes there because the header has to stay the first
        // one.
        constexpr int kAfterHeader = 8 + 12 + 13;
        return png.left(kAfterHeader) + chunk + png.mid(kAfterHeader);
    };
    QImage opaque(37, 23, QImage::Format_RGB32);
    QImage translucent(37, 23, QImage::Format_ARGB32);
    for (int y = 0; y < 23; ++y) {
        for (int x = 0; x < 37; ++x) {
            // The pattern differs along rows and columns, so shifted or swapped pixels show up; 37
            // by 23 is small and odd, so nothing lines up by chance.
            opaque.setPixel(x, y, qRgb(x * 7, y * 11, (x ^ y) * 5));
            // A colour under a zero alpha is kept, as the file keeps it.
            translucent.setPixel(x, y, qRgba(x * 7, y * 11, (x ^ y) * 5, (x * y * 3) % 256));
        }
    }
    QFile sensor(RenderedResources() + QStringLiteral("/MSensor_Normal.png"));
    ASSERT_TRUE(sensor.open(QIODevice::ReadOnly));
    const QByteArray rendered = sensor.readAll();

    for (const QByteArray& usual : {encode(opaque), encode(translucent), rendered}) {
        const QImage mine = DecodeSimplePng(usual);
        // The expected picture is decoded from the very same bytes, so the two decoders are
        // compared and not the encoder.
        const QImage qts = QImage::fromData(usual, "PNG");
        ASSERT_FALSE(mine.isNull());
        EXPECT_EQ(mine.format(), qts.format());
        EXPECT_EQ(mine, qts);
        // The resolution is no part of the comparison of pixels, so it is checked on its own.
        EXPECT_EQ(mine.dotsPerMeterX(), qts.dotsPerMeterX());
    }

    const QByteArray full = encode(opaque);
    // A chunk that changes nothing is passed over.
    EXPECT_EQ(DecodeSimplePng(withChunk(full, "tEXt", QByteArray("Comment\0x", 9))), opaque);
    // Palette, grey and 16-bit pixels are outside the usual kind. Gamma and transparent-colour
    // chunks would change how the pixels look, so the plain RGB picture must be declined once it
    // carries one. The last two are a PNG without its end and a signature followed by zeros.
    const QByteArray others[] = {
        encode(opaque.convertToFormat(QImage::Format_Indexed8)),
        encode(opaque.convertToFormat(QImage::Format_Grayscale8)),
        encode(opaque.convertToFormat(QImage::Format_RGBA64)),
        withChunk(full, "gAMA", QByteArray("\x00\x00\xb1\x8f", 4)),
        withChunk(full, "tRNS", QByteArray("\x00\x00\x00\x00\x00\x00", 6)),
        full.left(full.size() - 20),
        QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(40, '\0'),
    };
    for (const QByteArray& other : others) EXPECT_TRUE(DecodeSimplePng(other).isNull());
    // Cut short anywhere, or with a chunk claiming more than there is: nothing is read beyond
    // the data, and the file is left to Qt's reader.
    const QByteArray described =
        withChunk(full, "pHYs", QByteArray("\0\0\x0b\x13\0\0\x0b\x13\x01", 9));
    for (qsizetype size = 0; size < described.size(); ++size) {
        // A copy of exactly this many bytes, so a decoder that read on would leave the buffer
        // instead of finding the rest of the picture there.
        const QByteArray shorter(described.constData(), size);
        EXPECT_TRUE(DecodeSimplePng(shorter).isNull()) << size;
    }
    QByteArray overlong = described;
    // The inserted chunk starts at byte 33 and its length takes four bytes, of which byte 36 is
    // the lowest. The length thus grows from 9 to 127, and the chunk claims bytes that belong to
    // what follows.
    overlong[33 + 3] = static_cast<char>(0x7f);
    EXPECT_TRUE(DecodeSimplePng(overlong).isNull());

    // Through a file, the others still decode as before.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString indexed = dir.filePath(QStringLiteral("indexed.png"));
    QFile out(indexed);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(encode(opaque.convertToFormat(QImage::Format_Indexed8)));
    out.close();
    // A palette PNG is declined by the direct decoder, so the equal result shows that
    // ReadImageFile goes on to Qt's reader instead of failing.
    EXPECT_EQ(ReadImageFile(indexed), QImage(indexed));
}

// A PNG chunk: its length, type, data and check sum.
QByteArray PngChunk(const char* type, const QByteArray& data)
{
    QByteArray chunk;
    const auto length = static_cast<quint32>(data.size());
    for (const int shift : {24, 16, 8, 0}) chunk += static_cast<char>((length >> shift) & 0xFF);
    chunk += QByteArray(type, 4) + data;
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : chunk.mid(4)) {
        crc ^= static_cast<quint8>(byte);
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    crc ^= 0xFFFFFFFFu;
    for (const int shift : {24, 16, 8, 0}) chunk += static_cast<char>((crc >> shift) & 0xFF);
    return chunk;
}

// An 8-bit RGBA PNG of `image` written here rather than by Qt, interlaced (Adam7) or not; with
// `brokenStream` its compressed data does not start as such data must.
QByteArray WritePng(const QImage& image, bool interlaced, bool brokenStream = false)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    auto be32 = [](quint32 v) {
        QByteArray b;
        for (const int shift : {24, 16, 8, 0}) b += static_cast<char>((v >> shift) & 0xFF);
        return b;
    };
    QByteArray header =
        be32(static_cast<quint32>(argb.width())) + be32(static_cast<quint32>(argb.height()));
    // Eight bits a channel, colour type 6 for RGBA, then compression and filter method 0. The last
    // byte says whether the rows come in one pass or in the seven interlaced ones.
    header += QByteArray("\x08\x06\x00\x00", 4) + QByteArray(1, interlaced ? '\x01' : '\x00');
    // The passes as (first column, first row, column step, row step).
    struct Pass {
        int x0, y0, dx, dy;
    };
    // Each pass takes the pixels of a coarser or finer grid, and together they cover each pixel
    // once. In a picture 45 wide the first pass takes columns 0, 8, 16, 24, 32 and 40 of each
    // eighth row; the last one takes all columns of the odd rows. Without interlacing a single
    // pass with steps of 1 does the whole picture.
    const std::vector<Pass> passes =
        interlaced ? std::vector<Pass>{{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                       {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}}
                   : std::vector<Pass>{{0, 0, 1, 1}};
    QByteArray raw;
    for (const Pass& pass : passes) {
        if (pass.x0 >= argb.width()) continue;  // a pass without columns has no rows
        for (int y = pass.y0; y < argb.height(); y += pass.dy) {
            // In a PNG each row of a pass begins with a byte that names its filter; 0 means that
            // the values follow as they are.
            raw += '\0';  // no filter
            for (int x = pass.x0; x < argb.width(); x += pass.dx) {
                const QRgb p = argb.pixel(x, y);
                raw += static_cast<char>(qRed(p));
                raw += static_cast<char>(qGreen(p));
                raw += static_cast<char>(qBlue(p));
                raw += static_cast<char>(qAlpha(p));
            }
        }
    }
    QByteArray stream = qCompress(raw).mid(4);  // the zlib stream, without Qt's length
    // Spoils the first byte of the zlib header. It is done before PngChunk computes the check sum,
    // so the chunk itself is in order and the fault shows up only when the data is unpacked.
    if (brokenStream) stream[0] = static_cast<char>(stream[0] ^ 0xFF);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", header) +
           PngChunk("IDAT", stream) + PngChunk("IEND", {});
}

// A picture with every kind of alpha, straight colours under it, and a size that is no
// multiple of the tile.
QImage Translucent(QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            // Alpha is 0 all along the first row and the first column while the colours there are
            // not, and it varies elsewhere: pixel (1, 1) has red 7, green 11, blue 0 and alpha 3.
            // A decoder that dropped the colour of transparent pixels would be found out.
            image.setPixel(x, y, qRgba(x * 7, y * 11, (x ^ y) * 5, (x * y * 3) % 256));
        }
    }
    return image;
}

// The sensor page's sheets are decoded into tiles a band of rows at a time, never whole: the
// tiles are Qt's reader's pixels in its format, and what painting takes from them is what
// Qt's conversion of that picture gives.
TEST(PictureFileTest, PngSheetsDecodeIntoTilesAsQtsReaderGivesThem)
{
    for (const char* name : {"MSensor_Normal.png", "MSensor_Normal@2x.png"}) {
        SCOPED_TRACE(name);
        const QString path = RenderedResources() + QLatin1Char('/') + QLatin1String(name);
        const QImage qts(path);
        ASSERT_FALSE(qts.isNull());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const TiledPicture tiles = DecodeSimplePngTiles(file);
        ASSERT_FALSE(tiles.IsNull());
        EXPECT_EQ(tiles.Size(), qts.size());
        EXPECT_EQ(tiles.Format(), qts.format());
        EXPECT_EQ(tiles.Read(qts.rect()), qts);
        // Tiles can be read in two ways: as the file's own pixels, as above, or in the format for
        // painting, which the last argument of ReadInto asks for. The buffer must have that
        // format.
        QImage painted(qts.size(), tiles.PaintFormat());
        ASSERT_TRUE(tiles.ReadInto(qts.rect(), painted.bits(), painted.bytesPerLine(), true));
        // Equality needs the same format too, so this also states that sheets with alpha are
        // painted premultiplied.
        EXPECT_EQ(painted, qts.convertToFormat(QImage::Format_ARGB32_Premultiplied));
        // Keeping tiles is worth it only if they take less room than the decoded picture; for
        // these sheets they must need less than half.
        EXPECT_LT(tiles.Bytes(), static_cast<std::size_t>(qts.sizeInBytes()) / 2);

        PictureFile kept;
        QString problem = QStringLiteral("unset");
        // The same file once more through PictureFile, which is asked to keep tiles. Its sizes,
        // whole picture and cuts must not show how the pixels are held.
        ASSERT_TRUE(kept.Open(path, &problem, PictureFile::Keeping::Tiles));
        EXPECT_TRUE(problem.isEmpty());
        ASSERT_NE(kept.Tiles(), nullptr);
        EXPECT_EQ(kept.Size(), qts.size());
        EXPECT_EQ(kept.ReadAll(), qts);
        // An area that starts at uneven coordinates and spans many rows, so pieces of different
        // tiles have to be joined without a seam.
        const QRect area(101, 37, 250, 99);
        EXPECT_EQ(kept.Read(area), qts.copy(area));
    }

    // Opaque and translucent pictures of our own, as Qt writes them and as written here.
    QImage opaque(37, 23, QImage::Format_RGB32);
    opaque.fill(qRgb(3, 5, 7));
    // One pixel in the bottom right corner differs from the flat rest, so a decoder that lost the
    // last row or column would be noticed.
    opaque.setPixel(36, 22, qRgb(200, 100, 0));
    const QImage translucent = Translucent({37, 23});
    for (const QImage& image : {opaque, translucent}) {
        QByteArray written;
        QBuffer buffer(&written);
        ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
        ASSERT_TRUE(image.save(&buffer, "PNG"));
        // Each picture is tried as Qt encodes it and as WritePng does. WritePng writes RGBA even
        // for the opaque picture, so that one arrives once without an alpha channel and once with
        // full alpha.
        for (const QByteArray& data : {written, WritePng(image, false)}) {
            QBuffer in;
            in.setData(data);
            ASSERT_TRUE(in.open(QIODevice::ReadOnly));
            const QImage qts = QImage::fromData(data, "PNG");
            const TiledPicture tiles = DecodeSimplePngTiles(in);
            ASSERT_FALSE(tiles.IsNull());
            EXPECT_EQ(tiles.Read(qts.rect()), qts);
        }
    }
}

// What the band decoder does not take goes to Qt's reader as before, and is kept as tiles all
// the same: an interlaced PNG (the artwork never is one), a palette PNG. A broken one, cut
// short anywhere or with broken compressed data, is refused without a crash, and the file
// fails to open as it would be decoded whole.
TEST(PictureFileTest, PngsTheBandDecoderLeavesAreReadByQtAndBrokenOnesRefused)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The file is closed when the lambda returns, so it is complete on disk before it is opened by
    // path.
    auto store = [&dir](const char* name, const QByteArray& data) {
        const QString path = dir.filePath(QLatin1String(name));
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(data);
        return path;
    };
    auto bandDecoded = [](const QByteArray& data) {
        QBuffer in;
        in.setData(data);
        EXPECT_TRUE(in.open(QIODevice::ReadOnly));
        return DecodeSimplePngTiles(in);
    };
    const QImage translucent = Translucent({45, 29});

    const QByteArray interlaced = WritePng(translucent, true);
    // Checks the hand-written interlacing against Qt. If WritePng were mistaken, the refusal on
    // the next line would prove nothing about interlaced files.
    ASSERT_EQ(QImage::fromData(interlaced, "PNG"), translucent);  // written right
    EXPECT_TRUE(bandDecoded(interlaced).IsNull());
    QByteArray indexed;
    {
        QBuffer buffer(&indexed);
        ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
        // Alpha is dropped first, so the palette has no transparent colours and the file is a
        // plain palette PNG.
        ASSERT_TRUE(translucent.convertToFormat(QImage::Format_RGB32)
                        .convertToFormat(QImage::Format_Indexed8)
                        .save(&buffer, "PNG"));
    }
    EXPECT_TRUE(bandDecoded(indexed).IsNull());
    for (const auto& [name, data] :
         {std::pair{"interlaced.png", interlaced}, std::pair{"indexed.png", indexed}}) {
        SCOPED_TRACE(name);
        const QString path = store(name, data);
        const QImage qts(path);
        PictureFile file;
        QString problem;
        ASSERT_TRUE(file.Open(path, &problem, PictureFile::Keeping::Tiles));
        ASSERT_NE(file.Tiles(), nullptr);
        // Tiles hold RGB32 or ARGB32 pixels, so a palette picture does not come back in its
        // indexed format. The expected picture is converted likewise before the two are compared.
        EXPECT_EQ(file.ReadAll(),
                  qts.convertToFormat(qts.hasAlphaChannel() ? QImage::Format_ARGB32
                                                            : QImage::Format_RGB32));
    }

    const QByteArray whole = WritePng(translucent, false);
    ASSERT_FALSE(bandDecoded(whole).IsNull());
    // Runs over each shorter length, the empty one included, so the end of the data falls once
    // into each part of the file: signature, lengths, types, data and check sums.
    for (qsizetype size = 0; size < whole.size(); ++size) {
        EXPECT_TRUE(bandDecoded(whole.left(size)).IsNull()) << size;
    }
    QByteArray badSum = whole;
    // The compressed data begins at byte 41: 33 bytes up to the end of the header chunk and 8 for
    // the length and type of the next. Byte 60 is well inside it, and the check sum stays as it
    // was, so the two no longer agree.
    badSum[60] = static_cast<char>(badSum[60] ^ 0x01);  // inside the compressed data
    const QByteArray badStream = WritePng(translucent, false, true);
    for (const auto& [name, data] :
         {std::pair{"bad-sum.png", badSum}, std::pair{"bad-stream.png", badStream}}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(bandDecoded(data).IsNull());
        const QString path = store(name, data);
        PictureFile whole;
        PictureFile tiles;
        QString wholeProblem;
        QString tilesProblem;
        EXPECT_FALSE(whole.Open(path, &wholeProblem));
        EXPECT_FALSE(tiles.Open(path, &tilesProblem, PictureFile::Keeping::Tiles));
        // Opening for tiles must not change what the user is told: the reason is the same text as
        // when the file is decoded whole.
        EXPECT_EQ(tilesProblem, wholeProblem);
        EXPECT_TRUE(tilesProblem.startsWith(QStringLiteral("cannot be decoded: ")));
    }
}

// Works on copies of the rendered sheets, so a test can delete or shorten a file without touching
// the build's own output, which other tests read too.
class RenderedSetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        const QDir source(RenderedResources());
        for (const layout::SheetInfo& info : layout::kSheets) {
            const QString name = FileOf(info.id);
            ASSERT_TRUE(QFile::copy(source.filePath(name), dir_.filePath(name)))
                << "not rendered: " << name.toStdString();
        }
    }

    void Remove(SheetId id) { ASSERT_TRUE(QFile::remove(dir_.filePath(FileOf(id)))); }

    // Every picture the windows cut: each control in each state its window dresses it with.
    void CutEveryWindow(SkinImageSet& set, int* nullCuts)
    {
        for (const layout::SkinnedWindow& window : layout::kSkinnedWindows) {
            // Windows whose normal sheet is not marked as used are left out; their files may be
            // missing.
            if (!layout::Sheet(window.normal).used) continue;
            EXPECT_FALSE(set.Sheet(window.background).isNull()) << window.name;
            for (const layout::Control& control : window.controls) {
                for (SheetId sheet : {window.normal, window.hover, window.pressed}) {
                    layout::Rect rect = control.rect;
                    // This button has no hover and pressed pictures at its own place. They are
                    // taken from another rectangle, the same one the popup test uses for it.
                    if (window.name == "no mouse message" && sheet != window.normal) {
                        rect = layout::message_popup::kNoMouseYesHoverSource;
                    }
                    if (set.CutSkinImage(sheet, rect).isNull()) ++*nullCuts;
                }
            }
        }
        // The disabled Apply button of the sensor page uses a sheet that is none of the three in
        // the loop, so it is cut separately.
        if (set.CutSkinImage(SheetId::MSensorOff, layout::sensor_page::kApply.rect).isNull()) {
            ++*nullCuts;
        }
        // The background of the no-mouse page is asked for by element number. Its empty rectangle
        // is no mistake: a whole sheet is returned whatever the rectangle says.
        if (set.GetSkinImage(layout::no_mouse_page::kBackgroundElement, kSkinNormal, 0, 0, 0, 0)
                .isNull()) {
            ++*nullCuts;
        }
    }

    QTemporaryDir dir_;
    Recorder recorder_;
};

TEST_F(RenderedSetTest, EverySheetAndCutIsWhatTheDecoderGives)
{
    SkinImageSet set(dir_.path(), recorder_.Hooks());
    for (const layout::SheetInfo& info : layout::kSheets) {
        const QImage decoded(dir_.filePath(FileOf(info.id)));
        ASSERT_FALSE(decoded.isNull()) << info.file;
        // Whole sheets are compared with Qt's reading of the same file, format included, whichever
        // way the set itself has read them.
        EXPECT_EQ(set.Sheet(info.id), decoded) << info.file;
    }
    for (const layout::SkinnedWindow& window : layout::kSkinnedWindows) {
        const QImage decoded(dir_.filePath(FileOf(window.normal)));
        for (const layout::Control& control : window.controls) {
            const layout::Rect& r = control.rect;
            // Rectangles that reach outside the sheet are skipped: the set refuses them, whereas
            // QImage::copy would fill the part outside with blank pixels, so the two could not
            // agree.
            if (!r.LiesInside({decoded.width(), decoded.height()})) continue;
            EXPECT_EQ(set.CutSkinImage(window.normal, r),
                      decoded.copy(r.left, r.top, r.Width(), r.Height()))
                << window.name << " " << control.id;
        }
    }
    EXPECT_EQ(recorder_.messages, 0);
}

TEST_F(RenderedSetTest, UnusedFilesMayBeMissingWithoutEffect)
{
    for (const layout::SheetInfo& info : layout::kSheets) {
        // The flag in the sheet list is put to the test here: if a window did cut from a sheet
        // marked as unused, its file would be missing and the counts below would not stay at 0.
        if (!info.used) Remove(info.id);
    }
    SkinImageSet set(dir_.path(), recorder_.Hooks());
    int nullCuts = 0;
    CutEveryWindow(set, &nullCuts);
    EXPECT_EQ(nullCuts, 0);
    EXPECT_EQ(recorder_.messages, 0);
    EXPECT_EQ(recorder_.quits, 0);
}

TEST_F(RenderedSetTest, MissingMainSheetStopsTheProgramWithOneMessage)
{
    Remove(SheetId::MainNormal);
    SkinImageSet set(dir_.path(), recorder_.Hooks());
    int nullCuts = 0;
    CutEveryWindow(set, &nullCuts);
    // Each control of the main window loses its normal picture and nothing else, since the hover
    // and pressed pictures come from sheets that are still there. Hence one null cut for each
    // control, yet a single message for all of them.
    EXPECT_EQ(nullCuts, static_cast<int>(layout::main_window::kControls.size()));
    EXPECT_EQ(recorder_.messages, 1);
    EXPECT_GE(recorder_.quits, 1);
}

// A sheet cut short used to load as a black picture without a word; now the set reports it
// as soon as it is read, naming the file and why.
TEST_F(RenderedSetTest, SheetCutShortIsReportedByNameWhenTheSetIsRead)
{
    const QString path = dir_.filePath(FileOf(SheetId::ButtonsNormal));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const qint64 size = file.size();
    // Half the file still has its whole header, so the size it should have is known and the loss
    // can be told from the header alone.
    ASSERT_TRUE(file.resize(size / 2));
    file.close();

    SkinImageSet set(dir_.path(), recorder_.Hooks());
    // Nothing has been cut yet: loading the set is enough to bring the message, before a window
    // shows an empty background.
    set.LoadSkinImages();
    EXPECT_EQ(recorder_.messages, 1);
    EXPECT_GE(recorder_.quits, 1);
    EXPECT_TRUE(set.Sheet(SheetId::ButtonsNormal).isNull());
    // The details give the full path and both sizes; a file of 1000 bytes halved in this way would
    // read "cut short: 500 of 1000 bytes".
    EXPECT_EQ(set.FailureDetails(),
              path + QStringLiteral(": cut short: %1 of %2 bytes").arg(size / 2).arg(size));
}

// ---------------------------------------------------------------------------------------------
// High-density screens: the sheets drawn at twice the size.

QString HiDpiFileOf(SheetId id)
{
    return QString::fromStdString(layout::HiDpiFile(layout::Sheet(id).file));
}

// Brings pictures to the same format and to ratio 1, so that comparing, copying and scaling all
// count in real pixels. Alpha is dropped on the way.
QImage Rgb32(const QImage& image)
{
    QImage plain = image.convertToFormat(QImage::Format_RGB32);
    plain.setDevicePixelRatio(1);
    return plain;
}

// The mean difference a channel, 0-255, of two pictures of one size.
double MeanDifference(const QImage& a, const QImage& b)
{
    const QImage x = Rgb32(a);
    const QImage y = Rgb32(b);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            sum += std::abs(qRed(p[col]) - qRed(q[col])) +
                   std::abs(qGreen(p[col]) - qGreen(q[col])) +
                   std::abs(qBlue(p[col]) - qBlue(q[col]));
        }
    }
    return sum / (3.0 * x.width() * x.height());
}

class HiDpiSetTest : public RenderedSetTest {
protected:
    void SetUp() override
    {
        // The plain sheets are copied first and stay beside the double-size ones, since some tests
        // need both and others take one kind away.
        RenderedSetTest::SetUp();
        const QDir source(RenderedResources());
        for (const layout::SheetInfo& info : layout::kSheets) {
            const QString name = HiDpiFileOf(info.id);
            ASSERT_TRUE(QFile::copy(source.filePath(name), dir_.filePath(name)))
                << "not rendered: " << name.toStdString();
        }
    }
};

// Every cut a window takes on a 2x screen is the doubled rectangle of the 2x sheet, exactly,
// covers the points of the plain cut, and shrunk back is the plain cut but for the finer
// edges of text and curves.
TEST_F(HiDpiSetTest, EveryCutIsTheDoubledRectangleOfTheTwiceSizeSheet)
{
    // A second set at ratio 1 reads the plain files from the same folder and supplies the cuts
    // that the shrunk ones are compared with.
    SkinImageSet plain(dir_.path(), recorder_.Hooks());
    plain.SetDevicePixelRatio(1);
    SkinImageSet set(dir_.path(), recorder_.Hooks());
    set.SetDevicePixelRatio(2);
    int cuts = 0;
    double worst = 0;
    for (const layout::SkinnedWindow& window : layout::kSkinnedWindows) {
        for (SheetId sheet : {window.normal, window.hover, window.pressed}) {
            const QImage decoded = Rgb32(QImage(dir_.filePath(HiDpiFileOf(sheet))));
            ASSERT_FALSE(decoded.isNull()) << window.name;
            const QImage whole = set.Sheet(sheet);
            EXPECT_EQ(set.FileScale(sheet), 2) << window.name;
            EXPECT_EQ(whole.devicePixelRatio(), 2.0);
            EXPECT_EQ(Rgb32(whole), decoded) << window.name;
            for (const layout::Control& control : window.controls) {
                const layout::Rect& r = control.rect;
                // The layout counts in points, the units of the plain sheet, so the check uses the
                // sheet's size in points although its picture has twice as many pixels each way.
                if (!r.LiesInside(layout::SheetSize(sheet))) continue;
                SCOPED_TRACE(std::string(window.name) + " " + std::to_string(control.id));
                const QImage cut = set.CutSkinImage(sheet, r);
                ASSERT_FALSE(cut.isNull());
                EXPECT_EQ(cut.devicePixelRatio(), 2.0);
                // The cut has twice the pixels, but at ratio 2 it still covers the points of the
                // rectangle, so widgets need not know about the ratio.
                EXPECT_EQ(SkinImageSize(cut), QSize(r.Width(), r.Height()));
                // For the rectangle left 10, top 20, right 50, bottom 40 the expected piece starts
                // at pixel (20, 40) and is 80 by 40 pixels.
                EXPECT_EQ(Rgb32(cut),
                          decoded.copy(2 * r.left, 2 * r.top, 2 * r.Width(), 2 * r.Height()));
                const QImage shrunk = Rgb32(cut).scaled(
                    r.Width(), r.Height(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
                const double difference = MeanDifference(shrunk, plain.CutSkinImage(sheet, r));
                // The double-size sheet is drawn anew rather than enlarged, so edges may differ. A
                // mean of at most 10 out of 255 allows for that, but not for a picture from
                // another place.
                EXPECT_LE(difference, 10.0);
                worst = std::max(worst, difference);
                ++cuts;
            }
        }
    }
    // Guards the loops themselves: if most rectangles were skipped, the test would otherwise pass
    // without having compared much.
    EXPECT_GT(cuts, 100);
    EXPECT_EQ(recorder_.messages, 0);
    std::printf("%d cuts; the largest mean difference of a shrunk cut: %.2f\n", cuts, worst);
}

// The sensor page's background, painted from the tiles of its PNG, is its decoded picture
// drawn over what lies beneath (premultiplied, as it always was painted), pixel for pixel, on
// a plain screen and on a 2x one.
TEST_F(HiDpiSetTest, TheSensorSheetPaintsAsItsDecodedPicture)
{
    for (const int ratio : {1, 2}) {
        SCOPED_TRACE(ratio);
        SkinImageSet set(dir_.path(), recorder_.Hooks());
        set.SetDevicePixelRatio(ratio);
        // The sheet has to be available before PaintSheet is used, and the scale checked next
        // shows that the file for this ratio was picked.
        ASSERT_TRUE(set.Require(SheetId::MSensorNormal));
        EXPECT_EQ(set.FileScale(SheetId::MSensorNormal), ratio);
        QImage picture(dir_.filePath(ratio == 1 ? FileOf(SheetId::MSensorNormal)
                                                : HiDpiFileOf(SheetId::MSensorNormal)));
        ASSERT_TRUE(picture.hasAlphaChannel());
        picture = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        picture.setDevicePixelRatio(ratio);
        const QSize points = set.SheetSize(SheetId::MSensorNormal);
        // The canvas has a strong colour, not black or transparent, so that blending over it shows
        // in the result. It has points times ratio pixels and carries the ratio, so both ways of
        // painting work in points.
        auto ground = [&] {
            QImage canvas(points * ratio, QImage::Format_ARGB32_Premultiplied);
            canvas.setDevicePixelRatio(ratio);
            canvas.fill(qRgb(40, 120, 200));
            return canvas;
        };
        // First the whole sheet, then three separate pieces, the last of them the bottom right
        // corner of 7 by 9 points. That makes the painter cope with several rectangles and with
        // the edge of the picture.
        const QRegion regions[] = {QRegion(0, 0, points.width(), points.height()),
                                   QRegion(10, 10, 300, 200) + QRegion(500, 300, 33, 17) +
                                       QRegion(points.width() - 7, points.height() - 9, 7, 9)};
        for (const QRegion& region : regions) {
            QImage painted = ground();
            {
                // The painter lives in its own block, because it has to be finished before the
                // canvas is compared.
                QPainter p(&painted);
                set.PaintSheet(p, SheetId::MSensorNormal, region);
            }
            QImage drawn = ground();
            {
                QPainter p(&drawn);
                // The reference is clipped to the region, so outside it the ground colour remains.
                // PaintSheet is thereby held to painting nothing beyond the region either.
                p.setClipRegion(region);
                p.drawImage(QPoint(0, 0), picture);
            }
            EXPECT_EQ(painted, drawn);
        }
    }
    EXPECT_EQ(recorder_.messages, 0);
}

// Between 1 and 2 the 2x cut is brought to the screen's own pixels once, and still covers the
// plain cut's points; only the sheets a window asks for are opened.
TEST_F(HiDpiSetTest, FractionalRatiosShrinkTheTwiceSizeCutAndOpenOnlyWhatIsAsked)
{
    SkinImageSet set(dir_.path(), recorder_.Hooks());
    set.SetDevicePixelRatio(1.5);
    for (const layout::Control& control : layout::main_window::kControls) {
        const layout::Rect& r = control.rect;
        const QImage cut = set.CutSkinImage(SheetId::MainNormal, r);
        ASSERT_FALSE(cut.isNull());
        EXPECT_EQ(cut.devicePixelRatio(), 1.5);
        // The size in pixels is rounded: a control 33 wide gives 49.5 and so 50 pixels. Divided by
        // 1.5 that is 33.3, which the next check wants to see as 33 points again.
        EXPECT_EQ(cut.size(), QSize(qRound(r.Width() * 1.5), qRound(r.Height() * 1.5)));
        EXPECT_EQ(SkinImageSize(cut), QSize(r.Width(), r.Height()));
    }
    // The scale tells which file was opened: 2 for the double-size sheet, 1 for the plain one and
    // 0 for none yet. Though the screen's ratio is 1.5, the file's scale is 2, because the cuts
    // are shrunk from the larger picture.
    EXPECT_EQ(set.FileScale(SheetId::MainNormal), 2);
    EXPECT_EQ(set.FileScale(SheetId::MainOver), 0);  // not asked for: not opened
    EXPECT_EQ(set.FileScale(SheetId::ButtonsNormal), 0);

    // At 1 the plain sheets serve, with the 2x files beside them.
    SkinImageSet plain(dir_.path(), recorder_.Hooks());
    plain.SetDevicePixelRatio(1);
    const QImage cut = plain.CutSkinImage(SheetId::MainNormal, layout::main_window::kClose.rect);
    EXPECT_EQ(plain.FileScale(SheetId::MainNormal), 1);
    EXPECT_EQ(cut.devicePixelRatio(), 1.0);
    EXPECT_EQ(recorder_.messages, 0);
}

// A 2x sheet that is missing, or not twice the window's size, gives way to the plain sheet
// without a word; a missing plain sheet stops the program as on any screen.
TEST_F(HiDpiSetTest, MissingOrWrongTwiceSizeSheetFallsBackAndMissingPlainSheetIsTold)
{
    ASSERT_TRUE(QFile::remove(dir_.filePath(HiDpiFileOf(SheetId::MainNormal))));
    ASSERT_TRUE(QFile::remove(dir_.filePath(HiDpiFileOf(SheetId::MainOver))));
    // The plain sheet is stored under the double-size name, so the file is a good picture of the
    // wrong size. The removal above is needed because QFile::copy does not overwrite.
    ASSERT_TRUE(QFile::copy(dir_.filePath(FileOf(SheetId::MainOver)),
                            dir_.filePath(HiDpiFileOf(SheetId::MainOver))));
    {
        SkinImageSet set(dir_.path(), recorder_.Hooks());
        set.SetDevicePixelRatio(2);
        int nullCuts = 0;
        CutEveryWindow(set, &nullCuts);
        EXPECT_EQ(nullCuts, 0);
        EXPECT_EQ(recorder_.messages, 0);
        EXPECT_EQ(recorder_.quits, 0);
        const layout::Rect& r = layout::main_window::kClose.rect;
        for (SheetId sheet : {SheetId::MainNormal, SheetId::MainOver}) {
            EXPECT_EQ(set.FileScale(sheet), 1);
            const QImage cut = set.CutSkinImage(sheet, r);
            EXPECT_EQ(cut.devicePixelRatio(), 1.0);
            // After falling back, the cut must be the plain sheet's own pixels at ratio 1, not an
            // enlarged version of them.
            EXPECT_EQ(cut, Rgb32(QImage(dir_.filePath(FileOf(sheet))))
                               .copy(r.left, r.top, r.Width(), r.Height()));
        }
        // The choice is made sheet by sheet: this one still has a proper double-size file and uses
        // it, although two of its neighbours fell back.
        EXPECT_EQ(set.FileScale(SheetId::MainDown), 2);
        EXPECT_TRUE(set.FailureDetails().isEmpty());
    }

    Remove(SheetId::ButtonsNormal);  // its 2x sheet stays
    // A new set is needed, because the first one keeps the sheets it has read. The recorder is the
    // same, but its counts are still 0 at this point.
    SkinImageSet set(dir_.path(), recorder_.Hooks());
    set.SetDevicePixelRatio(2);
    // The double-size file alone does not do: without the plain sheet there is no picture, and the
    // failure is reported under the plain file's name.
    EXPECT_TRUE(set.Sheet(SheetId::ButtonsNormal).isNull());
    EXPECT_EQ(recorder_.messages, 1);
    EXPECT_GE(recorder_.quits, 1);
    EXPECT_EQ(set.FailureDetails(),
              dir_.filePath(FileOf(SheetId::ButtonsNormal)) + QStringLiteral(": missing"));
}

// The real message box and quit request, as the program gets them.
TEST(SkinFailureDefaultsTest, MessageBoxThenTheEventLoopEnds)
{
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    // No hooks are passed, so the set uses its own message box and its own way to end the program.
    SkinImageSet set(empty.path());

    QString text;
    QString details;
    QString title;
    QMessageBox::StandardButtons buttons;
    int boxes = 0;
    // The box blocks the call that brings it up until it is answered, so it has to be read and
    // closed from a timer that ticks inside the box's event loop.
    QTimer closer;
    closer.setInterval(10);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) return;
        ++boxes;
        // Everything is copied out before OK is clicked, because the box may be gone once the
        // blocked call returns.
        text = box->text();
        details = box->informativeText();
        title = box->windowTitle();
        buttons = box->standardButtons();
        box->button(QMessageBox::Ok)->click();
    });
    closer.start();
    // This call returns only after the timer has clicked OK, so all the values checked below are
    // set by then.
    EXPECT_TRUE(set.GetSkinImage(1, kSkinNormal, 0, 0, 10, 10).isNull());
    closer.stop();
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(text, QStringLiteral("UI load failed!"));
    EXPECT_EQ(title, QStringLiteral("VX7 Configuration Software"));
    EXPECT_EQ(buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    // Every sheet a window needs is named, with why.
    EXPECT_TRUE(details.startsWith(empty.path() + QStringLiteral("/Main_BK.bmp: missing\n")))
        << details.toStdString();
    EXPECT_FALSE(details.contains(QStringLiteral("Key_Over.bmp")));  // no window needs it
    EXPECT_EQ(details, set.FailureDetails());

    // The quit request was queued: the next event loop ends at once, and with a failure.
    QTimer::singleShot(5000, [] { QCoreApplication::exit(7); });
    EXPECT_EQ(QCoreApplication::exec(), 1);
}

TEST(SkinImageSetDefaultsTest, ResourceFolderIsBesideTheExecutable)
{
    // The link is resolved to the real file, so the expected folder lies beside the program
    // itself, whatever path it was started by.
    const QFileInfo exe(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath());
    EXPECT_EQ(SkinImageSet::DefaultResourceFolder(),
              exe.absolutePath() + QStringLiteral("/Resources"));
    EXPECT_EQ(SkinImageSet().ResourceFolder(), SkinImageSet::DefaultResourceFolder());
}

}  // namespace
}  // namespace vx7
