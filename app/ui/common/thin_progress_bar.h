#pragma once

class QProgressBar;
class QWidget;

namespace mirun::ui {

// The app's one look for progress: a flat line of the given height, the accent colour on a
// quiet track, with no text. An empty range (0, 0) shows the moving busy chunk instead.
QProgressBar* thinProgressBar(int height, QWidget* parent = nullptr);

} // namespace mirun::ui
