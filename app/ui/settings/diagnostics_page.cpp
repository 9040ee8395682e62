/*
 * Shows the workspace's diagnostic events in one label, which rebuild refills as a whole, falling
 * back to a fixed text when there are none.
 */
#include "ui/settings/diagnostics_page.h"

#include "core/storage/workspace.h"
#include "ui/appearance/app_theme.h"
#include "ui/common/panel.h"

#include <QLabel>
#include <QVBoxLayout>

namespace mirun::ui {

DiagnosticsPage::DiagnosticsPage(QWidget* parent)
    : SettingsBody(parent)
    , m_log(new QLabel(emptyText))
{
    setObjectName(QStringLiteral("diagnosticsPage"));
    m_log->setObjectName(QStringLiteral("diagnosticsLog"));
    // Keeps any markup characters in an event literal.
    m_log->setTextFormat(Qt::PlainText);
    m_log->setWordWrap(true);
    m_log->setFont(AppTheme::monoFont(14));
    m_log->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Must follow setTextInteractionFlags, which sets a click-only focus policy of its own;
    // without this line Tab would not reach the text.
    m_log->setFocusPolicy(Qt::StrongFocus);
    m_log->setContentsMargins(16, 14, 16, 14);
    m_log->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 0);
    column->addWidget(new Panel(m_log));
    column->addStretch(1);
}

void DiagnosticsPage::rebuild()
{
    // Having no workspace is treated like having no events.
    const Workspace* current = workspace();
    const QStringList events = current ? current->diagnostics() : QStringList();
    m_log->setText(events.isEmpty() ? emptyText : events.join(QStringLiteral("\n\n")));
}

} // namespace mirun::ui
