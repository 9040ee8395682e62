#include "ui/terminal_screen/terminal_screen.h"

#include <QVBoxLayout>

namespace mirun::ui {

TerminalScreen::TerminalScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("terminalScreen"));
    new QVBoxLayout(this);
}

} // namespace mirun::ui
