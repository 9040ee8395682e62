#pragma once

// The set of open sessions. The application root creates one SessionBook with a dialer (the
// Connector with the workspace's keys, trust store and prompts), the workspace's diagnostics log
// and its connection timeout; every screen reaches it through Scope and rebuilds when it emits
// changed().
// The book adds, selects, connects, reconnects and closes tabs; a connection runs in three
// steps (the identity, the Connector's authenticated connection, the shell) and every failure
// ends up on the tab for the banner, never with the caller. Everything runs on the UI thread.

#include "core/models/host.h"
#include "core/sessions/session_dialer.h"
#include "core/sessions/session_tab.h"
#include "core/ssh/mobile_prompts.h"
#include "core/storage/diagnostic.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace mirun {

class Workspace;

class SessionBook : public QObject {
    Q_OBJECT

public:
    using DiagnosticLog = std::function<void(Diagnostic)>;
    // The connection timeout in seconds, read at each connection (it is a preference).
    using TimeoutSource = std::function<int()>;

    SessionBook(SessionDialer& dialer, DiagnosticLog log, TimeoutSource timeoutSeconds,
                QObject* parent = nullptr);
    // The application's book: it dials with the Connector over the workspace (keys, trust,
    // saved passwords, preferences), asks through the prompts, logs to the workspace's
    // diagnostics and reads the connection timeout from its preferences.
    SessionBook(Workspace& workspace, MobilePrompts& prompts, QObject* parent = nullptr);
    // Disconnects every tab.
    ~SessionBook() override;

    QList<SessionTab*> tabs() const;
    SessionTab* active() const { return m_active; }

    // Creates a tab for the host (optionally starting in the directory), appends and selects
    // it, and starts connecting it without waiting.
    SessionTab* add(Host host, std::optional<QString> directory = std::nullopt);
    // Makes the tab active; a tab that is not in the book changes nothing.
    void select(SessionTab* tab);
    // Connects or reconnects the tab. Completes when the attempt has ended (online, offline or
    // superseded); never fails: a failure is kept on the tab.
    QCoro::Task<> connect(SessionTab* tab);
    // Disconnects and removes the tab; when it was active, the last remaining tab becomes active.
    void close(SessionTab* tab);
    // After a profile edit: tabs of that host whose endpoint is unchanged take the new host.
    void updateProfile(const Host& host);
    // Disconnects every tab and drops them; the book stays usable but empty.
    void dispose();

signals:
    void changed();

private:
    SessionBook(std::unique_ptr<SessionDialer> dialer, Workspace& workspace, QObject* parent);

    // Static: the book may be gone when an attempt resumes; every step checks it first.
    static QCoro::Task<> runConnection(QPointer<SessionBook> book, QPointer<SessionTab> tab,
                                       int generation);
    void fail(SessionTab* tab, int generation, std::exception_ptr failure);
    void ended(SessionTab* tab, int generation);
    void wireShell(SessionTab& tab, int generation);
    bool owns(const SessionTab* tab) const;

    std::unique_ptr<SessionDialer> m_ownedDialer;
    SessionDialer& m_dialer;
    DiagnosticLog m_log;
    TimeoutSource m_timeoutSeconds;
    std::vector<std::unique_ptr<SessionTab>> m_tabs;
    QPointer<SessionTab> m_active;
};

} // namespace mirun
