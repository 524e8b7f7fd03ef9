// vx7-config: the configuration program.
#include <QApplication>
#include <cstdio>

#include "config_app.h"
#include "vx7/skin/skin_common.h"

int main(int argc, char** argv)
{
    // Answered before any window system is needed (the manual page is made from --help).
    switch (vx7::ParseCommandLine(argc, argv)) {
        case vx7::CommandLineRequest::Help:
            std::fputs(vx7::HelpText().toLocal8Bit().constData(), stdout);
            return 0;
        case vx7::CommandLineRequest::Version:
            std::fputs(vx7::VersionText().toLocal8Bit().constData(), stdout);
            return 0;
        case vx7::CommandLineRequest::Run:
            break;
    }
    // The font system reads its configuration while Qt starts, and finds the skin's font while
    // the window is built.
    vx7::FontWarmUp fonts;
    QApplication app(argc, argv);
    const vx7::FontWarmUp::Started fontsStarted = fonts.Start();
    QApplication::setApplicationName(QStringLiteral("vx7-config"));
    // Wayland compositors match the window to its desktop entry (icon, name) by this.
    QGuiApplication::setDesktopFileName(QStringLiteral("vx7-config"));
    vx7::ConfigApp program;
    return program.InitInstance();
}
