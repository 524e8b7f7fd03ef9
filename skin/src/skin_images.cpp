#include "vx7/skin/skin_images.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QStringList>
#include <cstdio>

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

void SkinImageSet::SetFailureHooks(SkinFailureHooks hooks)
{
    hooks_ = std::move(hooks);
    if (!hooks_.requestQuit) hooks_.requestQuit = PostQuitRequest;
}

void SkinImageSet::LoadSkinImages()
{
    loaded_ = true;
    bool neededFailed = false;
    for (const layout::SheetInfo& info : layout::kSheets) {
        const std::size_t i = layout::SheetIndex(info.id);
        sheets_[i] =
            LoadImageFile(resourceFolder_ + QLatin1Char('/') + FileName(info), &problems_[i]);
        if (sheets_[i].isNull() && info.used) neededFailed = true;
    }
    if (neededFailed) ReportMissingSheet();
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
