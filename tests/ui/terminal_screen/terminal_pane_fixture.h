#pragma once

// A terminal pane on a real SessionBook and Workspace, inside a shown window with a Scope and a
// navigator (so dialogs and messages have a host). Offline tabs come from a dialer that fails
// at once; online tabs from the test sshd.

#include "core/sessions/session_book.h"
#include "core/storage/workspace.h"
#include "core/terminal/buffer.h"
#include "support/await.h"
#include "support/sessions/session_waits.h"
#include "support/sessions/test_dialers.h"
#include "support/storage/memory_preferences_store.h"
#include "support/storage/memory_secure_store.h"
#include "ui/common/message_bar.h"
#include "ui/common/navigator.h"
#include "ui/root/scope.h"
#include "ui/terminal/terminal_view.h"
#include "ui/terminal_screen/terminal_pane.h"
#include "ui/ui_test_window.h"

#include <QCoreApplication>
#include <QVBoxLayout>

#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace mirun::test {

using mirun::testing::waitUntil;

struct PaneFixture {
    std::shared_ptr<testing::MemoryPreferencesStore> preferences =
        std::make_shared<testing::MemoryPreferencesStore>();
    std::shared_ptr<testing::MemorySecureStore> secure =
        std::make_shared<testing::MemorySecureStore>();
    std::unique_ptr<Workspace> workspace =
        testing::await(Workspace::load([this] { return preferences; }, DeviceVault(secure)));
    std::unique_ptr<SessionDialer> dialer;
    std::unique_ptr<SessionBook> book;
    // Declared last: the window and its panes go before the book and its tabs.
    std::unique_ptr<QWidget> window;
    ui::Navigator* navigator = nullptr;
    QWidget* page = nullptr;

    explicit PaneFixture(
        std::unique_ptr<SessionDialer> sessionDialer = std::make_unique<UnreachableDialer>(),
        QSize size = QSize(900, 640))
        : dialer(std::move(sessionDialer))
    {
        book = std::make_unique<SessionBook>(
            *dialer, [](Diagnostic) {}, [] { return 20; });
        window = testing::shownWindow(size);
        new ui::Scope(window.get(), workspace.get(), book.get(), PlatformServices{});
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        navigator = new ui::Navigator;
        layout->addWidget(navigator);
        page = new QWidget;
        page->setObjectName(QStringLiteral("terminalPage"));
        new QVBoxLayout(page);
        page->layout()->setContentsMargins(0, 0, 0, 0);
        navigator->setRoot(page);
    }

    ~PaneFixture()
    {
        window.reset();
        book.reset();
    }

    // A tab that has failed to connect (for the unreachable dialer) or is online.
    SessionTab* addTab(const Endpoint& endpoint, SessionStatus until = SessionStatus::offline)
    {
        static int count = 0;
        Host host{QStringLiteral("%1").arg(++count, 16, 16, QLatin1Char('0')), endpoint};
        SessionTab* tab = book->add(host);
        waitUntil([&] { return tab->status() == until; });
        return tab;
    }
    SessionTab* addOfflineTab(const QString& name = QStringLiteral("alpha.example"))
    {
        return addTab(Endpoint(QStringLiteral("root"), name, 22));
    }

    ui::TerminalPane* addPane(SessionTab* tab, double fontSize = 14, bool active = true)
    {
        auto* pane = new ui::TerminalPane(tab, {}, fontSize, active);
        page->layout()->addWidget(pane);
        pane->show();
        testing::settle();
        // The first frame and the scroll restore that follows it.
        EXPECT_TRUE(QTest::qWaitFor([pane] { return !pane->view()->framePending(); }));
        testing::settle();
        return pane;
    }

    QString messageText() const { return ui::MessageBar::of(navigator)->text(); }
};

} // namespace mirun::test
