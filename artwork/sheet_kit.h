#pragma once
// What the sheets of every window share: the canvas, the state a sheet stands for, page and
// popup frames, headings and the window's own buttons.

#include <QImage>
#include <QPainter>

#include "kit.h"
#include "vx7/layout/sheets.h"
#include "vx7/layout/windows.h"

namespace vx7::artwork {

// A canvas of a window's size, filled with the surface colour. At a scale above 1 it has that
// many pixels a point and a painter on it draws in points, so one drawing serves every scale.
QImage NewCanvas(layout::Size size, int scale = 1);

// Smooth lines, text and scaled pictures.
void Prepare(QPainter& p);

Paint PaintOf(layout::SheetState state);

QRectF ControlRect(const layout::Control& control);

// Small capitals used for section captions.
void Caption(QPainter& p, const QRectF& box, const QString& text,
             const QColor& c = colour::kTextMuted, int flags = Qt::AlignLeft | Qt::AlignVCenter);

// Running text, wrapped in its box.
void Body(QPainter& p, const QRectF& box, const QString& text, const QColor& c = colour::kTextDim,
          double px = 12);

// A page's heading.
void Title(QPainter& p, const QRectF& box, const QString& text, double px = 22);

// A hairline between two points.
void Divider(QPainter& p, QPointF a, QPointF b);

// The surface every page sheet starts from.
void PageSurface(QPainter& p, layout::Size size);

// The surface and edge every popup sheet starts from.
void PopupFrame(QPainter& p, layout::Size size);

// A window's minimise (close false) or close box.
void WindowGlyph(QPainter& p, const layout::Control& control, bool close, Paint state);

}  // namespace vx7::artwork
