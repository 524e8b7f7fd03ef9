/*
 * Turns a sheet id into a finished image: the layout tables give its size, family and state, the
 * canvas and painter are set up to match, and the family picks the drawing function that fills it.
 */
#include "pictures.h"

#include "sheet_kit.h"
#include "window_pictures.h"

namespace vx7::artwork {

QImage RenderSheet(layout::SheetId id, int scale)
{
    const layout::SheetInfo& info = layout::Sheet(id);
    QImage image = NewCanvas(layout::SheetSize(id), scale);
    QPainter p(&image);
    Prepare(p);
    const Paint state = PaintOf(info.state);
    switch (info.family) {
        case layout::Family::MainWindow:
            DrawMainWindow(p, state);
            break;
        case layout::Family::SensorPage:
            // The comparison is true for one id, so the family's other sheets keep their grey
            // frames instead of see-through ones.
            DrawSensorPage(p, state, id == layout::SheetId::MSensorNormal);
            break;
        case layout::Family::NoMouseMessage:
            DrawMessage(p, Message::NoMouse, state);
            break;
        case layout::Family::ButtonPage:
            DrawButtonPage(p, state);
            break;
        case layout::Family::SupportPage:
            DrawSupportPage(p, state);
            break;
        case layout::Family::MessagePopup:
            DrawMessage(p, Message::RestoreDefaults, state);
            break;
        case layout::Family::ColourPopup:
            DrawColourPopup(p, state);
            break;
        case layout::Family::HelpPage:
            DrawHelpPage(p, state);
            break;
        case layout::Family::ErrorMessage:
            DrawMessage(p, Message::Error, state);
            break;
        case layout::Family::NoMousePage:
            DrawNoMousePage(p);
            break;
        case layout::Family::HotkeyPopup:
            // Takes the id rather than the paint state, unlike the other families.
            DrawHotkeyPopup(p, id);
            break;
        case layout::Family::ResetMessage:
            DrawMessage(p, Message::ResetConfirm, state);
            break;
    }
    // The painter has to let go of the image before it is returned.
    p.end();
    return image;
}

}  // namespace vx7::artwork
