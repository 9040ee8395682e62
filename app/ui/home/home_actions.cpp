/*
 * Carries out the home screen's commands as free functions that keep no state between calls. The
 * Workspace and the SessionBook are looked up through the Scope when needed, and the step that
 * needs them is skipped when there is none. Quick Connect passes from quick() through
 * newConnection() to openTab(); changes to saved servers go to the Workspace and their outcome to
 * reportWriteFailure().
 */
#include "ui/home/home_actions.h"

#include "core/sessions/session_book.h"
#include "core/storage/workspace.h"
#include "ui/common/confirm_dialog.h"
#include "ui/common/message_bar.h"
#include "ui/common/navigator.h"
#include "ui/common/write_failure.h"
#include "ui/host_form/host_form.h"
#include "ui/root/scope.h"
#include "ui/terminal_screen/terminal_screen.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QWidget>

#include <nlohmann/json.hpp>

Q_LOGGING_CATEGORY(lcHome, "mirun.ui.home")

namespace mirun::ui {
namespace {

Workspace* workspaceOf(const QWidget* context)
{
    const Scope* scope = context ? Scope::find(context) : nullptr;
    return scope ? scope->workspace() : nullptr;
}

SessionBook* bookOf(const QWidget* context)
{
    const Scope* scope = context ? Scope::find(context) : nullptr;
    return scope ? scope->book() : nullptr;
}

} // namespace

QCoro::Task<> quick(QWidget* context)
{
    QPointer<QWidget> position(context);
    std::optional<Host> host;
    try {
        QCoro::Task<std::optional<Host>> asking = showQuickConnect(context);
        host = co_await asking;
    } catch (const std::exception& error) {
        qCWarning(lcHome) << "Quick Connect failed:" << error.what();
        co_return;
    }
    // The context can be destroyed while the dialog is open, which sets the QPointer to null; an
    // empty optional leaves no host to connect to.
    if (!position || !host)
        co_return;
    newConnection(position, std::move(*host));
}

SessionTab* newConnection(QWidget* context, Host host)
{
    SessionBook* book = bookOf(context);
    if (!book)
        return nullptr;
    SessionTab* tab = book->add(std::move(host));
    openTab(context, tab);
    return tab;
}

void openTab(QWidget* context, SessionTab* tab)
{
    // The terminal screen is constructed without the tab, so the selection is made in the book
    // before the screen is pushed.
    if (SessionBook* book = bookOf(context))
        book->select(tab);
    if (Navigator* navigator = Navigator::of(context))
        navigator->push(new TerminalScreen);
}

void duplicateHost(QWidget* context, const Host& host)
{
    if (Workspace* workspace = workspaceOf(context))
        reportWriteFailure(context, workspace->saveHost(host.duplicate()));
}

void toggleFavorite(QWidget* context, const Host& host)
{
    Workspace* workspace = workspaceOf(context);
    if (!workspace)
        return;
    // The flag is changed in the host's JSON form and a new Host is read back from it, so the
    // caller's const host keeps its old value.
    nlohmann::ordered_json json = host.json();
    json["favorite"] = !host.favorite;
    reportWriteFailure(context, workspace->saveHost(Host::fromJson(json)));
}

QCoro::Task<> deleteHost(QWidget* context, Host host)
{
    QPointer<QWidget> position(context);
    QCoro::Task<bool> asking =
        confirm(context, HomeTexts::removeTitle, host.name(), HomeTexts::removeAction);
    const bool confirmed = co_await asking;
    if (!confirmed || !position)
        co_return;
    // Looked up only after the answer, so no Workspace pointer is held across the wait.
    Workspace* workspace = workspaceOf(position);
    if (!workspace)
        co_return;
    // Compares ids rather than whole hosts, so an entry whose other fields changed during the wait
    // is removed too.
    workspace->hosts().removeIf([&](const Host& saved) { return saved.id == host.id; });
    co_await reportWriteFailure(position, workspace->persist());
}

QCoro::Task<> editSavedHost(QWidget* context, Host host)
{
    try {
        QCoro::Task<std::optional<Host>> form = editHost(context, std::move(host));
        // The returned host is not used here; awaiting the task rethrows an exception from the
        // form inside this try.
        co_await form;
    } catch (const std::exception& error) {
        qCWarning(lcHome) << "The server form failed:" << error.what();
    }
}

QCoro::Task<> addServer(QWidget* context)
{
    try {
        QCoro::Task<std::optional<Host>> form = editHost(context);
        co_await form;
    } catch (const std::exception& error) {
        qCWarning(lcHome) << "The server form failed:" << error.what();
    }
}

} // namespace mirun::ui
