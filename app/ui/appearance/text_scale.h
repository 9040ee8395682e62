#pragma once

// How much the interface's text scaling enlarges text: the application font's pixel size over
// the theme's own 14. Layout breakpoints are multiplied by it, so larger text switches to the
// compact forms earlier. Qt has no system text-scale factor of its own to read.

#include <QtGlobal>

namespace mirun::ui {

// 1 at the theme's size, and 1 when the size is unknown (0 or less).
qreal textScaleFor(int applicationTextPixels);
// The factor for the application font as it is set now.
qreal applicationTextScale();

} // namespace mirun::ui
