// The update program's pictures: its ready, success and failure screens in their states.

#include <QLinearGradient>
#include <QRadialGradient>

#include "mouse.h"
#include "pictures.h"
#include "sheet_kit.h"
#include "vx7/layout/windows.h"

namespace vx7::artwork {

namespace {

// Picks the drawing code. It is separate from updater_window::Screen, the layout's record that
// holds the picture ids of a screen; RenderUpdaterPicture maps one to the other.
enum class Screen { Ready, Success, Failure };

// A faint rule under the place where a version label draws its value.
void ValueSlot(QPainter& p, const QRectF& value)
{
    // One unit high, 3 below the value's rect and 3 longer on both sides, so it stays clear of the
    // value itself.
    p.fillRect(QRectF(value.left() - 3, value.bottom() + 3, value.width() + 6, 1),
               QColor(80, 80, 80));
}

namespace updater_window = layout::updater_window;

// The surface, the mouse on its panel at the left and the heading: the same on every screen.
void DrawFrame(QPainter& p, Screen screen)
{
    const QRectF all(0, 0, updater_window::kSize.width, updater_window::kSize.height);
    Surface(p, all);

    // The mouse fills the left part on a deeper panel.
    const QRectF left(0, 0, 172, all.height());
    QLinearGradient panel(left.topLeft(), left.topRight());
    panel.setColorAt(0, QColor(16, 16, 16));
    panel.setColorAt(1, QColor(22, 22, 22));
    p.fillRect(left, panel);
    // The save and restore keep the glow's pen and brush from reaching the drawing that follows.
    p.save();
    QRadialGradient glow(QPointF(86, 150), 110);
    // The alpha falls from 34, or a fainter 10 on the failure screen, to 0 with the colour
    // unchanged, so the glow fades out without a visible rim.
    glow.setColorAt(0, QColor(253, 196, 21, screen == Screen::Failure ? 10 : 34));
    glow.setColorAt(1, QColor(253, 196, 21, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    // The ellipse is 130 high from its centre while the gradient ends at 110; past its last stop
    // the gradient stays fully transparent, so the extra height shows nothing.
    p.drawEllipse(QPointF(86, 150), 110, 130);
    p.restore();
    // Drawn after the glow so that the light stays behind the mouse. On failure the mouse is
    // dimmed and unlit.
    DrawMouse(p, QRectF(30, 40, 112, 204),
              MouseStyle{.dim = screen == Screen::Failure, .lit = screen != Screen::Failure});
    Divider(p, QPointF(172, 0), QPointF(172, all.height()));
    // Comes after the panel and the divider, so the strip runs unbroken over the full width.
    p.fillRect(QRectF(0, 0, all.width(), 3), colour::kAccent);

    Text(p, QRectF(187, 18, 260, 26), QStringLiteral("FIRMWARE UPDATE"), Font(18, QFont::Bold, 1.4),
         colour::kText);
    p.fillRect(QRectF(187, 47, 36, 3), colour::kAccent);
}

// Outlines the whole window. A pen 1 wide is centred on its path, so the inset of 0.5 puts the
// line wholly inside the picture; on the bare edge half of it would be cut off.
void DrawEdge(QPainter& p)
{
    const QRectF all(0, 0, updater_window::kSize.width, updater_window::kSize.height);
    p.save();
    p.setPen(QPen(QColor(70, 70, 70), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(all.adjusted(0.5, 0.5, -0.5, -0.5));
    p.restore();
}

// A version's label, right-aligned before the place where the window draws the value.
void VersionLabel(QPainter& p, const QRectF& value, const QString& text)
{
    // The box runs from x 180 to 4 before the value: 180 + (left - 184) = left - 4. A value at 340
    // gives a width of 156, ending at 336. The value must therefore start right of 184.
    Text(p, QRectF(180, value.center().y() - 9, value.left() - 184, 18), text, Font(12),
         colour::kTextDim, Qt::AlignRight | Qt::AlignVCenter);
    ValueSlot(p, value);
}

void DrawReady(QPainter& p, Paint state)
{
    const QRectF current = ToRectF(updater_window::kReadyCurrentVersion.rect);
    const QRectF latest = ToRectF(updater_window::kReadyLatestVersion.rect);
    VersionLabel(p, current, QStringLiteral("Current firmware version:"));
    VersionLabel(p, latest, QStringLiteral("Latest firmware version:"));

    const QRectF track = ToRectF(updater_window::kReadyProgress.rect);
    // Only the pressed picture shows the bar, and shows it full; the normal and hover pictures
    // show the empty track. The bar thus comes with the pressed buttons in one picture.
    if (state == Paint::Pressed) {
        QLinearGradient fill(track.topLeft(), track.topRight());
        fill.setColorAt(0, colour::kAccentPressed);
        fill.setColorAt(1, colour::kAccentHover);
        p.fillRect(track, fill);
    } else {
        p.fillRect(track, QColor(10, 10, 10));
        // A darker top line and a lighter bottom line make the track look sunken; they must follow
        // the fill, which would cover them.
        p.fillRect(QRectF(track.left(), track.top(), track.width(), 1), QColor(6, 6, 6));
        p.fillRect(QRectF(track.left(), track.bottom() - 1, track.width(), 1), QColor(48, 48, 48));
    }
    Text(p, QRectF(187, 158, 260, 30),
         QStringLiteral("Keep the mouse connected until the update is done."), Font(11),
         colour::kTextMuted, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap);
    PrimaryButton(p, ToRectF(updater_window::kReadyUpdate.rect), QStringLiteral("UPDATE"), state,
                  13);
    SecondaryButton(p, ToRectF(updater_window::kReadyCancel.rect), QStringLiteral("CANCEL"), state,
                    13);
}

void DrawSuccess(QPainter& p, Paint state)
{
    IconCheckCircle(p, QRectF(187, 66, 26, 26), colour::kSuccess);
    Text(p, QRectF(222, 66, 220, 26), QStringLiteral("UPDATE COMPLETE"), Font(15, QFont::Bold, 1.2),
         colour::kSuccess);
    VersionLabel(p, ToRectF(updater_window::kSuccessCurrentVersion.rect),
                 QStringLiteral("Current firmware version:"));
    // This text needs the word-wrap flag, as it has no line break of its own.
    Text(p, QRectF(187, 140, 260, 40),
         QStringLiteral("Your VX7 runs the new firmware and is ready to use."), Font(12),
         colour::kTextMuted, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap);
    PrimaryButton(p, ToRectF(updater_window::kSuccessOk.rect), QStringLiteral("OK"), state, 13);
}

void DrawFailure(QPainter& p, Paint state)
{
    IconWarning(p, QRectF(187, 64, 30, 28), colour::kAccent, colour::kOnAccent);
    Text(p, QRectF(226, 66, 220, 26), QStringLiteral("UPDATE ERROR"), Font(15, QFont::Bold, 1.2),
         colour::kAccent);
    // This box overlaps the next one, which starts 26 lower. Both texts are aligned to the top, so
    // this one has to stay on a single line.
    Text(p, QRectF(187, 106, 255, 84), QStringLiteral("The update tool has met an error."),
         Font(13), colour::kText, Qt::AlignLeft | Qt::AlignTop);
    Text(p, QRectF(187, 132, 255, 60),
         QStringLiteral("Please reconnect the device\nand restart the tool."), Font(13),
         colour::kTextDim, Qt::AlignLeft | Qt::AlignTop);
    PrimaryButton(p, ToRectF(updater_window::kFailureOk.rect), QStringLiteral("OK"), state, 13);
}

// The frame comes first because its surface covers the whole window, and the edge last so that
// neither the panel nor the accent strip hides it.
void DrawUpdater(QPainter& p, Screen screen, Paint state)
{
    DrawFrame(p, screen);
    switch (screen) {
        case Screen::Ready:
            DrawReady(p, state);
            break;
        case Screen::Success:
            DrawSuccess(p, state);
            break;
        case Screen::Failure:
            DrawFailure(p, state);
            break;
    }
    DrawEdge(p);
}

}  // namespace

// Looks the id up among the pictures of the layout's screens and draws the match. An id that
// matches none gives the prepared canvas with nothing drawn on it.
QImage RenderUpdaterPicture(int id)
{
    QImage image = NewCanvas(updater_window::kSize);
    QPainter p(&image);
    Prepare(p);
    for (const updater_window::Screen& screen : updater_window::kScreens) {
        // The normal picture's id identifies the screen. Whatever is neither Ready nor Success
        // counts as Failure, so a further screen in the layout would need its own case here.
        const Screen which =
            screen.normalPicture == updater_window::kReady.normalPicture     ? Screen::Ready
            : screen.normalPicture == updater_window::kSuccess.normalPicture ? Screen::Success
                                                                             : Screen::Failure;
        if (id == screen.normalPicture) DrawUpdater(p, which, Paint::Normal);
        if (id == screen.hoverPicture) DrawUpdater(p, which, Paint::Hover);
        if (id == screen.pressedPicture) DrawUpdater(p, which, Paint::Pressed);
    }
    // Ends painting before the image is handed back; the painter itself is destroyed only after
    // the return value is made.
    p.end();
    return image;
}

}  // namespace vx7::artwork
