#pragma once
// The configuration program's skin picture set: its sheets in the resource folder, and the
// cuts every window takes from them. A control's picture for a state is the rectangle
// of that state's sheet at the control's own position (the rectangles are in vx7_layout).
//
// Used on the user-interface thread only.

#include <QImage>
#include <QObject>
#include <QPainter>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "vx7/layout/geometry.h"
#include "vx7/layout/hidpi_sheets.h"
#include "vx7/layout/sheets.h"
#include "vx7/skin/image_file.h"
#include "vx7/skin/tiled_picture.h"

namespace vx7 {

// Skin states of GetSkinImage.
inline constexpr int kSkinNormal = 0;
inline constexpr int kSkinHover = 1;
inline constexpr int kSkinPressed = 2;
inline constexpr int kSkinDisabled = 3;

// What happens when a sheet the windows need failed to load: the user is told once and the
// program ends. Tests replace both.
struct SkinFailureHooks {
    std::function<void()> showMessage;  // default: ShowUiLoadFailed with the set's details
    std::function<void()> requestQuit;  // default: PostQuitRequest
};

// The real ones: "UI load failed!" and `details` (which files, why) on stderr and in a message
// box with an OK button and the program's name as title; a quit request (exit code 1) queued to
// the event loop.
void ShowUiLoadFailed(const QString& details);
void PostQuitRequest();

// Reads an image file; the format comes from the content, not the name. A missing, empty,
// undecodable or cut-short file gives a null image, and `problem` (when given) says why.
[[nodiscard]] QImage LoadImageFile(const QString& path, QString* problem = nullptr);

// The sheets are opened when a window first needs them and never decoded whole for a cut: a
// cut reads its rectangle from the file, so what stays in memory is the cuts the controls hold.
// A sheet that is not a plain bitmap (the sensor page's PNG) is kept as its distinct tiles,
// decoded into them a band of rows at a time.
//
// On a screen of more than one device pixel a point the cuts come from the sheets drawn at
// twice the size ("Main_BK@2x.bmp"): a cut is the doubled rectangle, brought to the screen's
// ratio when that lies between 1 and 2, and carries its device pixel ratio, so it covers the
// same points as the plain cut and paints one picture pixel a screen pixel. Only the file the
// screen needs is opened; a 2x sheet that is missing or not twice the window's size gives way
// to the plain one, which alone decides whether a sheet failed.
class SkinImageSet {
public:
    // The executable's own folder (symbolic links resolved) + "/Resources".
    [[nodiscard]] static QString DefaultResourceFolder();

    explicit SkinImageSet(QString resourceFolder = DefaultResourceFolder(),
                          SkinFailureHooks hooks = {});
    ~SkinImageSet();
    SkinImageSet(const SkinImageSet&) = delete;
    SkinImageSet& operator=(const SkinImageSet&) = delete;

    [[nodiscard]] const QString& ResourceFolder() const { return resourceFolder_; }
    // Takes effect for the sheets not opened yet.
    void SetResourceFolder(QString folder) { resourceFolder_ = std::move(folder); }
    void SetFailureHooks(SkinFailureHooks hooks);

    // The device pixel ratio the cuts are made for: unless set, the primary screen's, read at
    // the first cut (1 without a screen). Takes effect for the sheets not opened yet.
    void SetDevicePixelRatio(qreal ratio) { ratio_ = ratio; }
    [[nodiscard]] qreal DevicePixelRatio();
    // How many pixels a point the file a sheet is cut from has: layout::kHiDpiScale when its 2x
    // file is used, 1 for the plain file; 0 before the sheet is opened or when it failed.
    [[nodiscard]] int FileScale(layout::SheetId id) const
    {
        const std::size_t i = layout::SheetIndex(id);
        return files_[i].IsOpen() ? scales_[i] : 0;
    }

    // True once every sheet has been opened and checked.
    [[nodiscard]] bool IsLoaded() const;
    // Opens and checks every sheet (a file that changes afterwards changes nothing). A file
    // that fails leaves its sheet null; if a window needs it the failure is reported at once.
    void LoadSkinImages();
    void EnsureLoaded()
    {
        if (!IsLoaded()) LoadSkinImages();
    }

    // A whole sheet, decoded for the caller (null if it failed, which is reported when a
    // window needs the sheet: the pages take whole sheets as backgrounds, which would
    // otherwise stay black without a word).
    [[nodiscard]] QImage Sheet(layout::SheetId id);
    // Opens the sheet a window will paint from; one that fails is reported as Sheet() does.
    // A sheet that is not a plain bitmap was decoded into its distinct tiles when opened, and
    // is painted and cut from them: painting never decodes.
    bool Require(layout::SheetId id);
    // The sheet's size in points (empty when it failed).
    [[nodiscard]] QSize SheetSize(layout::SheetId id);
    // Paints the sheet's `region` in the same place (in points), reading the rows a band at a
    // time into memory used again, so a page's background needs no picture of its own size;
    // each row is read once however many parts of the region it crosses. A sheet that fails
    // paints nothing (Require() is where it is reported: not in a paint).
    void PaintSheet(QPainter& painter, layout::SheetId id, const QRegion& region);
    // Why a sheet failed to load ("missing", "cut short: ..."); empty when it loaded or has
    // not been opened yet.
    [[nodiscard]] const QString& Problem(layout::SheetId id) const
    {
        return problems_[layout::SheetIndex(id)];
    }
    // One line per failed sheet that a window needs, or that is there and cannot be decoded:
    // "<folder>/Buttons_Normal.bmp: cut short: 1200 of 1764054 bytes".
    [[nodiscard]] QString FailureDetails() const;

    // The area (left, top)-(right, bottom) of a sheet as a new picture. A null sheet shows the
    // failure message (once) and requests the quit; a rectangle that does not lie inside the
    // sheet gives a null picture.
    [[nodiscard]] QImage CutSkinImage(const QImage& sheet, int left, int top, int right,
                                      int bottom);
    [[nodiscard]] QImage CutSkinImage(layout::SheetId sheet, const layout::Rect& rect);

    // A picture by skin element number and state, as the element table says: a cut of the
    // state's sheet at the rectangle, a whole sheet, or null.
    [[nodiscard]] QImage GetSkinImage(int element, int state, int left, int top, int right,
                                      int bottom);
    [[nodiscard]] QImage GetSkinImage(int element, int state, const layout::Rect& rect)
    {
        return GetSkinImage(element, state, rect.left, rect.top, rect.right, rect.bottom);
    }

    // The sheet an element shows whole (its "whole" or "copy" row), if it is one.
    [[nodiscard]] static std::optional<layout::SheetId> WholeSheetOf(int element);

private:
    // The sheet's open file, or null (its problem recorded) when it gives no picture.
    const PictureFile* File(layout::SheetId id);
    // Opens the sheet's 2x file if it is there and twice the window's size.
    bool OpenHiDpi(layout::SheetId id);
    // A picture read from a sheet's file, made ready for the screen: `points` is its size in
    // points.
    QImage ForScreen(QImage image, int fileScale, QSize points);
    void ReportMissingSheet();

    QString resourceFolder_;
    SkinFailureHooks hooks_;
    bool failureShown_ = false;
    std::array<PictureFile, layout::kSheetCount> files_;
    std::array<bool, layout::kSheetCount> opened_{};
    std::array<int, layout::kSheetCount> scales_{};
    qreal ratio_ = 0;  // not chosen yet
    std::array<QString, layout::kSheetCount> problems_;
};

}  // namespace vx7
