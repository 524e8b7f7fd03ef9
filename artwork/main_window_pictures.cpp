// The main window: title strip, tab bar and the window boxes.

#include <QLinearGradient>

#include "sheet_kit.h"
#include "vx7/layout/windows.h"
#include "window_pictures.h"

namespace vx7::artwork {

namespace {

// A lit tab: a rounded panel that runs on under the tab bar's lower edge.
void TabBackground(QPainter& p, const QRectF& box, const QColor& top, const QColor& bottom)
{
    // The gradient spans only the box, while the panel reaches 6 pixels below it; Qt pads a
    // gradient past its last stop, so that extra strip stays in the bottom colour.
    QLinearGradient fill(box.topLeft(), box.bottomLeft());
    fill.setColorAt(0, top);
    fill.setColorAt(1, bottom);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    // With a radius of 6 and the lower edge moved down by 6, the bottom corners start to curve
    // exactly at the box's lower edge, so inside the box the sides run straight down and only the
    // top looks rounded.
    p.drawRoundedRect(box.adjusted(1, 3, -1, 6), 6, 6);
}

// Background and accents come first, then the icon and caption in the colours the state chose. The
// save and restore around it all keep TabBackground's pen and brush from reaching the next tab.
void DrawTab(QPainter& p, const layout::Control& tab, const QString& caption,
             void (*icon)(QPainter&, const QRectF&, const QColor&), Paint state)
{
    const QRectF box = ControlRect(tab);
    p.save();
    QColor iconColour{150, 150, 150};
    QColor textColour{165, 165, 165};
    switch (state) {
        // Normal and Disabled paint no background, so the tab bar's own gradient stays visible
        // behind them.
        case Paint::Normal:
            break;
        case Paint::Hover: {
            TabBackground(p, box, QColor(48, 48, 48), QColor(34, 34, 34));
            iconColour = colour::kText;
            textColour = colour::kText;
            p.fillRect(QRectF(box.left() + 14, box.bottom() - 3, box.width() - 28, 2),
                       QColor(150, 116, 18));
            break;
        }
        case Paint::Pressed: {
            TabBackground(p, box, QColor(62, 54, 28), QColor(30, 30, 30));
            iconColour = colour::kAccent;
            textColour = colour::kText;
            QLinearGradient bar(box.bottomLeft(), box.bottomRight());
            // The outer stops repeat the accent's red, green and blue with zero alpha, so the bar
            // fades out over the first and last 15 percent. They are written by hand: a change to
            // kAccent must be repeated here.
            bar.setColorAt(0, QColor(253, 196, 21, 0));
            bar.setColorAt(0.15, colour::kAccent);
            bar.setColorAt(0.85, colour::kAccent);
            bar.setColorAt(1, QColor(253, 196, 21, 0));
            p.fillRect(QRectF(box.left(), box.bottom() - 4, box.width(), 4), bar);
            break;
        }
        case Paint::Disabled:
            iconColour = QColor(72, 72, 72);
            textColour = QColor(80, 80, 80);
            break;
    }
    const double iconSide = 22;
    // The icon is centred across the tab: in a box 100 wide it runs from 39 to 61. It ends 30
    // below the top and the caption covers 34 to 50, so a tab needs a height of at least 50.
    icon(p, QRectF(box.center().x() - iconSide / 2, box.top() + 8, iconSide, iconSide), iconColour);
    Text(p, QRectF(box.left(), box.top() + 34, box.width(), 16), caption,
         Font(11, QFont::Bold, 1.3), textColour, Qt::AlignCenter);
    p.restore();
}

}  // namespace

// Later layers cover earlier ones, so the order matters: surface, strips, dividers, tabs, mark and
// finally the edge. One state applies to all four tabs and both window glyphs.
void DrawMainWindow(QPainter& p, Paint state)
{
    namespace main_window = layout::main_window;
    const QRectF all(0, 0, main_window::kSize.width, main_window::kSize.height);
    Surface(p, all);

    // Title strip.
    p.fillRect(QRectF(0, 0, all.width(), 32), QColor(17, 17, 17));
    QLinearGradient top(QPointF(0, 0), QPointF(all.width(), 0));
    top.setColorAt(0, colour::kAccent);
    top.setColorAt(0.35, QColor(253, 196, 21, 120));
    top.setColorAt(1, QColor(253, 196, 21, 0));
    p.fillRect(QRectF(0, 0, all.width(), 2), top);
    QFont brand = Font(17, QFont::Black);
    brand.setItalic(true);
    Text(p, QRectF(14, 4, 60, 26), QStringLiteral("VX7"), brand, colour::kAccent);
    // The three title boxes overlap (this one runs from 60 to 260, the next starts at 155), so
    // only the width of the words keeps them apart.
    Text(p, QRectF(60, 4, 200, 26), QStringLiteral("QUORVEX"), Font(12, QFont::Bold, 2.2),
         colour::kText);
    Text(p, QRectF(155, 4, 300, 26), QStringLiteral("Configuration Software"), Font(12),
         colour::kTextMuted);

    // Tab bar.
    QLinearGradient bar(QPointF(0, 32), QPointF(0, 90));
    bar.setColorAt(0, QColor(31, 31, 31));
    bar.setColorAt(1, QColor(24, 24, 24));
    p.fillRect(QRectF(0, 32, all.width(), 58), bar);
    // Rows 31 and 89 are the last rows of the title strip and the tab bar; drawn before the fills,
    // the lines would be covered.
    Divider(p, QPointF(0, 31), QPointF(all.width(), 31));
    Divider(p, QPointF(0, 89), QPointF(all.width(), 89));

    DrawTab(p, main_window::kButtonSetting, QStringLiteral("BUTTON SETTING"), IconMouse, state);
    DrawTab(p, main_window::kAdvanced, QStringLiteral("ADVANCED"), IconSensor, state);
    DrawTab(p, main_window::kSupport, QStringLiteral("SUPPORT"), IconSupport, state);
    DrawTab(p, main_window::kHelp, QStringLiteral("HELP"), IconHelp, state);
    WindowGlyph(p, main_window::kMin, false, state);
    WindowGlyph(p, main_window::kClose, true, state);

    // The page area is covered by the pages; a quiet mark shows through only while none is up.
    QFont mark = Font(180, QFont::Black);
    mark.setItalic(true);
    Text(p, ToRectF(main_window::kPageArea), QStringLiteral("VX7"), mark, QColor(31, 31, 31),
         Qt::AlignCenter);

    // The window's edge.
    p.save();
    p.setPen(QPen(QColor(64, 64, 64), 1));
    p.setBrush(Qt::NoBrush);
    // A one-pixel pen is centred on its path, so the half-pixel inset puts the line on the
    // outermost pixels: a path at 0.5 covers 0 to 1.
    p.drawRect(all.adjusted(0.5, 0.5, -0.5, -0.5));
    p.restore();
}

}  // namespace vx7::artwork
