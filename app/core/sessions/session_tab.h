#pragma once

// One open session: a host, a terminal that outlives reconnections (so its scrollback
// survives), and at most one live connection with one shell channel. The SessionBook drives the
// tab's connections; the terminal screen reads the tab and keeps its own view state on it
// (scroll position, follow-output, zoom). The tab's generation is the guard against stale work:
// every disconnect advances it, and every continuation of a connection compares the generation
// it started under before touching the tab.

#include "core/models/host.h"
#include "core/sessions/phone_terminal.h"
#include "core/sessions/session_dialer.h"
#include "core/sessions/session_types.h"
#include "core/terminal/terminal_controller.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QString>

#include <exception>
#include <memory>
#include <optional>

namespace mirun {

class SshChannel;
class SshConnection;

class SessionTab : public QObject {
    Q_OBJECT

public:
    SessionTab(Host host, std::optional<QString> directory);
    // Tears the connection down; the tmux session on the server, if any, continues.
    ~SessionTab() override;

    const QString& id() const { return m_id; }
    const Host& host() const { return m_host; }
    const std::optional<QString>& directory() const { return m_directory; }
    PhoneTerminal& terminal() { return m_terminal; }
    const PhoneTerminal& terminal() const { return m_terminal; }
    // The selection and search highlights, kept with the tab so they survive tab switches.
    TerminalController& controller() { return m_controller; }

    SessionStatus status() const { return m_status; }
    // The failure that ended the last attempt; null while connecting, online, or after the shell
    // ended by itself.
    std::exception_ptr error() const { return m_error; }
    std::optional<ShellKind> shell() const { return m_shell; }
    SshConnection* client() const { return m_client.get(); }
    SshChannel* session() const { return m_session.get(); }
    ConnectAttempt* attempt() const { return m_attempt.get(); }
    int generation() const { return m_generation; }

    int rows() const { return m_terminal.terminal().rows(); }
    int columns() const { return m_terminal.terminal().columns(); }

    // The terminal view's state, kept here by the terminal screen across tab switches.
    double scrollOffset = 0;
    bool followOutput = true;
    std::optional<double> fontSize;

    // Tears down the connection: advances the generation (and the terminal's paste generation),
    // cancels the attempt, unhooks the terminal, drops the output subscriptions, closes the
    // channel and the client. The status does not change.
    void disconnect();

private:
    friend class SessionBook;

    QString m_id;
    Host m_host;
    std::optional<QString> m_directory;
    PhoneTerminal m_terminal;
    TerminalController m_controller{m_terminal.terminal()};
    SessionStatus m_status = SessionStatus::connecting;
    std::exception_ptr m_error;
    std::optional<ShellKind> m_shell;
    std::shared_ptr<ConnectAttempt> m_attempt;
    std::shared_ptr<SshConnection> m_client;
    std::shared_ptr<SshChannel> m_session;
    QList<QMetaObject::Connection> m_subscriptions;
    int m_generation = 0;
};

} // namespace mirun
