#pragma once

// One saved snippet in the list: its name and its command, tapped to insert it, with a menu to
// edit or delete it. The row only reports what was asked of it; the page that holds it runs the
// action from its own position, which outlives the row (any change rebuilds the list).

#include "core/models/snippet.h"
#include "ui/common/tap_row.h"

#include <QWidget>

class QAction;
class QMenu;
class QToolButton;

namespace mirun::ui {

class ElidedLabel;

class SnippetRow : public TapRow {
    Q_OBJECT

public:
    explicit SnippetRow(Snippet snippet, QWidget* parent = nullptr);

    const Snippet& snippet() const { return m_snippet; }
    QString title() const;
    QString subtitle() const;
    QToolButton* menuButton() const { return m_menuButton; }
    QMenu* menu() const { return m_menu; }
    QAction* editAction() const { return m_edit; }
    QAction* deleteAction() const { return m_delete; }

signals:
    void activated(const Snippet& snippet);
    void editRequested(const Snippet& snippet);
    void deleteRequested(const Snippet& snippet);

private:
    Snippet m_snippet;
    ElidedLabel* m_title;
    ElidedLabel* m_subtitle;
    QToolButton* m_menuButton;
    QMenu* m_menu;
    QAction* m_edit;
    QAction* m_delete;
};

// What the list shows when there is no snippet: a title and a line of explanation.
class EmptySnippetsRow : public QWidget {
    Q_OBJECT

public:
    explicit EmptySnippetsRow(QWidget* parent = nullptr);

    QString title() const;
    QString subtitle() const;

private:
    ElidedLabel* m_title;
    ElidedLabel* m_subtitle;
};

} // namespace mirun::ui
