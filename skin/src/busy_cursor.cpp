/*
 * Supplies the pointer for busy times. Under Wayland it is a still picture painted here, an arrow
 * with an hourglass; on other platforms Qt's own busy cursor is used. BusyCursor makes that choice
 * and hands the primary screen's pixel ratio, at least 1, to StillBusyCursor.
 */
#include "vx7/skin/busy_cursor.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>
#include <QScreen>
#include <algorithm>
#include <array>
#include <cmath>
#include <span>

namespace vx7 {

namespace {

constexpr int kSize = 32;  // points

// A closed outline through `points`.
QPainterPath Outline(std::span<const QPointF> points)
{
    QPainterPath path;
    path.addPolygon(QPolygonF(QList<QPointF>(points.begin(), points.end())));
    path.closeSubpath();
    return path;
}

// The arrow of the usual pointer, its tip at (1, 1), and a small hourglass below right of it.
constexpr std::array<QPointF, 7> kArrow{
    {{1, 1}, {1, 17}, {5, 13}, {8, 20}, {11, 19}, {8, 12}, {13, 12}}};
constexpr std::array<QPointF, 6> kHourglass{
    {{15, 14}, {25, 14}, {20, 20}, {25, 26}, {15, 26}, {20, 20}}};

}  // namespace

QCursor StillBusyCursor(qreal scale)
{
    // Device pixels: at a scale of 1.5 the 32 points become 48 pixels a side.
    const int pixels = static_cast<int>(std::lround(kSize * scale));
    QPixmap picture(pixels, pixels);
    picture.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the pixmap is changed and given to the cursor.
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(scale, scale);
        painter.setPen(QPen(Qt::white, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::black);
        painter.drawPath(Outline(kArrow));
        painter.drawPath(Outline(kHourglass));
    }
    picture.setDevicePixelRatio(scale);
    // The hot spot is kArrow's first point, the tip.
    return QCursor(picture, 1, 1);
}

QCursor BusyCursor()
{
    if (QGuiApplication::platformName() != QLatin1String("wayland")) return Qt::BusyCursor;
    qreal scale = 1.0;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        scale = std::max<qreal>(1.0, screen->devicePixelRatio());
    }
    return StillBusyCursor(scale);
}

}  // namespace vx7
