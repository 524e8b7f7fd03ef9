#include "skin_images.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMessageBox>
#include <optional>

#include "vx7/base/program_folders.h"

namespace vx7 {

namespace {

using layout::SheetId;

constexpr const char* kProgramName = "VX7 Configuration Software";

// One row of the element table.
struct ElementRow {
    int first;
    int last;
    enum Kind { Copy, Whole, Cut } kind;
    // Whole and Copy use states[0] for every state; Cut picks by state (none: no picture).
    std::array<std::optional<SheetId>, 4> states;
};

constexpr std::optional<SheetId> kNone = std::nullopt;

constexpr ElementRow Whole(int element, SheetId sheet)
{
    return {element, element, ElementRow::Whole, {sheet, sheet, sheet, sheet}};
}

constexpr ElementRow Cut(int first, int last, std::optional<SheetId> normal,
                         std::optional<SheetId> hover, std::optional<SheetId> pressed,
                         std::optional<SheetId> disabled)
{
    return {first, last, ElementRow::Cut, {normal, hover, pressed, disabled}};
}

constexpr ElementRow MainCut(int first, int last)
{
    return Cut(first, last, SheetId::MainNormal, SheetId::MainOver, SheetId::MainDown,
               SheetId::MainOff);
}

constexpr ElementRow SensorCut(int first, int last)
{
    return Cut(first, last, SheetId::MSensorNormal, SheetId::MSensorOver, SheetId::MSensorDown,
               SheetId::MSensorOff);
}

constexpr ElementRow ColourCut(int first, int last)
{
    return Cut(first, last, SheetId::ColorNormal, SheetId::ColorOver, SheetId::ColorDown, kNone);
}

constexpr std::array kElementTable{
    ElementRow{0,
               0,
               ElementRow::Copy,
               {SheetId::MainBk, SheetId::MainBk, SheetId::MainBk, SheetId::MainBk}},
    MainCut(1, 4),
    MainCut(8, 8),
    MainCut(10, 14),
    MainCut(16, 29),
    Whole(46, SheetId::ButtonsNormal),
    Cut(47, 61, SheetId::ButtonsNormal, SheetId::ButtonsOver, SheetId::ButtonsDown,
        SheetId::ButtonsNormal),
    Whole(83, SheetId::MSensorNormal),
    SensorCut(84, 122),
    SensorCut(124, 157),
    Whole(230, SheetId::UpdateNormal),
    Cut(233, 240, SheetId::UpdateNormal, SheetId::UpdateOver, SheetId::UpdateDown,
        SheetId::UpdateOff),
    Whole(241, SheetId::SupportNormal),
    Cut(242, 244, SheetId::SupportNormal, SheetId::SupportOver, SheetId::SupportDown,
        SheetId::SupportNormal),
    Whole(249, SheetId::SystemMsgNormal),
    Cut(250, 252, SheetId::SystemMsgNormal, SheetId::SystemMsgOver, SheetId::SystemMsgDown, kNone),
    Whole(270, SheetId::ErrorNormal),
    Cut(271, 271, SheetId::ErrorNormal, SheetId::ErrorOver, SheetId::ErrorDown, kNone),
    Whole(272, SheetId::KeyNormal),
    Cut(273, 279, SheetId::KeyNormal, SheetId::KeyDown, SheetId::KeyDown, SheetId::KeyNormal),
    Whole(362, SheetId::NodevNormal),
    Cut(363, 364, SheetId::NodevNormal, SheetId::SystemMsgOver, SheetId::SystemMsgDown, kNone),
    Whole(365, SheetId::NoDeviceNormal),
    Whole(366, SheetId::ColorNormal),
    ColourCut(367, 371),
    ColourCut(373, 376),
    ColourCut(383, 398),
};

const ElementRow* FindElement(int element)
{
    for (const ElementRow& row : kElementTable) {
        if (element >= row.first && element <= row.last) return &row;
    }
    return nullptr;
}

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
    hooks_ = std::move(hooks);
    if (!hooks_.showMessage) hooks_.showMessage = ShowUiLoadFailed;
    if (!hooks_.requestQuit) hooks_.requestQuit = PostQuitRequest;
}

void SkinImageSet::LoadSkinImages()
{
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
    hooks_.requestQuit();
}

QImage SkinImageSet::CutSkinImage(const QImage& sheet, int left, int top, int right, int bottom)
{
    if (sheet.isNull()) {
        ReportMissingSheet();
        return {};
    }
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
            return Sheet(*row->states[0]).copy();
        case ElementRow::Whole:
            return Sheet(*row->states[0]);
        case ElementRow::Cut:
            break;
    }
    if (state < kSkinNormal || state > kSkinDisabled) return {};
    const std::optional<SheetId> sheet = row->states[static_cast<std::size_t>(state)];
    if (!sheet) return {};
    return CutSkinImage(Sheet(*sheet), left, top, right, bottom);
}

}  // namespace vx7
