// The help page: what each tab does, the FAQ and the support mail.

#include <QRadialGradient>

#include "sheet_kit.h"
#include "vx7/layout/windows.h"
#include "window_pictures.h"

namespace vx7::artwork {

namespace help_page = layout::help_page;

namespace {

// Everything is placed from the emblem's rectangle, so the card, glow, icon and caption move
// together when the layout changes.
void DrawEmblem(QPainter& p)
{
    const QRectF emblem = ControlRect(help_page::kEmblem);
    Card(p, emblem, 14, QColor(32, 32, 32));
    p.save();
    QRadialGradient glow(emblem.center(), emblem.width() * 0.5);
    glow.setColorAt(0, QColor(253, 196, 21, 60));
    // The outer stop keeps the colour and drops just its alpha, so the glow fades without changing
    // hue.
    glow.setColorAt(1, QColor(253, 196, 21, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    // The ellipse stops at 0.45 of the width while the gradient runs to 0.5. At its left and right
    // ends the alpha is down to about 6 of 60, so the edge hardly shows.
    p.drawEllipse(emblem.center(), emblem.width() * 0.45, emblem.height() * 0.45);
    p.restore();
    // 58 is half of the icon's 116, which centres it across the card.
    IconHelp(p, QRectF(emblem.center().x() - 58, emblem.top() + 34, 116, 116), colour::kAccent);
    Text(p, QRectF(emblem.left(), emblem.bottom() - 48, emblem.width(), 24),
         QStringLiteral("VX7 HELP"), Font(14, QFont::Bold, 2), colour::kText, Qt::AlignCenter);
}

// What each tab does, with a marker in the accent colour.
void DrawHints(QPainter& p)
{
    Title(p, QRectF(256, 24, 320, 34), QStringLiteral("HELP"), 26);
    Text(p, QRectF(256, 62, 320, 18), QStringLiteral("Getting the most out of your VX7"), Font(13),
         colour::kTextDim);
    struct Hint {
        QString tab;
        QString text;
    };
    const Hint hints[] = {
        {QStringLiteral("BUTTON SETTING"),
         QStringLiteral("Choose what the wheel and side buttons do, or bind a key.")},
        {QStringLiteral("ADVANCED"),
         QStringLiteral("Set up to four CPI steps with their LED colours, the lift-off "
                        "distance and smoothing.")},
        {QStringLiteral("SUPPORT"),
         QStringLiteral("See the versions, update the firmware or restore the defaults.")},
        {QStringLiteral("APPLY"),
         QStringLiteral("Sends your changes to the mouse, which keeps them on board.")},
    };
    // The hints start at y 104, 178, 252 and 326. The text box of the last ends at 387, above the
    // quit note at 420, so a fifth hint would run into that card.
    double y = 104;
    for (const Hint& hint : hints) {
        p.save();
        p.setPen(Qt::NoPen);
        p.setBrush(colour::kAccent);
        p.drawRoundedRect(QRectF(256, y + 3, 3, 14), 1.5, 1.5);
        p.restore();
        Text(p, QRectF(268, y, 300, 20), hint.tab, Font(12, QFont::Bold, 1.2), colour::kText);
        Body(p, QRectF(268, y + 21, 300, 40), hint.text, colour::kTextMuted);
        y += 74;
    }
}

// The one thing people look for: how to really quit.
void DrawQuitNote(QPainter& p)
{
    // The card's right edge, 256 + 774 = 1030, lines up with that of the contact card, 596 + 434.
    Card(p, QRectF(256, 420, 774, 62), 10, QColor(30, 30, 30));
    IconInfo(p, QRectF(274, 441, 20, 20), colour::kAccent);
    Text(p, QRectF(308, 430, 700, 20),
         QStringLiteral("CLOSING THE WINDOW KEEPS THE PROGRAM RUNNING"), Font(12, QFont::Bold, 1.2),
         colour::kText);
    Text(p, QRectF(308, 452, 700, 18),
         QStringLiteral("It waits in the notification area. To end it, choose Exit Software in "
                        "the menu of its icon."),
         Font(12), colour::kTextMuted);
}

// The card that holds the FAQ and e-mail links.
void DrawContactCard(QPainter& p)
{
    // Paints just the fixed parts. The two links come later from DrawFaqButton and DrawMailLink,
    // because the card's fill would cover them.
    Card(p, QRectF(596, 104, 434, 290), 12, QColor(31, 31, 31));
    Caption(p, QRectF(616, 124, 380, 16), QStringLiteral("FREQUENTLY ASKED QUESTIONS"),
            colour::kTextDim);
    Body(p, QRectF(616, 146, 390, 34),
         QStringLiteral("Quick answers about buttons, CPI, LED colours and firmware updates."),
         colour::kTextMuted);
    Divider(p, QPointF(616, 262), QPointF(1010, 262));
    Caption(p, QRectF(616, 282, 380, 16), QStringLiteral("CONTACT"), colour::kTextDim);
    Body(p, QRectF(616, 304, 390, 20), QStringLiteral("Still stuck? Write to our support team."),
         colour::kTextMuted);
}

// The colours start out as the normal look, and each other state replaces what differs. Hover
// keeps the accent glyph, pressed turns to dark text on the accent colour, and disabled keeps the
// normal fill.
void DrawFaqButton(QPainter& p, Paint state)
{
    const QRectF faq = ControlRect(help_page::kFaq);
    p.save();
    QColor border{72, 72, 72};
    QColor fill{42, 42, 42};
    QColor text = colour::kText;
    QColor glyph = colour::kAccent;
    if (state == Paint::Hover) {
        border = colour::kAccent;
        fill = QColor(56, 50, 30);
        text = colour::kAccentHover;
    } else if (state == Paint::Pressed) {
        border = colour::kAccentPressed;
        fill = colour::kAccent;
        text = colour::kOnAccent;
        glyph = colour::kOnAccent;
    } else if (state == Paint::Disabled) {
        border = colour::kLine;
        text = colour::kTextOff;
        glyph = colour::kTextOff;
    }
    // The inset leaves room for the outline, which is at most 1.6 wide and so reaches 0.8 beyond
    // the body.
    const QRectF body = faq.adjusted(1.5, 1.5, -1.5, -1.5);
    p.setBrush(fill);
    p.setPen(QPen(border, state == Paint::Normal ? 1 : 1.6));
    p.drawRoundedRect(body, 8, 8);
    IconHelp(p, QRectF(body.left() + 14, body.center().y() - 11, 22, 22), glyph);
    Text(p, QRectF(body.left() + 48, body.top(), 300, body.height()),
         QStringLiteral("FAQ  \u2013  open the answers online"), Font(14, QFont::Bold, 0.8), text);
    // The pen still holds the border colour here, since Text and IconHelp put back what they
    // change.
    p.setPen(QPen(glyph, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The centre of an arrow pointing right: its two strokes meet at the tip, 2 to the right of
    // this point.
    const QPointF c(body.right() - 22, body.center().y());
    p.drawLine(c + QPointF(-4, -6), c + QPointF(2, 0));
    p.drawLine(c + QPointF(2, 0), c + QPointF(-4, 6));
    p.restore();
}

// Draws a text link with an envelope. One colour, chosen by state, serves the icon, the caption
// and the hover underline.
void DrawMailLink(QPainter& p, Paint state)
{
    const QRectF mail = ControlRect(help_page::kEmail);
    QColor text = colour::kTextDim;
    if (state == Paint::Hover) text = colour::kAccentHover;
    if (state == Paint::Pressed) text = colour::kAccentPressed;
    if (state == Paint::Disabled) text = colour::kTextOff;
    // The shade has to be painted before the icon and the caption so that it lies behind them.
    if (state == Paint::Pressed) {
        p.save();
        p.setPen(Qt::NoPen);
        p.setBrush(colour::kAccentShade);
        p.drawRoundedRect(mail.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        p.restore();
    }
    IconMail(p, QRectF(mail.left() + 4, mail.top() + 3, 17, 17), text);
    // Font and caption are kept in variables because the underline is measured from the same pair
    // that is drawn. Changing one in just one place would give the line the wrong length.
    const QFont font = Font(13, QFont::Bold, 1.4);
    const QString caption = QStringLiteral("E-MAIL SUPPORT");
    Text(p, QRectF(mail.left() + 30, mail.top(), 240, mail.height()), caption, font, text);
    // The underline starts at the caption's left edge, 30 in, and leaves out the icon.
    if (state == Paint::Hover) {
        p.fillRect(QRectF(mail.left() + 30, mail.bottom() - 3, TextWidth(font, caption), 1.5),
                   text);
    }
}

}  // namespace

// The background and fixed parts come first and the two links last. Only the links use the state,
// so the sheets of this page differ just there.
void DrawHelpPage(QPainter& p, Paint state)
{
    PageSurface(p, help_page::kSize);
    DrawEmblem(p);
    DrawHints(p);
    DrawQuitNote(p);
    DrawContactCard(p);
    DrawFaqButton(p, state);
    DrawMailLink(p, state);
}

}  // namespace vx7::artwork
