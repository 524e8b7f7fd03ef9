#include "vx7/updater_window/rk5_updater_app.h"

int main(int argc, char** argv)
{
    vx7::CRK5UpdaterApp app;
    return app.Run(argc, argv);
}
