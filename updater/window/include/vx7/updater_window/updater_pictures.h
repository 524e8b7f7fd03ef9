#pragma once
// The update program's nine pictures are compiled into it as Qt resources; this names them.

#include <QString>

namespace vx7::artwork {

// The resource path of a picture by its number (204, 223, 203, 213, 224, 214, 215, 225, 216),
// e.g. ":/vx7/updater/204.png".
QString UpdaterPicturePath(int id);

}  // namespace vx7::artwork
