#pragma once
// What screen readers see of the pages' own controls: the bind menu as a menu whose entries are
// menu items.

namespace vx7 {

// Installs the factory; idempotent. Qt builds the accessible objects only when an assistive
// tool asks for them.
void InstallPagesAccessibility();

}  // namespace vx7
