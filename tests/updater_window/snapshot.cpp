// Draws one version label of the update window with a given text, as the window draws it, and
// saves it: vx7-updater-snapshot ready|success current|latest TEXT OUT.png
#include <QApplication>
#include <cstdio>
#include <cstring>

#include "fake_mouse.h"
#include "vx7/updater_window/update_window.h"

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: vx7-updater-snapshot ready|success current|latest TEXT OUT\n");
        return 2;
    }
    QApplication app(argc, argv);
    vx7::updater::test::Trace trace;
    vx7::updater::test::FakeMouse mouse(trace);
    vx7::FakeClock clock;
    vx7::HidChannel channel(mouse, clock);
    vx7::UpdateWindow window(channel, ".");
    window.ShowReadyScreen();
    if (std::strcmp(argv[1], "success") == 0) window.ShowSuccessScreen();
    vx7::SkinnedLabel& label = std::strcmp(argv[2], "latest") == 0 ? window.LatestVersionLabel()
                                                                 : window.CurrentVersionLabel();
    label.SetText(QString::fromUtf8(argv[3]));
    window.show();
    return label.grab().save(QString::fromLocal8Bit(argv[4])) ? 0 : 1;
}
