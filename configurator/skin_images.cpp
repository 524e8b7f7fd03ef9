/*
 * Reads every skin sheet from disk into one array on first use, then hands out whole sheets or
 * copied rectangles of them. GetSkinImage finds the sheet for an element and state in the element
 * table; elements of the cut kind go on through Sheet and CutSkinImage. A file that fails to load
 * stays silent as a null sheet until something is cut from it. Only then does ReportMissingSheet
 * run the two hooks.
 */
#include "skin_images.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMessageBox>

#include "vx7/base/program_folders.h"
#include "vx7/layout/skin_elements.h"

namespace vx7 {

namespace {

using layout::ElementRow;
using layout::FindElement;
using layout::SheetId;

constexpr const char* kProgramName = "VX7 Configuration Software";

}  // namespace

void ShowUiLoadFailed()
{
    QMessageBox box(QMessageBox::Critical, QString::fromLatin1(kProgramName),
                    QStringLiteral("UI load failed!"), QMessageBox::Ok);
    box.exec();
}

void PostQuitRequest()
{
    QCoreApplication* app = QCoreApplication::instance();
    // With no application object there is no event loop to end, so the request is dropped.
    if (app == nullptr) return;
    // Like a posted quit message: the loop ends when it next runs, with code 0.
    QMetaObject::invokeMethod(
        app, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

QImage LoadImageFile(const QString& path)
{
    // Only regular files: opening a pipe or device node here would hang the start-up.
    const QFileInfo info(path);
    if (!info.isFile()) return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QImageReader reader(&file);
    reader.setDecideFormatFromContent(true);
    return reader.read();
}

QString SkinImageSet::DefaultResourceFolder()
{
    return QString::fromStdString(vx7::ResourceFolder(vx7::GetProgramFolder()));
}

SkinImageSet::SkinImageSet(QString resourceFolder, SkinFailureHooks hooks)
    : resourceFolder_(std::move(resourceFolder))
{
    SetFailureHooks(std::move(hooks));
}

void SkinImageSet::SetFailureHooks(SkinFailureHooks hooks)
{
    // Each hook is filled in on its own, so a caller may replace just one. Both can be called
    // afterwards, and ReportMissingSheet relies on that.
    hooks_ = std::move(hooks);
    if (!hooks_.showMessage) hooks_.showMessage = ShowUiLoadFailed;
    if (!hooks_.requestQuit) hooks_.requestQuit = PostQuitRequest;
}

void SkinImageSet::LoadSkinImages()
{
    // Set whatever the files give: EnsureLoaded never tries a failed sheet again. A direct call of
    // this method does read the set anew.
    loaded_ = true;
    for (const layout::SheetInfo& info : layout::kSheets) {
        const QString name =
            QString::fromUtf8(info.file.data(), static_cast<qsizetype>(info.file.size()));
        sheets_[layout::SheetIndex(info.id)] =
            LoadImageFile(resourceFolder_ + QLatin1Char('/') + name);
    }
}

const QImage& SkinImageSet::Sheet(layout::SheetId id)
{
    EnsureLoaded();
    return sheets_[layout::SheetIndex(id)];
}

void SkinImageSet::ReportMissingSheet()
{
    // Flag first: the message box runs an event loop in which other windows may cut too.
    if (!failureShown_) {
        failureShown_ = true;
        hooks_.showMessage();
    }
    // Outside the flag: each failing cut asks for the quit, also one made while the message box is
    // still open.
    hooks_.requestQuit();
}

QImage SkinImageSet::CutSkinImage(const QImage& sheet, int left, int top, int right, int bottom)
{
    if (sheet.isNull()) {
        ReportMissingSheet();
        return {};
    }
    // Right and bottom are exclusive: on a sheet 100 wide, 90 to 100 gives ten columns and 101 is
    // refused. Without the check, copy() would pad the part outside the sheet with empty pixels.
    if (left < 0 || top < 0 || right <= left || bottom <= top || right > sheet.width() ||
        bottom > sheet.height()) {
        return {};
    }
    return sheet.copy(left, top, right - left, bottom - top);
}

QImage SkinImageSet::CutSkinImage(layout::SheetId sheet, const layout::Rect& rect)
{
    return CutSkinImage(Sheet(sheet), rect.left, rect.top, rect.right, rect.bottom);
}

QImage SkinImageSet::GetSkinImage(int element, int state, int left, int top, int right, int bottom)
{
    EnsureLoaded();
    const ElementRow* row = FindElement(element);
    if (row == nullptr) return {};
    switch (row->kind) {
        case ElementRow::Copy:
            // Copy and Whole ignore state and rectangle, and need a sheet in the row's first slot.
            // They bypass CutSkinImage, so a sheet that failed to load comes back null with no
            // message.
            return Sheet(*row->states[0]).copy();
        case ElementRow::Whole:
            return Sheet(*row->states[0]);
        case ElementRow::Cut:
            break;
    }
    if (state < kSkinNormal || state > kSkinDisabled) return {};
    const std::optional<SheetId> sheet = row->states[static_cast<std::size_t>(state)];
    // An element with no sheet for this state is no failure: null, without the message or the
    // quit.
    if (!sheet) return {};
    return CutSkinImage(Sheet(*sheet), left, top, right, bottom);
}

}  // namespace vx7
