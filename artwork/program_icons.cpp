#include "program_icons.h"

#include <QPainter>
#include <QPainterPath>

#include "kit.h"

namespace vx7::artwork {

QImage RenderProgramIcon(ProgramIcon icon, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    // A dark tile with the accent frame, as the windows' own frame looks.
    const double s = size;
    const double frame = std::max(1.0, s / 64);
    const QRectF tile(frame / 2, frame / 2, s - frame, s - frame);
    p.setPen(QPen(colour::kAccent, frame));
    p.setBrush(colour::kSurface);
    p.drawRoundedRect(tile, s * 0.18, s * 0.18);

    const QRectF glyph(s * 0.2, s * 0.14, s * 0.6, s * 0.72);
    IconMouse(p, glyph, colour::kAccent);
    if (icon == ProgramIcon::FirmwareUpdate) {
        // A download badge in the lower right corner tells the two apart.
        const QRectF badge(s * 0.5, s * 0.5, s * 0.44, s * 0.44);
        p.setPen(Qt::NoPen);
        p.setBrush(colour::kAccent);
        p.drawEllipse(badge);
        IconDownload(p, badge.adjusted(s * 0.09, s * 0.08, -s * 0.09, -s * 0.1), colour::kOnAccent);
    }
    return image;
}

}  // namespace vx7::artwork
