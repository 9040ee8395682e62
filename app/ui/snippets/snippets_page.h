#pragma once

// The list of saved snippets. Without a target session it is the body of the home screen's
// Snippets tab and inserts into the session book's selected session; with a target it is the
// body of the terminal screen's "Insert snippet" page for that session and has its own
// "New snippet" button below the list. It reads the Workspace through the Scope above it and
// rebuilds whenever the workspace notifies a change.

#include "core/models/snippet.h"

#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class QPushButton;

namespace mirun {
class SessionTab;
class Workspace;
} // namespace mirun

namespace mirun::ui {

class EmptySnippetsRow;
class PanelRows;
class Scope;
class SnippetRow;

class SnippetsPage : public QWidget {
    Q_OBJECT

public:
    explicit SnippetsPage(SessionTab* target = nullptr, QWidget* parent = nullptr);

    SessionTab* target() const { return m_target.data(); }
    QList<SnippetRow*> rows() const;
    // The placeholder row, while the list is empty.
    EmptySnippetsRow* emptyRow() const;
    // Only with a target.
    QPushButton* newSnippetButton() const { return m_newSnippet; }

    // What tapping a row does: inserts the snippet into the target, or into the selected session.
    void insert(const Snippet& snippet);

signals:
    // The snippet's text was handed to the session's terminal.
    void inserted(SessionTab* session);

protected:
    bool event(QEvent* event) override;

private:
    void attach();
    void scheduleRebuild();
    void rebuild();

    bool m_hasTarget;
    QPointer<SessionTab> m_target;
    PanelRows* m_list;
    QPushButton* m_newSnippet = nullptr;
    QPointer<Scope> m_scope;
    QPointer<Workspace> m_workspace;
    QList<QMetaObject::Connection> m_connections;
    QList<Snippet> m_shown;
    bool m_built = false;
    QTimer m_rebuild;
};

} // namespace mirun::ui
