#include "vx7/skin/busy_cursor.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QScreen>
#include <algorithm>
#include <cmath>

namespace vx7 {

namespace {

constexpr int kSize = 32;  // points

// The arrow of the usual pointer, its tip at (1, 1).
QPainterPath Arrow()
{
    QPainterPath path;
    path.moveTo(1, 1);
    path.lineTo(1, 17);
    path.lineTo(5, 13);
    path.lineTo(8, 20);
    path.lineTo(11, 19);
    path.lineTo(8, 12);
    path.lineTo(13, 12);
    path.closeSubpath();
    return path;
}

// A small hourglass below and right of the arrow.
QPainterPath Hourglass()
{
    QPainterPath path;
    path.moveTo(15, 14);
    path.lineTo(25, 14);
    path.lineTo(20, 20);
    path.lineTo(25, 26);
    path.lineTo(15, 26);
    path.lineTo(20, 20);
    path.closeSubpath();
    return path;
}

}  // namespace

QCursor StillBusyCursor(qreal scale)
{
    const int pixels = static_cast<int>(std::lround(kSize * scale));
    QPixmap picture(pixels, pixels);
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(scale, scale);
        painter.setPen(QPen(Qt::white, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::black);
        painter.drawPath(Arrow());
        painter.drawPath(Hourglass());
    }
    picture.setDevicePixelRatio(scale);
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
