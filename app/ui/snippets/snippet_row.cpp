/*
 * Builds the rows of the snippet list: one for a saved snippet with its actions menu, and one to
 * show when there are none. SnippetRow changes no data itself; a tap or a menu choice emits a
 * signal carrying its own copy of the snippet, and the receiver acts on it. Both rows arrange
 * their two labels through textColumn().
 */
#include "ui/snippets/snippet_row.h"

#include "ui/appearance/app_theme.h"
#include "ui/common/tap_row.h"
#include "ui/session_card/elided_label.h"
#include "ui/snippets/snippet_actions.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace mirun::ui {
namespace {

// The returned layout has no parent yet. The caller has to add it to a widget's layout, which then
// takes over the layout and gives the labels their parent widget.
QVBoxLayout* textColumn(ElidedLabel* title, ElidedLabel* subtitle)
{
    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(3);
    for (ElidedLabel* label : {title, subtitle}) {
        // Without this the labels would receive the clicks made on the text, and not the row
        // beneath them.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        texts->addWidget(label);
    }
    return texts;
}

} // namespace

// The parameter is moved into m_snippet, so the body and the lambdas have to read the member; the
// parameter no longer holds the text.
SnippetRow::SnippetRow(Snippet snippet, QWidget* parent)
    : TapRow(parent)
    , m_snippet(std::move(snippet))
{
    const AppTheme& theme = appTheme();
    setObjectName(QStringLiteral("snippetRow"));
    connect(this, &TapRow::tapped, this, [this] { emit activated(m_snippet); });
    setMinimumHeight(theme.metrics.minimumRowHeight + 16);
    // Screen readers get the full name and command from here, even where the labels have to
    // shorten them.
    setAccessibleName(m_snippet.name);
    setAccessibleDescription(m_snippet.command);

    m_title = new ElidedLabel(m_snippet.name, theme.listTitleFont(),
                              QColor::fromRgba(theme.palette.text), 1);
    m_title->setObjectName(QStringLiteral("snippetTitle"));
    // The command as it will be typed, in the terminal's face.
    m_subtitle = new ElidedLabel(m_snippet.command, AppTheme::monoFont(13.5),
                                 QColor::fromRgba(theme.palette.mutedText), 2);
    m_subtitle->setObjectName(QStringLiteral("snippetCommand"));
    m_subtitle->setLineHeight(1.3);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(18, 10, 6, 10);
    layout->setSpacing(12);
    // The stretch gives the texts all spare width, while the menu button, added without one, keeps
    // to its own size at the end.
    layout->addLayout(textColumn(m_title, m_subtitle), 1);

    // Owned by the row, so the menu and the two actions it creates are destroyed together with it.
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("snippetActionsMenu"));
    m_edit = m_menu->addAction(SnippetTexts::edit);
    m_edit->setObjectName(QStringLiteral("editSnippet"));
    m_delete = m_menu->addAction(SnippetTexts::remove);
    m_delete->setObjectName(QStringLiteral("deleteSnippet"));

    m_menuButton = rowMenuButton(m_menu, QStringLiteral("snippetActions"));
    layout->addWidget(m_menuButton, 0, Qt::AlignVCenter);

    // The menu actions have signals of their own, apart from activated(), so choosing Edit or
    // Delete does not also count as a tap on the row.
    connect(m_edit, &QAction::triggered, this, [this] { emit editRequested(m_snippet); });
    connect(m_delete, &QAction::triggered, this, [this] { emit deleteRequested(m_snippet); });
}

QString SnippetRow::title() const
{
    return m_title->text();
}

QString SnippetRow::subtitle() const
{
    return m_subtitle->text();
}

// Derives from plain QWidget and not TapRow, so this row has no tap signal and no menu. Its texts
// are constants from SnippetTexts, set once here.
EmptySnippetsRow::EmptySnippetsRow(QWidget* parent)
    : QWidget(parent)
{
    const AppTheme& theme = appTheme();
    setObjectName(QStringLiteral("noSnippets"));
    setAccessibleName(SnippetTexts::emptyTitle);
    setAccessibleDescription(SnippetTexts::emptySubtitle);
    m_title = new ElidedLabel(SnippetTexts::emptyTitle, theme.listTitleFont(),
                              QColor::fromRgba(theme.palette.text), 1);
    m_title->setObjectName(QStringLiteral("noSnippetsTitle"));
    m_subtitle = new ElidedLabel(SnippetTexts::emptySubtitle, theme.listSubtitleFont(),
                                 QColor::fromRgba(theme.palette.mutedText), 3);
    m_subtitle->setObjectName(QStringLiteral("noSnippetsSubtitle"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(18, 16, 18, 16);
    // The text column is the only item, so the side margins are equal here, unlike in SnippetRow,
    // where the button sits near the right edge.
    layout->addLayout(textColumn(m_title, m_subtitle), 1);
}

QString EmptySnippetsRow::title() const
{
    return m_title->text();
}

QString EmptySnippetsRow::subtitle() const
{
    return m_subtitle->text();
}

} // namespace mirun::ui
