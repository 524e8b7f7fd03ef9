// The hotkey popup alone in a window of its own, for the end-to-end layout table: it prints
// what the popup ended with (its result and size, the binding's caption, action id and modifiers)
// as one line and exits. Argument: the folder of the sheets.
#include <QApplication>
#include <QTextStream>
#include <QTimer>

#include "vx7/pages/hotkey_popup.h"
#include "vx7/skin/skin_images.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2) return 2;
    vx7::SkinImageSet skin{QString::fromLocal8Bit(argv[1])};
    vx7::HotkeyPopup popup(skin);
    popup.setWindowTitle(QStringLiteral("vx7 hotkey probe"));
    QObject::connect(&popup, &QDialog::finished, &app, [&popup](int result) {
        QTextStream out(stdout);
        out << "result=" << result << " size=" << popup.width() << "x" << popup.height();
        if (const auto& saved = popup.SavedBinding()) {
            out << " id=" << saved->id << " modifiers=" << saved->modifiers
                << " caption=" << saved->caption;
        }
        out << Qt::endl;
        QApplication::quit();
    });
    popup.show();
    // Once it is up, its size as the window system gave it (before any key).
    QTimer::singleShot(300, &popup, [&popup] {
        QTextStream(stderr) << "shown size=" << popup.width() << "x" << popup.height() << Qt::endl;
    });
    return QApplication::exec();
}
