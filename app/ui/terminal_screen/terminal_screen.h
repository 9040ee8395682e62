#pragma once

// The page on which the user works in the open sessions: the connection header, the tab strip,
// the connection banner and one terminal pane per tab, of which only the active one is shown.
// It reads the SessionBook and the Workspace from the Scope and follows their changes.

#include <QWidget>

namespace mirun::ui {

class TerminalScreen : public QWidget {
    Q_OBJECT

public:
    explicit TerminalScreen(QWidget* parent = nullptr);
};

} // namespace mirun::ui
