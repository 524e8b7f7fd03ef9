// vx7-artwork: renders every picture the configuration and update programs load, at build
// time, so no picture file lives in the repository. What it writes follows from the layout
// tables alone; --list prints those files instead of writing them.
//
//   vx7-artwork --resources DIR --updater DIR --contact-sheet FILE [--icons DIR] [--qrc FILE]
//               [--list]

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QGuiApplication>
#include <QImageWriter>
#include <QSaveFile>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "contact_sheet.h"
#include "kit.h"
#include "pictures.h"
#include "program_icons.h"
#include "vx7/layout/hidpi_sheets.h"
#include "vx7/layout/sheets.h"
#include "vx7/layout/windows.h"

namespace {

using vx7::artwork::ProgramIconInfo;

struct Options {
    QString resources;
    QString updater;
    QString contactSheet;
    QString icons;  // optional: the icon theme's folder
    QString qrc;    // optional: a resource list of the update program's pictures
    bool list = false;
};

// One file the tool writes: where, in which format, and how its picture is drawn.
struct Output {
    QString path;
    const char* format;
    std::function<QImage()> render;
};

void Complain(const QString& text)
{
    std::fprintf(stderr, "vx7-artwork: %s\n", qPrintable(text));
}

int Usage()
{
    std::fprintf(stderr,
                 "usage: vx7-artwork --resources DIR --updater DIR --contact-sheet FILE "
                 "[--icons DIR] [--qrc FILE] [--list]\n");
    return 2;
}

bool ParseOptions(const QStringList& args, Options& options)
{
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& key = args[i];
        if (key == QLatin1String("--list")) {
            options.list = true;
            continue;
        }
        if (i + 1 >= args.size()) return false;
        const QString& value = args[++i];
        if (key == QLatin1String("--resources")) {
            options.resources = value;
        } else if (key == QLatin1String("--updater")) {
            options.updater = value;
        } else if (key == QLatin1String("--contact-sheet")) {
            options.contactSheet = value;
        } else if (key == QLatin1String("--icons")) {
            options.icons = value;
        } else if (key == QLatin1String("--qrc")) {
            options.qrc = value;
        } else {
            return false;
        }
    }
    return !options.resources.isEmpty() && !options.updater.isEmpty() &&
           !options.contactSheet.isEmpty();
}

QString UpdaterPictureName(int id)
{
    return QStringLiteral("%1.png").arg(id);
}

// Each sheet twice: at the window's size, and at twice that beside it for high-density screens.
void AddSkinSheets(const Options& options, std::vector<Output>& plan)
{
    for (const vx7::layout::SheetInfo& sheet : vx7::layout::kSheets) {
        const bool png = sheet.file.ends_with(".png");
        const vx7::layout::SheetId id = sheet.id;
        for (const int scale : {1, vx7::layout::kHiDpiScale}) {
            const std::string file =
                scale == 1 ? std::string(sheet.file) : vx7::layout::HiDpiFile(sheet.file);
            plan.push_back({options.resources + QLatin1Char('/') + QString::fromStdString(file),
                            png ? "png" : "bmp", [id, png, scale] {
                                QImage image = vx7::artwork::RenderSheet(id, scale);
                                // Bitmaps carry no alpha: write them as plain 24-bit BMP files.
                                return png ? image : image.convertToFormat(QImage::Format_RGB888);
                            }});
        }
    }
}

void AddUpdaterPictures(const Options& options, std::vector<Output>& plan)
{
    for (int id : vx7::layout::updater_window::kPictureIds) {
        plan.push_back({options.updater + QLatin1Char('/') + UpdaterPictureName(id), "png", [id] {
                            return vx7::artwork::RenderUpdaterPicture(id).convertToFormat(
                                QImage::Format_RGB888);
                        }});
    }
}

// The windows take their icon from the resources; the desktop from the icon theme.
void AddProgramIcons(const Options& options, std::vector<Output>& plan)
{
    for (const ProgramIconInfo& info : vx7::artwork::kProgramIcons) {
        const QString file = QString::fromLatin1(info.name) + QLatin1String(".png");
        const vx7::artwork::ProgramIcon icon = info.icon;
        plan.push_back({options.resources + QLatin1Char('/') + file, "png",
                        [icon] { return vx7::artwork::RenderProgramIcon(icon, 256); }});
        if (options.icons.isEmpty()) continue;
        for (int size : vx7::artwork::kIconSizes) {
            plan.push_back({options.icons + QStringLiteral("/hicolor/%1x%1/apps/").arg(size) + file,
                            "png",
                            [icon, size] { return vx7::artwork::RenderProgramIcon(icon, size); }});
        }
    }
}

// The contact sheet reads back what the entries before it wrote, so it comes last.
void AddContactSheet(const Options& options, std::vector<Output>& plan)
{
    plan.push_back({options.contactSheet, "png", [options] {
                        QString error;
                        QImage sheet = vx7::artwork::MakeContactSheet(options.resources,
                                                                      options.updater, &error);
                        if (!error.isEmpty()) Complain(error);
                        return error.isEmpty() ? sheet : QImage();
                    }});
}

std::vector<Output> Plan(const Options& options)
{
    std::vector<Output> plan;
    AddSkinSheets(options, plan);
    AddUpdaterPictures(options, plan);
    AddProgramIcons(options, plan);
    AddContactSheet(options, plan);
    return plan;
}

bool Write(const Output& output)
{
    if (!QDir().mkpath(QFileInfo(output.path).absolutePath())) {
        Complain(QStringLiteral("cannot create the folder of %1").arg(output.path));
        return false;
    }
    const QImage image = output.render();
    if (image.isNull()) return false;
    QImageWriter writer(output.path, output.format);
    if (!writer.write(image)) {
        Complain(QStringLiteral("cannot write %1: %2").arg(output.path, writer.errorString()));
        return false;
    }
    return true;
}

// The update program compiles its pictures in; the build hands this list to the resource
// compiler, so the list of pictures lives only in the layout table.
bool WriteResourceList(const QString& path, const QString& updaterFolder)
{
    const QDir base = QFileInfo(path).absoluteDir();
    QString text = QStringLiteral(
        "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n"
        "<qresource prefix=\"/vx7/updater\">\n");
    for (int id : vx7::layout::updater_window::kPictureIds) {
        const QString file = updaterFolder + QLatin1Char('/') + UpdaterPictureName(id);
        text += QStringLiteral("  <file alias=\"%1\">%2</file>\n")
                    .arg(UpdaterPictureName(id), base.relativeFilePath(file).toHtmlEscaped());
    }
    text += QStringLiteral("</qresource>\n</RCC>\n");
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit()) {
        Complain(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
        return false;
    }
    return true;
}

// The pictures promise Arial's metrics; without Liberation Sans they would not keep it.
bool HaveTheFont()
{
    const QFontInfo font(vx7::artwork::Font(12));
    if (font.family() == QLatin1String("Liberation Sans")) return true;
    Complain(QStringLiteral("Liberation Sans is missing (got %1); install fonts-liberation")
                 .arg(font.family()));
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    // Fonts need a GUI application; no display is needed or wanted.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    Options options;
    if (!ParseOptions(QCoreApplication::arguments(), options)) return Usage();
    const std::vector<Output> plan = Plan(options);
    if (options.list) {
        for (const Output& output : plan) std::printf("%s\n", qPrintable(output.path));
        if (!options.qrc.isEmpty()) std::printf("%s\n", qPrintable(options.qrc));
        return 0;
    }

    if (!HaveTheFont()) return 1;
    for (const Output& output : plan) {
        if (!Write(output)) return 1;
    }
    if (!options.qrc.isEmpty() && !WriteResourceList(options.qrc, options.updater)) return 1;
    return 0;
}
