#pragma once
// What screen readers see of the skinned controls. The controls draw everything from pictures,
// so Qt's own accessible objects would call them nameless push buttons and empty widgets; these
// give each its role, its state and its value. Qt builds an accessible object only when an
// assistive tool asks for one, so none of this costs anything while no screen reader runs.

#include <QString>

class QWidget;
class QAccessibleInterface;
class QObject;

namespace vx7 {

// Installs the skin's accessible-object factory; idempotent, called by the skinned controls'
// constructors.
void InstallSkinAccessibility();

// The skin's factory itself (for a program that chains factories of its own).
QAccessibleInterface* SkinAccessibleFactory(const QString& className, QObject* object);

// A colour's name for screen readers: the palette's colours by name ("Red"), others as
// "#RRGGBB".
[[nodiscard]] QString ColourName(unsigned int rgb);

// Tells a running screen reader that the control's checked state changed; nothing when none
// runs.
void NotifyCheckedChanged(QWidget* control, bool checked);
// Tells a running screen reader that the control's value (a caption, a text, a position)
// changed.
void NotifyValueChanged(QWidget* control, const QString& value);

}  // namespace vx7
