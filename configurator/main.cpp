// vx7-config: the configuration program.
#include <QApplication>
#include <QCommandLineParser>

#include "vx7/version.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vx7-config"));
    QApplication::setApplicationVersion(QString::fromLatin1(vx7::kPackageVersion));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Configure the VX7 gaming mouse."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.process(app);
    return 0;
}
