#pragma once

// Starting a tab's interactive shell on an authenticated connection: a login shell, a login
// shell in a start directory, or a tmux session named after the tab that survives the
// connection. Every shell runs on a pseudo-terminal of type "xterm-256color" with the terminal's
// size; no environment variables are sent.

#include "core/sessions/session_types.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace mirun {

class SshChannel;
class SshConnection;

struct RemoteShell {
    std::unique_ptr<SshChannel> session;
    ShellKind kind = ShellKind::fresh;
};

// Fails with ShellFormatError for a bad directory or tmux name (before any channel is opened),
// TmuxUnavailable when tmux neither creates nor finds the session, and with the connection's
// own failures otherwise.
QCoro::Task<RemoteShell> openShell(SshConnection& client, int columns,
                                   std::optional<QString> directory, int rows, QString tmuxName,
                                   bool tmux);

// Sends text to the shell's standard input as UTF-8 (snippets, pasted text).
void writeShell(SshChannel& session, const QString& text);

} // namespace mirun
