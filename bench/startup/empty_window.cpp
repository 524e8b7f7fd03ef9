// The yardstick of the start-up benchmark: an empty Qt Widgets window of a given size, made
// the way the suite's windows are (frameless, fixed size).
#include <QApplication>
#include <QWidget>
#include <cstdlib>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int width = argc > 2 ? std::atoi(argv[1]) : 640;
    const int height = argc > 2 ? std::atoi(argv[2]) : 480;
    QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
    window.setWindowTitle(QStringLiteral("empty"));
    window.setFixedSize(width, height);
    window.show();
    return app.exec();
}
