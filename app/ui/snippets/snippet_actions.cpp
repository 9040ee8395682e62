/*
 * Runs the dialogs and the resulting changes for creating, editing, deleting and inserting
 * snippets. Each coroutine keeps the calling widget in a QPointer and tests it after its dialog,
 * before using it to find the Workspace or show a message. Editing and deleting change the
 * Workspace's list in memory first and then persist it. Inserting leaves the stored list alone and
 * works on a session instead.
 */
#include "ui/snippets/snippet_actions.h"

#include "core/models/ecma_text.h"
#include "core/models/text_helpers.h"
#include "core/sessions/session_tab.h"
#include "core/snippets/snippet_insertion.h"
#include "core/snippets/snippet_template.h"
#include "core/storage/workspace.h"
#include "ui/common/confirm_dialog.h"
#include "ui/common/form_dialog.h"
#include "ui/common/message_bar.h"
#include "ui/common/write_failure.h"
#include "ui/root/scope.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QWidget>

Q_LOGGING_CATEGORY(lcSnippets, "mirun.ui.snippets")

namespace mirun::ui {
namespace {

// Gives null both for a null context and for a widget with no Scope above it; callers then stop
// without a message.
Workspace* workspaceOf(const QWidget* context)
{
    const Scope* scope = context ? Scope::find(context) : nullptr;
    return scope ? scope->workspace() : nullptr;
}

} // namespace

QCoro::Task<> editSnippet(QWidget* context, std::optional<Snippet> snippet)
{
    QPointer<QWidget> position(context);
    QString name = snippet ? snippet->name : QString();
    QString command = snippet ? snippet->command : QString();
    std::optional<QString> refusal;
    // Each pass shows the form once. A refusal sets the alert text and goes round again;
    // cancelling, losing the widget or the Workspace, or a successful save ends the loop.
    for (;;) {
        const QList<FieldSpec> specs{
            FieldSpec{.label = SnippetTexts::nameLabel, .value = name},
            FieldSpec{.label = SnippetTexts::commandLabel,
                      .value = command,
                      .hint = SnippetTexts::commandHint},
        };
        QCoro::Task<std::optional<Answers>> asking =
            fields(position, snippet ? SnippetTexts::editSnippet : SnippetTexts::newSnippet, specs,
                   FormOptions{.note = SnippetTexts::editorNote, .alert = refusal});
        const std::optional<Answers> answers = co_await std::move(asking);
        if (!answers || !position)
            co_return;
        // When the snippet is refused below, the dialog comes back with what was typed and
        // says why: a long command is not lost to a pasted tab or line break, or a failed write.
        name = answers->values.value(0);
        command = answers->values.value(1);

        // Only the name is trimmed. The command is kept exactly as typed, since spaces in it may
        // matter to the shell.
        const Snippet record{
            .id = snippet ? snippet->id : newId(),
            .name = ecma::trimmed(name).toString(),
            .command = command,
        };
        QHash<QString, QString> preview;
        for (const QString& parameter : record.parameters())
            preview.insert(parameter, SnippetTexts::previewValue);
        // The rendered text is thrown away; what counts is whether render() throws. For
        // "journalctl -fu {{service}}" the map holds service = "preview".
        try {
            record.render(preview);
        } catch (const SnippetFormatError& error) {
            refusal = error.message();
            continue;
        }

        // Looked up after the dialog, so the save goes to the Workspace that the widget belongs to
        // now.
        Workspace* workspace = workspaceOf(position);
        if (!workspace)
            co_return;
        // Matched by id, so renaming still replaces the old record and another snippet with the
        // same name is untouched.
        workspace->snippets().removeIf([&](const Snippet& saved) { return saved.id == record.id; });
        workspace->snippets().append(record);
        try {
            co_await workspace->persist();
            co_return;
        } catch (const std::exception& error) {
            qCWarning(lcSnippets) << "Saving the snippet failed:" << error.what();
            // With the screen gone there is nowhere to reopen the form, and the log entry above is
            // the only report.
            if (!position)
                co_return;
            refusal = writeFailureText(error);
        }
    }
}

QCoro::Task<> deleteSnippet(QWidget* context, Snippet snippet)
{
    QPointer<QWidget> position(context);
    QCoro::Task<bool> asking =
        confirm(context, SnippetTexts::deleteTitle, snippet.name, SnippetTexts::deleteAction);
    const bool confirmed = co_await std::move(asking);
    if (!confirmed || !position)
        co_return;
    Workspace* workspace = workspaceOf(position);
    if (!workspace)
        co_return;
    // If the snippet left the list while the question was open, nothing matches and the list is
    // persisted as it stands.
    workspace->snippets().removeIf([&](const Snippet& saved) { return saved.id == snippet.id; });
    co_await reportWriteFailure(position, workspace->persist());
}

QCoro::Task<bool> insertSnippet(QWidget* context, Snippet snippet, SessionTab* session)
{
    QPointer<QWidget> position(context);
    std::optional<SnippetInsertion> insertion;
    try {
        // Must be created before the form opens. It ties the insertion to the session as it is
        // now, which lets insert() refuse if the shell disconnects or reconnects meanwhile; it
        // also spares the user filling in a form for a session that is not connected.
        insertion.emplace(session);
    } catch (const NoConnectedSession& failure) {
        message(context, failure.message());
        co_return false;
    }

    const QStringList names = snippet.parameters();
    QHash<QString, QString> values;
    if (!names.isEmpty()) {
        QList<FieldSpec> specs;
        for (const QString& name : names)
            specs.append(FieldSpec{.label = name});
        QCoro::Task<std::optional<Answers>> asking = fields(
            context, snippet.name, specs,
            FormOptions{.action = SnippetTexts::insertAction,
                        .note = SnippetTexts::insertNote(session->host().endpoint.display())});
        const std::optional<Answers> answers = co_await std::move(asking);
        if (!answers)
            co_return false;
        // The answers come in the order of the specs, which were built from names, so one index
        // serves both lists. value() gives an empty string for a missing answer where operator[]
        // would be out of range.
        for (qsizetype index = 0; index < names.size(); ++index)
            values.insert(names[index], answers->values.value(index));
    }
    // Also covers the case where the user confirmed the form but the screen has closed since:
    // nothing is typed.
    if (!position)
        co_return false;

    try {
        // Saving tested the command with "preview" as each value, so a format error is still
        // handled here, where the real values are used.
        insertion->insert(snippet, values);
    } catch (const ShellDisconnected& failure) {
        message(position, failure.message());
        co_return false;
    } catch (const SnippetFormatError& failure) {
        message(position, failure.message());
        co_return false;
    }
    co_return true;
}

} // namespace mirun::ui
