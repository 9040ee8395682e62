#pragma once

// A static help page that walks a first-time user through connecting to a hosting account.

#include <QWidget>

namespace mirun::ui {

// Pushes the guide as a full page on the navigator of `context`; returns at once.
void openConnectionGuide(QWidget* context);

} // namespace mirun::ui
