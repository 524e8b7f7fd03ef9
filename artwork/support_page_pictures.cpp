// The support page: versions, update, download and the defaults.

#include "sheet_kit.h"
#include "vx7/layout/windows.h"
#include "window_pictures.h"

namespace vx7::artwork {

namespace support_page = layout::support_page;

namespace {

// The versions and their actions.
void DrawVersionCard(QPainter& p, Paint state)
{
    // The card covers x 40 to 520; the defaults card starts at 552, so the two stand 32 apart and
    // share top 66 and height 160.
    Card(p, QRectF(40, 66, 480, 160), 10);
    // The layout's rects place the rows: each title sits just above its value's vertical centre
    // and each note just below it, so the labels follow when the layout moves a value up or down.
    // Their x of 60 is fixed.
    const QRectF firmware = ControlRect(support_page::kFirmwareVersion);
    const QRectF software = ControlRect(support_page::kSoftwareVersion);
    Text(p, QRectF(60, firmware.center().y() - 16, 200, 16), QStringLiteral("FIRMWARE VERSION"),
         Font(12, QFont::Bold, 1.2), colour::kText);
    Text(p, QRectF(60, firmware.center().y() + 2, 210, 16),
         QStringLiteral("The program inside your mouse"), Font(11), colour::kTextMuted);
    Text(p, QRectF(60, software.center().y() - 16, 200, 16), QStringLiteral("SOFTWARE VERSION"),
         Font(12, QFont::Bold, 1.2), colour::kText);
    Text(p, QRectF(60, software.center().y() + 2, 210, 16),
         QStringLiteral("This configuration program"), Font(11), colour::kTextMuted);
    // The field reaches 8 past the value on both sides and is 26 high around its centre, whatever
    // height the layout gives the value.
    for (const QRectF& value : {firmware, software}) {
        Field(p, QRectF(value.left() - 8, value.center().y() - 13, value.width() + 16, 26), 13);
    }
    // Fixed between the two rows and 16 inside each card edge; unlike the labels it does not
    // follow the layout's rects.
    Divider(p, QPointF(56, 145), QPointF(504, 145));
    // Both buttons take the same state, so one hover or pressed picture shows them both that way.
    PrimaryButton(p, ControlRect(support_page::kUpdate), QStringLiteral("UPDATE"), state, 15);
    SecondaryButton(p, ControlRect(support_page::kDownload), QStringLiteral("DOWNLOAD"), state, 14);
}

void DrawDefaultsCard(QPainter& p, Paint state)
{
    // The right edge, 552 + 478 = 1030, is also where the row of step cards ends.
    Card(p, QRectF(552, 66, 478, 160), 10);
    IconRestore(p, QRectF(574, 88, 24, 24), colour::kAccent);
    Text(p, QRectF(608, 88, 300, 24), QStringLiteral("RESTORE DEFAULTS"),
         Font(12, QFont::Bold, 1.2), colour::kText);
    Body(p, QRectF(574, 122, 300, 80),
         QStringLiteral("Sets the buttons, CPI steps and sensor options of the active profile "
                        "back to their defaults and writes them to the mouse."),
         colour::kTextMuted);
    SecondaryButton(p, ControlRect(support_page::kDefault), QStringLiteral("DEFAULT"), state, 14);
}

// How a firmware update goes, in three numbered cards, and where DOWNLOAD leads.
void DrawUpdateSteps(QPainter& p)
{
    Caption(p, QRectF(40, 250, 400, 16), QStringLiteral("HOW TO UPDATE THE FIRMWARE"),
            colour::kTextDim);
    struct Step {
        QString title;
        QString text;
    };
    // The order is the order of the printed numbers. The count of three is repeated in the width
    // sum and in the loop bound, so a step added here needs both changed.
    const Step steps[] = {
        {QStringLiteral("Keep the mouse connected"),
         QStringLiteral("Plug the VX7 straight into a USB port of this computer.")},
        {QStringLiteral("Press UPDATE"),
         QStringLiteral("The firmware update tool opens and finds the mouse by itself.")},
        {QStringLiteral("Wait for the result"),
         QStringLiteral("Do not unplug the mouse until the tool reports that it is done.")},
    };
    // From the right edge 1030 go the left margin 40 and two gaps of 20, which leaves 950 or about
    // 316.7 a card. The cards start at 40, about 376.7 and about 713.3, and the last ends at 1030.
    const double cardWidth = (1030 - 40 - 2 * 20) / 3.0;
    for (int i = 0; i < 3; ++i) {
        const QRectF card(40 + i * (cardWidth + 20), 276, cardWidth, 150);
        Card(p, card, 10, QColor(30, 30, 30));
        Text(p, QRectF(card.left() + 20, card.top() + 14, 60, 48), QString::number(i + 1),
             Font(40, QFont::Black), colour::kAccent);
        Text(p, QRectF(card.left() + 20, card.top() + 70, cardWidth - 40, 20), steps[i].title,
             Font(14, QFont::Bold), colour::kText);
        // The box ends at 96 + 48 = 144, just inside the card's height of 150.
        Body(p, QRectF(card.left() + 20, card.top() + 96, cardWidth - 40, 48), steps[i].text,
             colour::kTextMuted);
    }
    IconDownload(p, QRectF(40, 452, 18, 18), colour::kTextMuted);
    Text(p, QRectF(66, 452, 900, 18),
         QStringLiteral("DOWNLOAD opens the downloads page of our support site with the newest "
                        "software and firmware."),
         Font(12), colour::kTextMuted);
}

}  // namespace

void DrawSupportPage(QPainter& p, Paint state)
{
    // The surface goes first because it lies under the rest. The steps take no state and look the
    // same in each picture.
    PageSurface(p, support_page::kSize);
    Title(p, QRectF(40, 18, 600, 34), QStringLiteral("SUPPORT & UPDATE"));
    DrawVersionCard(p, state);
    DrawDefaultsCard(p, state);
    DrawUpdateSteps(p);
}

}  // namespace vx7::artwork
