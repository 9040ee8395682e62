#pragma once

// How the settings screen opens its secondary pages.

#include <QString>

class QWidget;

namespace mirun::ui {

class AppBarPage;

// Pushes a full page with a title bar showing `title` and `body` below it in a scrolling,
// centred column, onto the navigator of `context`. Answers the page, or null when `context`
// has no navigator (the body is deleted then).
AppBarPage* _page(QWidget* context, const QString& title, QWidget* body);

// A full page with a title bar that paints an opaque background in the window colour.
AppBarPage* opaquePage(const QString& title);

// The widest a settings column grows on a wide window.
inline constexpr int settingsColumnWidth = 720;

} // namespace mirun::ui
