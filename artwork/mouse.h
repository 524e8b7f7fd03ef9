#pragma once
// The drawn VX7 mouse, seen from above, as the pages and the update program show it.

#include <QPainter>
#include <QPointF>
#include <QRectF>

namespace vx7::artwork {

struct MouseStyle {
    bool dim = false;           // a muted outline, for "no mouse" pictures
    bool highlightCpi = false;  // light the CPI button
    bool lit = true;            // the rear light strip
};

// Where the callouts point, in the painter's coordinates.
struct MouseAnchors {
    QPointF left;
    QPointF right;
    QPointF wheel;
    QPointF forward;
    QPointF backward;
    QPointF cpi;
    QRectF body;  // the mouse's bounding box as drawn
};

// Draws the mouse as large as fits in bounds (it keeps its own proportions), centred.
MouseAnchors DrawMouse(QPainter& p, const QRectF& bounds, const MouseStyle& style = {});

}  // namespace vx7::artwork
