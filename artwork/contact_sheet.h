#pragma once
// One picture that shows every rendered picture for review.

#include <QImage>
#include <QString>

namespace vx7::artwork {

// Reads the pictures back from where they were written (resource folder for the sheets,
// updater folder for the update program's pictures) and lays them out by window.
QImage MakeContactSheet(const QString& resourcesFolder, const QString& updaterFolder,
                        QString* error);

}  // namespace vx7::artwork
