/*
 * Hands the command line to a stack-held UpdateApp and exits with its status.
 */
#include "vx7/updater_window/update_app.h"

int main(int argc, char** argv)
{
    vx7::UpdateApp app;
    return app.Run(argc, argv);
}
