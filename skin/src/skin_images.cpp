#include "vx7/skin/skin_images.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "vx7/base/program_folders.h"
#include "vx7/layout/skin_elements.h"
#include "vx7/skin/image_file.h"

namespace vx7 {

namespace {

using layout::ElementRow;
using layout::FindElement;
using layout::SheetId;

constexpr const char* kProgramName = "VX7 Configuration Software";

QString FileName(const layout::SheetInfo& info)
{
    return QString::fromUtf8(info.file.data(), static_cast<qsizetype>(info.file.size()));
}

}  // namespace

void ShowUiLoadFailed(const QString& details)
{
    const QString text = QStringLiteral("UI load failed!");
    std::fprintf(stderr, "vx7-config: %s\n%s\n", qPrintable(text), qPrintable(details));
    QMessageBox box(QMessageBox::Critical, QString::fromLatin1(kProgramName), text,
                    QMessageBox::Ok);
    box.setInformativeText(details);
    box.exec();
}

void PostQuitRequest()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr) return;
    // Queued: the loop ends when it next runs. A program without its pictures has failed,
    // and says so in its exit status.
    QMetaObject::invokeMethod(
        app, [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
}

QImage LoadImageFile(const QString& path, QString* problem)
{
    return ReadImageFile(path, problem);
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

SkinImageSet::~SkinImageSet() = default;

void SkinImageSet::SetFailureHooks(SkinFailureHooks hooks)
{
    hooks_ = std::move(hooks);
    if (!hooks_.requestQuit) hooks_.requestQuit = PostQuitRequest;
}

bool SkinImageSet::IsLoaded() const
{
    return std::all_of(opened_.begin(), opened_.end(), [](bool opened) { return opened; });
}

void SkinImageSet::LoadSkinImages()
{
    bool neededFailed = false;
    for (const layout::SheetInfo& info : layout::kSheets) {
        if (File(info.id) == nullptr && info.used) neededFailed = true;
    }
    if (neededFailed) ReportMissingSheet();
}

const PictureFile* SkinImageSet::File(layout::SheetId id)
{
    const std::size_t i = layout::SheetIndex(id);
    if (!opened_[i]) {
        opened_[i] = true;
        const QString path = resourceFolder_ + QLatin1Char('/') + FileName(layout::Sheet(id));
        if (files_[i].Open(path, &problems_[i])) ForgetDecodedSoon();
    }
    return files_[i].IsOpen() ? &files_[i] : nullptr;
}

void SkinImageSet::ForgetDecodedSoon()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr || forgetContext_ != nullptr) return;
    forgetContext_ = std::make_unique<QObject>();
    QMetaObject::invokeMethod(
        forgetContext_.get(),
        [this] {
            for (const PictureFile& file : files_) file.Forget();
            forgetContext_.release()->deleteLater();
        },
        Qt::QueuedConnection);
}

QString SkinImageSet::FailureDetails() const
{
    QStringList lines;
    for (const layout::SheetInfo& info : layout::kSheets) {
        const QString& problem = problems_[layout::SheetIndex(info.id)];
        if (problem.isEmpty()) continue;
        // A sheet no window cuts from may be left out; one that is there but broken is told.
        if (!info.used && problem == QLatin1String("missing")) continue;
        lines << resourceFolder_ + QLatin1Char('/') + FileName(info) + QStringLiteral(": ") +
                     problem;
    }
    return lines.join(QLatin1Char('\n'));
}

QImage SkinImageSet::Sheet(layout::SheetId id)
{
    const PictureFile* file = File(id);
    if (file == nullptr) {
        if (layout::Sheet(id).used) ReportMissingSheet();
        return {};
    }
    ForgetDecodedSoon();
    return file->ReadAll();
}

bool SkinImageSet::Require(layout::SheetId id)
{
    if (File(id) != nullptr) return true;
    if (layout::Sheet(id).used) ReportMissingSheet();
    return false;
}

void SkinImageSet::PaintSheet(QPainter& painter, layout::SheetId id, const QRect& area, QPoint at)
{
    const PictureFile* file = File(id);
    if (file == nullptr) return;
    const QRect inside = area & QRect(QPoint(0, 0), file->Size());
    if (inside.isEmpty()) return;
    at += inside.topLeft() - area.topLeft();
    if (!file->IsPlainBitmap()) {
        ForgetDecodedSoon();
        painter.drawImage(at, file->DecodedPicture(), inside);
        return;
    }
    // About 256 KB a band: few reads and draws, and the same memory every time.
    constexpr qsizetype kBandBytes = 256 * 1024;
    const qsizetype bytesPerLine = static_cast<qsizetype>(inside.width()) * 4;
    const int bandRows = static_cast<int>(std::max<qsizetype>(1, kBandBytes / bytesPerLine));
    static thread_local std::vector<QRgb> band;
    const int rows = std::min(bandRows, inside.height());
    band.resize(static_cast<std::size_t>(inside.width()) * static_cast<std::size_t>(rows));
    for (int y = 0; y < inside.height(); y += rows) {
        const int height = std::min(rows, inside.height() - y);
        const QRect part(inside.left(), inside.top() + y, inside.width(), height);
        auto* bits = reinterpret_cast<uchar*>(band.data());
        if (!file->ReadInto(part, bits, bytesPerLine)) return;
        const QImage image(bits, part.width(), height, bytesPerLine, QImage::Format_RGB32);
        painter.drawImage(at + QPoint(0, y), image);
    }
}

void SkinImageSet::ReportMissingSheet()
{
    // Flag first: the message box runs an event loop in which other windows may cut too.
    if (!failureShown_) {
        failureShown_ = true;
        // The message names every sheet that fails, not just the first one met.
        for (const layout::SheetInfo& info : layout::kSheets) (void)File(info.id);
        if (hooks_.showMessage) {
            hooks_.showMessage();
        } else {
            ShowUiLoadFailed(FailureDetails());
        }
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
    const PictureFile* file = File(sheet);
    if (file == nullptr) {
        ReportMissingSheet();
        return {};
    }
    const QSize size = file->Size();
    if (rect.left < 0 || rect.top < 0 || rect.right <= rect.left || rect.bottom <= rect.top ||
        rect.right > size.width() || rect.bottom > size.height()) {
        return {};
    }
    ForgetDecodedSoon();
    return file->Read(QRect(rect.left, rect.top, rect.Width(), rect.Height()));
}

std::optional<SheetId> SkinImageSet::WholeSheetOf(int element)
{
    const ElementRow* row = FindElement(element);
    if (row == nullptr || row->kind == ElementRow::Cut) return std::nullopt;
    return row->states[0];
}

QImage SkinImageSet::GetSkinImage(int element, int state, int left, int top, int right, int bottom)
{
    const ElementRow* row = FindElement(element);
    if (row == nullptr) return {};
    switch (row->kind) {
        case ElementRow::Copy:  // each read is the caller's own picture already
        case ElementRow::Whole:
            return Sheet(*row->states[0]);
        case ElementRow::Cut:
            break;
    }
    if (state < kSkinNormal || state > kSkinDisabled) return {};
    const std::optional<SheetId> sheet = row->states[static_cast<std::size_t>(state)];
    if (!sheet) return {};
    return CutSkinImage(*sheet, layout::Rect{left, top, right, bottom});
}

}  // namespace vx7
