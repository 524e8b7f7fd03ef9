#pragma once
// Reading a skin picture file whole, or saying why not.

#include <QImage>
#include <QString>

namespace vx7 {

// Reads a picture; the format comes from the content, not the name. A file that is missing,
// not a regular file, unreadable, undecodable or cut short gives a null image, and `problem`
// (when given) says why in a few words: "missing", "cut short: 1200 of 57654 bytes", or the
// decoder's own words.
[[nodiscard]] QImage ReadImageFile(const QString& path, QString* problem = nullptr);

}  // namespace vx7
