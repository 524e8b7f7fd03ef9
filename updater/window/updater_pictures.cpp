#include "vx7/updater_window/updater_pictures.h"

#include <QtCore/qglobal.h>

// Registers the compiled-in pictures. Called from here, the static library keeps their object
// file: nothing else refers to it, and a linker would leave it out.
static int RegisterUpdaterPictures()
{
    Q_INIT_RESOURCE(vx7_updater_pictures);
    return 0;
}

namespace vx7::artwork {

QString UpdaterPicturePath(int id)
{
    [[maybe_unused]] static const int registered = RegisterUpdaterPictures();
    return QStringLiteral(":/vx7/updater/%1.png").arg(id);
}

}  // namespace vx7::artwork
