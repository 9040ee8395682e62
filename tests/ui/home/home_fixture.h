#pragma once

// A home screen as the application shows it: a window with the Scope over a real Workspace
// (memory stores) and a real SessionBook whose connections fail at once, a navigator, and Home
// as its root page.

#include "core/sessions/session_book.h"
#include "core/storage/workspace.h"
#include "support/await.h"
#include "support/sessions/session_waits.h"
#include "support/sessions/test_dialers.h"
#include "support/storage/memory_preferences_store.h"
#include "support/storage/memory_secure_store.h"
#include "ui/common/navigator.h"
#include "ui/home/home.h"
#include "ui/home/host_tile.h"
#include "ui/home/hosts_page.h"
#include "ui/root/scope.h"
#include "ui/ui_test_window.h"

#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace mirun::testing {

inline Host savedHost(const QString& id, const QString& label, const QString& address,
                      const QString& group = {}, bool favorite = false,
                      const QString& environment = QStringLiteral("Development"))
{
    Host host{id, Endpoint::parse(address)};
    host.label = label;
    host.group = group;
    host.favorite = favorite;
    host.environment = environment;
    return host;
}

// Types a command line into a session's shell once its line editor reads (bash switches
// bracketed paste on then; keys sent earlier can be lost while bash sets up its terminal) and
// presses Enter.
inline void runInShell(SessionTab& tab, const QString& command)
{
    waitUntil([&tab] { return tab.terminal().terminal().bracketedPaste(); });
    tab.terminal().textInput(command);
    tab.terminal().keyInput(TerminalKey::enter, false, false, false);
}

// Four servers in the groups infra, Infra and none, one of them in production.
inline QList<Host> groupedServers()
{
    return {
        savedHost(QStringLiteral("a1"), QStringLiteral("api-1"), QStringLiteral("deploy@10.0.0.5"),
                  QStringLiteral("infra")),
        savedHost(QStringLiteral("a2"), QStringLiteral("api-2"), QStringLiteral("deploy@10.0.0.6"),
                  QStringLiteral("infra")),
        savedHost(QStringLiteral("db"), QStringLiteral("db"), QStringLiteral("root@db.example.org"),
                  QStringLiteral("Infra"), false, QStringLiteral("Production")),
        savedHost(QStringLiteral("nl"), QString(), QStringLiteral("me@bastion.example.org")),
    };
}

inline QStringList tileTitles(const ui::HostsPage* page)
{
    QStringList titles;
    for (const ui::HostTile* tile : page->tiles())
        titles.append(tile->title());
    return titles;
}

inline ui::HostTile* tileFor(const ui::HostsPage* page, const QString& id)
{
    for (ui::HostTile* tile : page->tiles()) {
        if (tile->host().id == id)
            return tile;
    }
    return nullptr;
}

inline void typeSearch(ui::HostsPage* page, const QString& text)
{
    page->searchField()->clear();
    QTest::keyClicks(page->searchField(), text);
    settle();
}

struct HomeFixture {
    explicit HomeFixture(QSize size = QSize(1280, 720), SessionDialer* dialer = nullptr)
        : book(
              dialer ? *dialer : unreachable, [this](Diagnostic kind) { workspace->log(kind); },
              [] { return 20; })
    {
        window = shownWindow(size);
        new ui::Scope(window.get(), workspace.get(), &book, PlatformServices{});
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        navigator = new ui::Navigator;
        layout->addWidget(navigator);
        home = new ui::Home;
        navigator->setRoot(home);
        settle();
    }

    ~HomeFixture()
    {
        window.reset();
        settle();
    }

    void save(const QList<Host>& hosts)
    {
        workspace->hosts().append(hosts);
        await(workspace->persist());
        settle();
    }

    void resize(QSize size)
    {
        window->resize(size);
        settle();
    }

    std::shared_ptr<MemoryPreferencesStore> preferences =
        std::make_shared<MemoryPreferencesStore>();
    std::shared_ptr<MemorySecureStore> secure = std::make_shared<MemorySecureStore>();
    std::unique_ptr<Workspace> workspace =
        await(Workspace::load([this] { return preferences; }, DeviceVault(secure)));
    test::UnreachableDialer unreachable;
    SessionBook book;
    std::unique_ptr<QWidget> window;
    ui::Navigator* navigator = nullptr;
    ui::Home* home = nullptr;
};

} // namespace mirun::testing
