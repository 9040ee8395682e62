#pragma once

// Enter presses the focused button, as Space does. Qt's push and tool buttons answer Enter only
// inside a QDialog; our pages and dialogs are plain widgets, so without this a keyboard user
// who tabbed to "Save server" or "Unlock Mirun" would press Enter and see nothing happen.

class QKeyEvent;
class QWidget;

namespace mirun::ui {

// When `event` is Enter (main or keypad) and the focus is on an enabled push or tool button
// inside `scope`, clicks it and returns true. Switches and chips (checkable buttons) keep
// toggling with Space only, as check boxes do.
bool pressFocusedButton(const QWidget* scope, const QKeyEvent* event);

} // namespace mirun::ui
