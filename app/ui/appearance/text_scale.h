#pragma once

// How much the interface's text scaling enlarges text: the application font's pixel size over
// the theme's own 14. Layout breakpoints are multiplied by it, so larger text switches to the
// compact forms earlier. The theme sizes its fonts by the operating system's text size
// setting (platform/system_text_scale), so that setting is what the factor follows.

#include <QtGlobal>

namespace mirun::ui {

// 1 at the theme's size, and 1 when the size is unknown (0 or less).
qreal textScaleFor(int applicationTextPixels);
// The factor for the application font as it is set now: the one answer every screen asks.
qreal applicationTextScale();

// The operating system's text size that the theme's fonts are scaled by; 1 until set. Set it
// before the theme is applied (applyAppTheme, or applyTextScale for a change while running).
void setSystemTextScale(qreal factor);
qreal systemTextScale();

} // namespace mirun::ui
