#pragma once
// Each window of the configuration program drawn in one state, over the whole of its sheet.

#include <QPainter>

#include "kit.h"
#include "vx7/layout/sheets.h"

namespace vx7::artwork {

void DrawMainWindow(QPainter& p, Paint state);
void DrawButtonPage(QPainter& p, Paint state);
// The normal sheet is see-through where the step colours show.
void DrawSensorPage(QPainter& p, Paint state, bool seeThrough);
void DrawSupportPage(QPainter& p, Paint state);
void DrawHelpPage(QPainter& p, Paint state);
void DrawNoMousePage(QPainter& p);

enum class Message { RestoreDefaults, NoMouse, Error, ResetConfirm };
void DrawMessage(QPainter& p, Message message, Paint state);

void DrawColourPopup(QPainter& p, Paint state);
// The hotkey popup's sheets differ by more than a state: the pressed one also ticks the boxes.
void DrawHotkeyPopup(QPainter& p, layout::SheetId sheet);

}  // namespace vx7::artwork
