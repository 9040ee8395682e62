#include "ui/terminal_screen/terminal_pane.h"

namespace mirun::ui {

TerminalPane::TerminalPane(SessionTab* tab, QStringList keys, double fontSize, bool active, QWidget* parent)
    : QWidget(parent), m_tab(tab), m_keys(std::move(keys)), m_fontSize(fontSize), m_active(active)
{
}

void TerminalPane::setActive(bool active)
{
    m_active = active;
}

void TerminalPane::setPreferences(QStringList keys, double fontSize)
{
    m_keys = std::move(keys);
    m_fontSize = fontSize;
}

} // namespace mirun::ui
