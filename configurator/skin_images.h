#pragma once
// The configuration program's skin picture set: its sheets read once from the resource folder,
// and the cuts every window takes from them. A control's picture for a state is the rectangle
// of that state's sheet at the control's own position (the rectangles are in vx7_layout).
//
// Used on the user-interface thread only.

#include <QImage>
#include <QString>
#include <array>
#include <functional>

#include "vx7/layout/geometry.h"
#include "vx7/layout/sheets.h"

namespace vx7 {

// Skin states of GetSkinImage.
inline constexpr int kSkinNormal = 0;
inline constexpr int kSkinHover = 1;
inline constexpr int kSkinPressed = 2;
inline constexpr int kSkinDisabled = 3;

// What happens when a window cuts from a sheet that failed to load: the user is told once and
// the program ends. Tests replace both.
struct SkinFailureHooks {
    std::function<void()> showMessage;  // default: ShowUiLoadFailed
    std::function<void()> requestQuit;  // default: PostQuitRequest
};

// The real ones: a message box "UI load failed!" with an OK button and the program's name as
// title, and a quit request (exit code 0) queued to the event loop.
void ShowUiLoadFailed();
void PostQuitRequest();

// Reads an image file; the format comes from the content, not the name. A missing, empty or
// undecodable file gives a null image.
[[nodiscard]] QImage LoadImageFile(const QString& path);

class SkinImageSet {
public:
    // The executable's own folder (symbolic links resolved) + "/Resources".
    [[nodiscard]] static QString DefaultResourceFolder();

    explicit SkinImageSet(QString resourceFolder = DefaultResourceFolder(),
                          SkinFailureHooks hooks = {});

    [[nodiscard]] const QString& ResourceFolder() const { return resourceFolder_; }
    // Takes effect at the next load; the set is read only once.
    void SetResourceFolder(QString folder) { resourceFolder_ = std::move(folder); }
    void SetFailureHooks(SkinFailureHooks hooks);

    [[nodiscard]] bool IsLoaded() const { return loaded_; }
    // Reads every sheet. A file that fails leaves its sheet null; nothing is reported here.
    void LoadSkinImages();
    void EnsureLoaded()
    {
        if (!loaded_) LoadSkinImages();
    }

    // A loaded sheet (null if it failed); loads the set first if needed.
    [[nodiscard]] const QImage& Sheet(layout::SheetId id);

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

private:
    void ReportMissingSheet();

    QString resourceFolder_;
    SkinFailureHooks hooks_;
    bool loaded_ = false;
    bool failureShown_ = false;
    std::array<QImage, layout::kSheetCount> sheets_;
};

}  // namespace vx7
