#pragma once

// What the snippet screens do: create or edit a snippet in the form dialog, delete one after
// asking, and insert one into a session after asking for its parameters. Every operation takes
// the screen position it runs from, reads the Workspace through the Scope above it, and does
// nothing more once that position has gone while a dialog was open.

#include "core/models/snippet.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

class QWidget;

namespace mirun {
class SessionTab;
}

namespace mirun::ui {

struct SnippetTexts {
    static inline const QString emptyTitle = QStringLiteral("No saved snippets");
    static inline const QString emptySubtitle =
        QStringLiteral("Save a command to use it in any open shell.");
    static inline const QString newSnippet = QStringLiteral("New snippet");
    static inline const QString editSnippet = QStringLiteral("Edit snippet");
    static inline const QString nameLabel = QStringLiteral("Name");
    static inline const QString commandLabel = QStringLiteral("Command");
    static inline const QString commandHint = QStringLiteral("journalctl -fu {{service}}");
    static inline const QString editorNote = QStringLiteral(
        "Use {{name}} for a shell argument. Mirun quotes each value when you insert it.");
    static inline const QString edit = QStringLiteral("Edit");
    static inline const QString remove = QStringLiteral("Delete");
    static inline const QString deleteTitle = QStringLiteral("Delete snippet?");
    static inline const QString deleteAction = QStringLiteral("Delete");
    static inline const QString insertAction = QStringLiteral("Insert");
    // Every parameter is set to this to check a command before it is saved.
    static inline const QString previewValue = QStringLiteral("preview");

    static QString insertNote(const QString& endpoint)
    {
        return QStringLiteral("Insert into ") + endpoint +
               QStringLiteral(". Press Enter in the terminal to run it.");
    }
};

// Opens "New snippet" (no snippet) or "Edit snippet"; a confirmed form is checked by rendering
// it with every parameter set to "preview" and then saved at the end of the list (an edited
// snippet keeps its id and moves to the end). A command that does not render is reported and
// nothing is saved.
QCoro::Task<> editSnippet(QWidget* context, std::optional<Snippet> snippet = std::nullopt);

// Asks "Delete snippet?" and, when confirmed, removes the snippet and saves.
QCoro::Task<> deleteSnippet(QWidget* context, Snippet snippet);

// Asks for the snippet's parameters (at once, without a dialog, when it has none) and types the
// command into the session as pasted text, without pressing Enter. True when the text was handed
// to the terminal. A session that is not online, or that disconnected or reconnected while the
// dialog was open, gets nothing and the user is told why.
QCoro::Task<bool> insertSnippet(QWidget* context, Snippet snippet, SessionTab* session);

} // namespace mirun::ui
