// Checks the pictures the build renders against the layout table the windows cut them by.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QString>
#include <cmath>

#include "vx7/layout/hidpi_sheets.h"
#include "vx7/layout/windows.h"
#include "vx7/updater_window/updater_pictures.h"

namespace vx7::layout {
namespace {

// The file name is a string_view, which need not end in a zero, so its length is passed along.
QString SheetPath(SheetId id)
{
    const std::string_view file = Sheet(id).file;
    return QStringLiteral(VX7_BUILD_DIR "/opt/vx7/Resources/") +
           QString::fromUtf8(file.data(), static_cast<qsizetype>(file.size()));
}

// Read as the program reads them: the format from the content.
QImage Read(const QString& path)
{
    // A file that is absent or unreadable gives a null image, which the tests check for.
    // Converting to one format lets pictures from bitmaps and PNGs be compared pixel by pixel.
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    return reader.read().convertToFormat(QImage::Format_ARGB32);
}

// Returns the first bytes of a file, or fewer if it is short or cannot be opened, so a comparison
// then fails with a plain message.
QByteArray Magic(const QString& path, qint64 length)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(length) : QByteArray();
}

// Takes a control's rectangle out of a sheet. QImage::copy fills what lies outside the sheet with
// zero pixels instead of failing.
QImage Cut(const QImage& sheet, const Rect& rect)
{
    return sheet.copy(rect.left, rect.top, rect.Width(), rect.Height());
}

// Loads each sheet once for the whole suite and shares them between the tests, which only read
// them through Of. The array is indexed by SheetIndex, so it needs one place for each sheet id.
class RenderedSheets : public ::testing::Test {
protected:
    // Nothing is asserted here: a sheet that fails to load stays a null image, and the first test
    // reports it by name.
    static void SetUpTestSuite()
    {
        for (const SheetInfo& info : kSheets) {
            sheets_[SheetIndex(info.id)] = Read(SheetPath(info.id));
        }
    }
    static const QImage& Of(SheetId id) { return sheets_[SheetIndex(id)]; }

    static inline std::array<QImage, kSheetCount> sheets_;
};

TEST_F(RenderedSheets, EverySheetExistsAtItsWindowsSizeInTheFormatItsNameSays)
{
    for (const SheetInfo& info : kSheets) {
        SCOPED_TRACE(std::string(info.file));
        const QImage image = Read(SheetPath(info.id));
        // ASSERT leaves the test at the first unreadable sheet, since size and format mean nothing
        // without a picture.
        ASSERT_FALSE(image.isNull());
        const Size size = SheetSize(info.id);
        EXPECT_EQ(image.size(), QSize(size.width, size.height));
        // Read goes by content and would accept a PNG named as a bitmap, so the first bytes of the
        // file are compared with its extension separately.
        if (info.file.ends_with(".png")) {
            EXPECT_EQ(Magic(SheetPath(info.id), 8), QByteArray("\x89PNG\r\n\x1a\n", 8));
        } else {
            EXPECT_EQ(Magic(SheetPath(info.id), 2), QByteArray("BM"));
        }
    }
}

// Cuts each control out of its window's normal, hover and pressed sheets and expects the pictures
// to differ where the look has states. A sheet rendered without a state, or with it in the wrong
// place, leaves two cuts equal.
TEST_F(RenderedSheets, ControlStatesDifferInsideTheirRectangles)
{
    for (const SkinnedWindow& window : kSkinnedWindows) {
        for (const Control& control : window.controls) {
            SCOPED_TRACE(std::string(window.name) + " / " + std::string(control.name));
            SheetId normalSheet = window.normal;
            Rect source = control.rect;
            // The sensor page's Apply takes its normal picture from the disabled sheet; the
            // no-mouse message's button takes hover and pressed from another place.
            if (window.normal == SheetId::MSensorNormal && control.id == sensor_page::kApply.id) {
                normalSheet = SheetId::MSensorOff;
            }
            // Only the hover and pressed cuts move; the normal picture is still taken at the
            // control's own rectangle.
            if (window.normal == SheetId::NodevNormal) {
                source = message_popup::kNoMouseYesHoverSource;
            }
            const QImage normal = Cut(Of(normalSheet), control.rect);
            const QImage hover = Cut(Of(window.hover), source);
            const QImage pressed = Cut(Of(window.pressed), source);
            switch (control.look) {
                case Look::Button:
                case Look::Tab:
                case Look::Combo:
                    EXPECT_NE(normal, pressed);
                    // A window may name one sheet for both hover and pressed. The two cuts are
                    // then the same picture and must not be expected to differ; normal against
                    // pressed covers them.
                    if (window.hover != window.pressed) {
                        EXPECT_NE(normal, hover);
                        EXPECT_NE(hover, pressed);
                    }
                    break;
                case Look::CheckBox:
                case Look::Toggle:
                case Look::Indicator:
                    EXPECT_NE(normal, pressed);  // off and on
                    break;
                // These looks have no state to compare. They are listed rather than left to a
                // default, so a compiler that warns about unhandled enumerators points here when a
                // look is added.
                case Look::Static:
                case Look::Edit:
                case Look::Progress:
                    break;
            }
        }
    }
}

// Compares the disabled sheets of the main window and the support page with their normal ones. An
// equal cut would mean that a disabled control looks enabled.
TEST_F(RenderedSheets, DisabledSheetsShowTheControlsDisabled)
{
    for (const Control& tab : main_window::kControls) {
        EXPECT_NE(Cut(Of(SheetId::MainOff), tab.rect), Cut(Of(SheetId::MainNormal), tab.rect))
            << tab.name;
    }
    for (const Control& button : support_page::kControls) {
        // On this page only the buttons are expected to have a disabled picture.
        if (button.look != Look::Button) continue;
        EXPECT_NE(Cut(Of(SheetId::UpdateOff), button.rect),
                  Cut(Of(SheetId::UpdateNormal), button.rect))
            << button.name;
    }
}

// The step colours show through the frames of the sensor page's normal sheet, and only there.
TEST_F(RenderedSheets, SensorFramesAreTheOnlySeeThroughPixels)
{
    const QImage& sheet = Of(SheetId::MSensorNormal);
    ASSERT_TRUE(sheet.hasAlphaChannel());
    // Indexed by the tile number below, so it must have at least as many places as kTiles has
    // entries.
    std::array<int, 4> clearPerTile{};
    int stray = 0;
    for (int y = 0; y < sheet.height(); ++y) {
        for (int x = 0; x < sheet.width(); ++x) {
            // Only pixels that are not fully opaque matter, and they must lie in some tile's
            // frame.
            if (qAlpha(sheet.pixel(x, y)) == 255) continue;
            bool inFrame = false;
            for (std::size_t t = 0; t < sensor_page::kTiles.size(); ++t) {
                // A frame is a set of bars. The search does not stop at the first hit, so a clear
                // pixel where two bars overlap counts twice.
                for (const Control& bar : sensor_page::kTiles[t].frame) {
                    if (bar.rect.Contains(x, y)) {
                        inFrame = true;
                        // Half-clear pixels are allowed inside a frame but not counted: the count
                        // is for places where the step colour shows fully.
                        if (qAlpha(sheet.pixel(x, y)) == 0) ++clearPerTile[t];
                    }
                }
            }
            if (!inFrame) ++stray;
        }
    }
    EXPECT_EQ(stray, 0);
    // No stray pixels would also hold for a sheet that is opaque throughout, so each tile must
    // have more than 500 clear counts as well.
    for (int clear : clearPerTile) EXPECT_GT(clear, 500);
}

// The large sheet lies in the same folder, under the name HiDpiFile makes from the plain one.
QString HiDpiSheetPath(SheetId id)
{
    return QStringLiteral(VX7_BUILD_DIR "/opt/vx7/Resources/") +
           QString::fromStdString(HiDpiFile(Sheet(id).file));
}

// Every sheet is drawn a second time at twice the size, in the same format, a plain 24-bit
// bitmap where the plain sheet is one; shrunk back it is the plain sheet but for the finer
// edges of text and curves, and the sensor sheet's see-through pixels lie in the doubled frames.
TEST_F(RenderedSheets, EverySheetIsAlsoDrawnAtTwiceTheSize)
{
    for (const SheetInfo& info : kSheets) {
        SCOPED_TRACE(std::string(info.file));
        const QString path = HiDpiSheetPath(info.id);
        const QImage twice = Read(path);
        ASSERT_FALSE(twice.isNull());
        const Size size = SheetSize(info.id);
        EXPECT_EQ(twice.size(), QSize(size.width * kHiDpiScale, size.height * kHiDpiScale));
        if (info.file.ends_with(".png")) {
            EXPECT_EQ(Magic(path, 8), QByteArray("\x89PNG\r\n\x1a\n", 8));
        } else {
            // Thirty bytes reach just past the bits-per-pixel field, which a bitmap keeps in bytes
            // 28 and 29 with the low byte first. The length is asserted before byte 28 is read.
            const QByteArray head = Magic(path, 30);
            ASSERT_EQ(head.size(), 30);
            EXPECT_EQ(head.left(2), QByteArray("BM"));
            EXPECT_EQ(static_cast<int>(head[28]), 24);  // bits a pixel
        }
        // Smooth scaling blends neighbouring pixels, so the result is close to the plain sheet but
        // not equal to it; hence an average difference below instead of a comparison.
        const QImage shrunk =
            twice.scaled(size.width, size.height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const QImage& plain = Of(info.id);
        double sum = 0;
        for (int y = 0; y < plain.height(); ++y) {
            for (int x = 0; x < plain.width(); ++x) {
                const QRgb a = plain.pixel(x, y);
                const QRgb b = shrunk.pixel(x, y);
                sum += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                       std::abs(qBlue(a) - qBlue(b)) + std::abs(qAlpha(a) - qAlpha(b));
            }
        }
        // The mean difference for one colour channel, out of 255. A sheet of 100 by 50 has 20000
        // channel values, so a sum of up to 80000 passes. Text edges may differ much in a few
        // places, while a shifted or wrong picture raises the whole average.
        EXPECT_LE(sum / (4.0 * plain.width() * plain.height()), 4.0);
    }

    const QImage sensor = Read(HiDpiSheetPath(SheetId::MSensorNormal));
    ASSERT_TRUE(sensor.hasAlphaChannel());
    int stray = 0;
    int clear = 0;
    for (int y = 0; y < sensor.height(); ++y) {
        for (int x = 0; x < sensor.width(); ++x) {
            const int alpha = qAlpha(sensor.pixel(x, y));
            if (alpha == 255) continue;
            if (alpha == 0) ++clear;
            bool inFrame = false;
            for (const auto& tile : sensor_page::kTiles) {
                for (const Control& bar : tile.frame) {
                    // The frames are given in plain coordinates. Dividing maps each block of large
                    // pixels to its plain one: at twice the size, columns 20 and 21 are both
                    // tested as column 10.
                    if (bar.rect.Contains(x / kHiDpiScale, y / kHiDpiScale)) inFrame = true;
                }
            }
            if (!inFrame) ++stray;
        }
    }
    EXPECT_EQ(stray, 0);
    // The plain sheet's 500 a tile, for four tiles and four times the pixels at double size, makes
    // 8000. Here one count covers the whole sheet instead of each tile.
    EXPECT_GT(clear, 4 * 4 * 500);
}

// Checks that each updater picture loads at the window's size, and then that the controls of each
// screen change between its three pictures.
TEST(UpdaterPictures, CompiledInAtTheWindowsSizeWithDistinctStates)
{
    for (int id : updater_window::kPictureIds) {
        const QImage image(artwork::UpdaterPicturePath(id));
        // Stops at the first picture that does not load and prints its id.
        ASSERT_FALSE(image.isNull()) << id;
        EXPECT_EQ(image.size(), QSize(updater_window::kSize.width, updater_window::kSize.height));
    }
    for (const updater_window::Screen& screen : updater_window::kScreens) {
        const QImage normal(artwork::UpdaterPicturePath(screen.normalPicture));
        const QImage hover(artwork::UpdaterPicturePath(screen.hoverPicture));
        const QImage pressed(artwork::UpdaterPicturePath(screen.pressedPicture));
        for (const Control& control : screen.controls) {
            SCOPED_TRACE(std::string(screen.name) + " / " + std::string(control.name));
            // Each button needs three different pictures, so all three pairs are compared; two
            // unequal pairs would not prove the third.
            if (control.look == Look::Button) {
                EXPECT_NE(Cut(normal, control.rect), Cut(hover, control.rect));
                EXPECT_NE(Cut(normal, control.rect), Cut(pressed, control.rect));
                EXPECT_NE(Cut(hover, control.rect), Cut(pressed, control.rect));
            }
            // Only normal and pressed are compared, because the bar has no hover state to show.
            if (control.look == Look::Progress) {  // empty track and fill
                EXPECT_NE(Cut(normal, control.rect), Cut(pressed, control.rect));
            }
        }
    }
}

TEST(ContactSheet, RenderedWithTheBuild)
{
    // It holds every picture at full size: more than Qt decodes by default.
    QImageReader::setAllocationLimit(512);
    const QImage sheet(QStringLiteral(VX7_BUILD_DIR "/artwork/contact-sheet.png"));
    ASSERT_FALSE(sheet.isNull());
    // Large enough to hold every sheet at full size.
    EXPECT_GE(sheet.width(), main_window::kSize.width * 3);
    // Both bounds are lower limits, so the sheet may grow as pictures are added without a change
    // here.
    EXPECT_GE(sheet.height(), main_window::kSize.height * 8);
}

// The build knows its pictures only through the tool: what --list names must be exactly what
// the build wrote, each a picture that reads.
TEST(ArtworkTool, ListNamesEveryPictureTheBuildWrote)
{
    const QString resources = QStringLiteral(VX7_BUILD_DIR "/opt/vx7/Resources");
    const QString updater = QStringLiteral(VX7_BUILD_DIR "/artwork/updater");
    const QString contactSheet = QStringLiteral(VX7_BUILD_DIR "/artwork/contact-sheet.png");
    QProcess tool;
    // The tool gets the build's own folders, so the paths it prints can be compared with the files
    // found there.
    tool.start(QStringLiteral(VX7_ARTWORK_TOOL),
               {QStringLiteral("--list"), QStringLiteral("--resources"), resources,
                QStringLiteral("--updater"), updater, QStringLiteral("--contact-sheet"),
                contactSheet, QStringLiteral("--icons"), QStringLiteral(VX7_ICON_THEME_DIR)});
    // Also false if the tool could not be started, so a wrong path to it fails here and not at the
    // exit code.
    ASSERT_TRUE(tool.waitForFinished(30000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    // One path a line. Skipping empty parts drops the piece after the last newline, which would
    // otherwise make the count one too high.
    const QStringList listed = QString::fromUtf8(tool.readAllStandardOutput())
                                   .split(QLatin1Char('\n'), Qt::SkipEmptyParts);

    // Comes to 18 paths, which the total below adds to the sheets, the updater pictures and the
    // one contact sheet.
    const qsizetype icons = 2 * (1 + 8);
    // Each sheet at its window's size and at twice that.
    EXPECT_EQ(listed.size(), qsizetype{kSheetCount} * 2 +
                                 qsizetype{updater_window::kPictureIds.size()} + icons + 1);
    // The limit is in megabytes and holds for the whole process. It is set again because this test
    // may run alone or before the other one, and the list includes the contact sheet.
    QImageReader::setAllocationLimit(512);
    // EXPECT rather than ASSERT, so one run names all the listed pictures that do not read.
    for (const QString& path : listed) {
        QImageReader reader(path);
        reader.setDecideFormatFromContent(true);
        EXPECT_FALSE(reader.read().isNull()) << path.toStdString();
    }
    // Nothing the build wrote is missing from the list.
    for (const QString& folder : {resources, updater}) {
        // The opposite direction: files on disk that the list leaves out. Only bitmaps and PNGs
        // lying directly in the two folders are looked at; the icons and the contact sheet are
        // covered by the count and the reading above.
        const QDir dir(folder);
        for (const QString& name :
             dir.entryList({QStringLiteral("*.bmp"), QStringLiteral("*.png")}, QDir::Files)) {
            // Paths are compared as text, so the tool has to print them as filePath builds them:
            // the folder as it was passed, a slash and the file name.
            EXPECT_TRUE(listed.contains(dir.filePath(name))) << name.toStdString();
        }
    }
}

}  // namespace
}  // namespace vx7::layout
