#pragma once

#include <QMargins>

class QScrollArea;
class QWidget;

namespace mirun::ui {

// A scrolling area that holds `column` centred, no wider than `maximumWidth`, with `margins`
// around it: the body of a reading or form page on a wide window.
QScrollArea* centredScrollColumn(QWidget* column, int maximumWidth, QMargins margins);

} // namespace mirun::ui
