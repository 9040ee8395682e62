#pragma once

// A terminal page on a real workspace (memory stores) and a real session book, inside a shown
// window with a navigator whose first page stands for the screen that opened the terminal page.

#include "core/models/text_helpers.h"
#include "core/sessions/session_book.h"
#include "core/ssh/connection_failures.h"
#include "core/ssh/ssh_connection.h"
#include "core/storage/workspace.h"
#include "core/trust/trust_failures.h"
#include "support/await.h"
#include "support/sessions/session_waits.h"
#include "support/storage/memory_preferences_store.h"
#include "support/storage/memory_secure_store.h"
#include "ui/common/completion.h"
#include "ui/common/modal_route.h"
#include "ui/common/navigator.h"
#include "ui/root/scope.h"
#include "ui/terminal_screen/terminal_screen.h"
#include "ui/ui_test_window.h"

#include <QCoreApplication>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace mirun::testing {

// Ends every dial with the failure it was made with, as the connector would report it.
class FailingDialer : public SessionDialer {
public:
    explicit FailingDialer(std::function<std::exception_ptr()> failure)
        : m_failure(std::move(failure))
    {}

    QCoro::Task<std::unique_ptr<SshConnection>> dial(Host, std::shared_ptr<ConnectAttempt>) override
    {
        ++dials;
        std::rethrow_exception(m_failure());
        co_return std::unique_ptr<SshConnection>();
    }

    int dials = 0;

private:
    std::function<std::exception_ptr()> m_failure;
};

inline const QString rememberedFingerprint =
    QStringLiteral("SHA256:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA");
inline const QString presentedFingerprint =
    QStringLiteral("SHA256:nThbg6kXUpJWGl7E1IGOCspRomTxdCARLviKw6E5SY8");

// A changed host key, as the trust store reports it.
inline FailingDialer changedKeyDialer()
{
    return FailingDialer([] {
        return std::make_exception_ptr(HostKeyChanged(rememberedFingerprint, presentedFingerprint));
    });
}

// Keeps every dial waiting until released, so tabs stay connecting; released dials fail as
// unreachable. Going away releases them, as a real dial ends when its connection goes: a dial
// left waiting would hold its connection flow suspended for good.
class WaitingDialer : public SessionDialer {
public:
    ~WaitingDialer() override { release(); }

    QCoro::Task<std::unique_ptr<SshConnection>> dial(Host, std::shared_ptr<ConnectAttempt>) override
    {
        const ui::Completion<bool> gate = m_gate;
        co_await gate;
        throw SocketFailure(QStringLiteral("Connection refused"));
    }
    void release() { m_gate.complete(true); }

private:
    ui::Completion<bool> m_gate;
};

inline Host makeHost(const QString& label, const QString& address,
                     const QString& environment = QStringLiteral("Development"), bool tmux = false)
{
    Host host{
        .id = newId(), .endpoint = Endpoint(QStringLiteral("deploy"), address, 22), .label = label};
    host.environment = environment;
    host.tmux = tmux;
    return host;
}

class ScreenFixture {
public:
    explicit ScreenFixture(SessionDialer& dialer, QSize size = QSize(1280, 720),
                           PlatformServices services = {})
        : workspace(
              await(Workspace::load([store = preferences] { return store; }, DeviceVault(secure))))
        , book(
              dialer, [](Diagnostic) {}, [] { return 20; })
        , window(shownWindow(size))
        , navigator(new ui::Navigator)
        , home(new QWidget)
    {
        new ui::Scope(window.get(), workspace.get(), &book, std::move(services));
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(navigator);
        home->setObjectName(QStringLiteral("home"));
        navigator->setRoot(home);
    }

    ~ScreenFixture()
    {
        window.reset();
        settle();
    }

    ui::TerminalScreen* open()
    {
        screen = new ui::TerminalScreen;
        navigator->push(screen);
        settle();
        return screen;
    }

    // Tabs on "web 1" ... "web N".
    QList<SessionTab*> addTabs(int count)
    {
        QList<SessionTab*> tabs;
        for (int index = 0; index < count; ++index)
            tabs.append(book.add(makeHost(QStringLiteral("web %1").arg(index + 1),
                                          QStringLiteral("web%1.example").arg(index + 1))));
        return tabs;
    }

    void resizeWindow(int width)
    {
        window->resize(width, window->height());
        settle();
    }

    // The dialog open over the navigator, if any.
    template <typename Dialog = ui::ModalRoute> Dialog* dialog() const
    {
        for (ui::ModalRoute* route : navigator->modals()) {
            if (auto* found = qobject_cast<Dialog*>(route))
                return found;
        }
        return nullptr;
    }

    std::shared_ptr<MemoryPreferencesStore> preferences =
        std::make_shared<MemoryPreferencesStore>();
    std::shared_ptr<MemorySecureStore> secure = std::make_shared<MemorySecureStore>();
    std::unique_ptr<Workspace> workspace;
    SessionBook book;
    std::unique_ptr<QWidget> window;
    ui::Navigator* navigator;
    QWidget* home;
    ui::TerminalScreen* screen = nullptr;
};

} // namespace mirun::testing
