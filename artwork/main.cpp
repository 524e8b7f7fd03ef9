// vx7-artwork: renders every picture the configuration and update programs load, at build
// time, so no picture file lives in the repository.
//
//   vx7-artwork --resources DIR --updater DIR --contact-sheet FILE [--icons DIR]

#include <QDir>
#include <QFontInfo>
#include <QGuiApplication>
#include <QImageWriter>
#include <cstdio>

#include "contact_sheet.h"
#include "kit.h"
#include "pictures.h"
#include "program_icons.h"
#include "vx7/layout/sheets.h"
#include "vx7/layout/windows.h"

namespace {

bool Save(const QImage& image, const QString& path, const char* format)
{
    QImageWriter writer(path, format);
    if (!writer.write(image)) {
        std::fprintf(stderr, "vx7-artwork: cannot write %s: %s\n", qPrintable(path),
                     qPrintable(writer.errorString()));
        return false;
    }
    return true;
}

int Usage()
{
    std::fprintf(stderr,
                 "usage: vx7-artwork --resources DIR --updater DIR --contact-sheet FILE "
                 "[--icons DIR]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    // Fonts need a GUI application; no display is needed or wanted.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    QString resources;
    QString updater;
    QString contact;
    QString icons;
    const QStringList args = QCoreApplication::arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (i + 1 >= args.size()) return Usage();
        const QString& key = args[i];
        const QString& value = args[++i];
        if (key == QLatin1String("--resources")) {
            resources = value;
        } else if (key == QLatin1String("--updater")) {
            updater = value;
        } else if (key == QLatin1String("--contact-sheet")) {
            contact = value;
        } else if (key == QLatin1String("--icons")) {
            icons = value;
        } else {
            return Usage();
        }
    }
    if (resources.isEmpty() || updater.isEmpty() || contact.isEmpty()) return Usage();

    // The pictures promise Arial's metrics; without Liberation Sans they would not keep it.
    const QFontInfo font(vx7::artwork::Font(12));
    if (font.family() != QLatin1String("Liberation Sans")) {
        std::fprintf(stderr,
                     "vx7-artwork: Liberation Sans is missing (got %s); install "
                     "fonts-liberation\n",
                     qPrintable(font.family()));
        return 1;
    }

    for (const QString& dir : {resources, updater, QFileInfo(contact).absolutePath()}) {
        if (!QDir().mkpath(dir)) {
            std::fprintf(stderr, "vx7-artwork: cannot create %s\n", qPrintable(dir));
            return 1;
        }
    }

    for (const vx7::layout::SheetInfo& sheet : vx7::layout::kSheets) {
        const QString name =
            QString::fromUtf8(sheet.file.data(), static_cast<int>(sheet.file.size()));
        QImage image = vx7::artwork::RenderSheet(sheet.id);
        const bool png = name.endsWith(QLatin1String(".png"));
        // Bitmaps carry no alpha: write them as plain 24-bit BMP files.
        if (!png) image = image.convertToFormat(QImage::Format_RGB888);
        if (!Save(image, resources + QLatin1Char('/') + name, png ? "png" : "bmp")) return 1;
    }
    for (int id : vx7::layout::updater_window::kPictureIds) {
        const QImage image =
            vx7::artwork::RenderUpdaterPicture(id).convertToFormat(QImage::Format_RGB888);
        if (!Save(image, updater + QStringLiteral("/%1.png").arg(id), "png")) return 1;
    }

    // The windows take their icon from the resources; the desktop from the icon theme.
    for (const vx7::artwork::ProgramIconInfo& info : vx7::artwork::kProgramIcons) {
        const QString name = QString::fromLatin1(info.name);
        if (!Save(vx7::artwork::RenderProgramIcon(info.icon, 256),
                  resources + QLatin1Char('/') + name + QLatin1String(".png"), "png")) {
            return 1;
        }
        if (icons.isEmpty()) continue;
        for (int size : vx7::artwork::kIconSizes) {
            const QString dir = icons + QStringLiteral("/hicolor/%1x%1/apps").arg(size);
            if (!QDir().mkpath(dir)) {
                std::fprintf(stderr, "vx7-artwork: cannot create %s\n", qPrintable(dir));
                return 1;
            }
            if (!Save(vx7::artwork::RenderProgramIcon(info.icon, size),
                      dir + QLatin1Char('/') + name + QLatin1String(".png"), "png")) {
                return 1;
            }
        }
    }

    QString error;
    const QImage sheet = vx7::artwork::MakeContactSheet(resources, updater, &error);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "vx7-artwork: %s\n", qPrintable(error));
        return 1;
    }
    return Save(sheet, contact, "png") ? 0 : 1;
}
