#pragma once

namespace quillory::Haptics {

// Desktops have no haptic engine: these keep the call sites of touch
// devices and do nothing.
inline void selectionClick() {}
inline void lightImpact() {}
inline void mediumImpact() {}
inline void heavyImpact() {}

}  // namespace quillory::Haptics
