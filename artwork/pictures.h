#pragma once
// Renders every picture the two programs load.

#include <QImage>

#include "vx7/layout/sheets.h"

namespace vx7::artwork {

// One sheet of the configuration program, at its window's size times `scale` (1, or
// layout::kHiDpiScale for the sheets of high-density screens; the same drawing at more pixels).
// The sensor page's normal sheet has see-through frames where the step colours show; every
// other sheet is opaque.
QImage RenderSheet(layout::SheetId id, int scale = 1);

// One picture of the update program (by its resource number), 462 x 279.
QImage RenderUpdaterPicture(int id);

// The sensor page's normal sheet as the page first shows it: frames over their first colours.
QImage SensorPreview(const QImage& normalSheet);

}  // namespace vx7::artwork
