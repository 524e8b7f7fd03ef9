#pragma once
// The drawing language every picture shares: colours, type and the common controls.

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QRectF>
#include <QString>

#include "vx7/layout/geometry.h"

namespace vx7::artwork {

// The state a sheet stands for.
enum class Paint { Normal, Hover, Pressed, Disabled };

namespace colour {
inline const QColor kSurface{26, 26, 26};
inline const QColor kSurfaceDeep{18, 18, 18};
inline const QColor kPanel{34, 34, 34};
inline const QColor kPanelRaised{44, 44, 44};
inline const QColor kLine{58, 58, 58};
inline const QColor kLineStrong{84, 84, 84};
inline const QColor kField{15, 15, 15};
inline const QColor kText{255, 255, 255};
inline const QColor kTextDim{178, 178, 178};
inline const QColor kTextMuted{122, 122, 122};
inline const QColor kTextOff{78, 78, 78};
inline const QColor kAccent{253, 196, 21};
inline const QColor kAccentHover{255, 216, 92};
inline const QColor kAccentPressed{206, 152, 0};
inline const QColor kAccentShade{74, 58, 10};
inline const QColor kOnAccent{26, 26, 26};
inline const QColor kSuccess{179, 211, 53};
}  // namespace colour

// Liberation Sans at a pixel size; the programs' "Arial" has the same metrics.
QFont Font(double pixelSize, QFont::Weight weight = QFont::Normal, double letterSpacing = 0);

QRectF ToRectF(const layout::Rect& rect);

// Text in a box; flags are Qt alignment and wrapping flags.
void Text(QPainter& p, const QRectF& box, const QString& text, const QFont& font,
          const QColor& colour, int flags = Qt::AlignLeft | Qt::AlignVCenter);

// Width of a line of text in the given font.
double TextWidth(const QFont& font, const QString& text);

// The window surface with its faint vertical shading.
void Surface(QPainter& p, const QRectF& area);

// A card: raised panel with a hairline border.
void Card(QPainter& p, const QRectF& box, double radius = 8, const QColor& fill = colour::kPanel);

// Main call to action: solid accent.
void PrimaryButton(QPainter& p, const QRectF& box, const QString& caption, Paint state,
                   double fontPx = 14);
// Secondary action: outlined.
void SecondaryButton(QPainter& p, const QRectF& box, const QString& caption, Paint state,
                     double fontPx = 14);

// A square box with an optional tick.
void CheckBox(QPainter& p, const QRectF& box, bool checked, Paint state);

// A small pill that reads ON (lit) or OFF.
void Pill(QPainter& p, const QRectF& box, bool on, bool disabled = false);

// A drop-down field; the control draws its own caption over it. Locked fields show a lock
// where the others show their chevron.
void ComboField(QPainter& p, const QRectF& box, Paint state, bool locked);

// A value field for an edit or a static that draws its own text.
void Field(QPainter& p, const QRectF& box, double radius = 5);

// A step arrow (up or down) for the CPI edits.
void StepArrow(QPainter& p, const QRectF& box, bool up, Paint state);

// A round numbered badge.
void Badge(QPainter& p, const QPointF& centre, double radius, int number, bool lit = true);

// Icons, drawn in a square box with a pen colour.
void IconMouse(QPainter& p, const QRectF& box, const QColor& c);
void IconSensor(QPainter& p, const QRectF& box, const QColor& c);
void IconSupport(QPainter& p, const QRectF& box, const QColor& c);
void IconHelp(QPainter& p, const QRectF& box, const QColor& c);
void IconInfo(QPainter& p, const QRectF& box, const QColor& c);
void IconWarning(QPainter& p, const QRectF& box, const QColor& fill, const QColor& mark);
void IconCheckCircle(QPainter& p, const QRectF& box, const QColor& c);
void IconRestore(QPainter& p, const QRectF& box, const QColor& c);
void IconMail(QPainter& p, const QRectF& box, const QColor& c);
void IconKeyboard(QPainter& p, const QRectF& box, const QColor& c);
void IconLock(QPainter& p, const QRectF& box, const QColor& c);
void IconDownload(QPainter& p, const QRectF& box, const QColor& c);

}  // namespace vx7::artwork
