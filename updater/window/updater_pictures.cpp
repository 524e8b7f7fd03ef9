#include "vx7/updater_window/updater_pictures.h"

namespace vx7::artwork {

QString UpdaterPicturePath(int id)
{
    return QStringLiteral(":/vx7/updater/%1.png").arg(id);
}

}  // namespace vx7::artwork
