#pragma once

// A window with a navigator under a Scope that holds a real Workspace (over in-memory stores) and
// a real SessionBook whose tabs go offline at once, for driving the host form as a user would.

#include "core/sessions/session_book.h"
#include "core/storage/workspace.h"
#include "support/await.h"
#include "support/sessions/test_dialers.h"
#include "support/storage/memory_preferences_store.h"
#include "support/storage/memory_secure_store.h"
#include "ui/common/navigator.h"
#include "ui/host_form/form_field.h"
#include "ui/host_form/host_form.h"
#include "ui/host_form/host_form_page.h"
#include "ui/host_form/quick_connect_dialog.h"
#include "ui/root/scope.h"
#include "ui/ui_test_window.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace mirun::testing {

class HostFormFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        workspace = await(Workspace::load([this] { return preferences; }, DeviceVault(secure)));
        window = shownWindow(windowSize);
        new ui::Scope(window.get(), workspace.get(), &book, {});
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        navigator = new ui::Navigator;
        layout->addWidget(navigator);
        home = new QWidget;
        home->setObjectName(QStringLiteral("home"));
        navigator->setRoot(home);
        settle();
    }

    static Host savedHost(const QString& address,
                          const QString& id = QStringLiteral("00000000000000a1"))
    {
        Host host{.id = id, .endpoint = Endpoint::parse(address)};
        host.label = QStringLiteral("Web");
        host.group = QStringLiteral("Edge");
        host.environment = QStringLiteral("Staging");
        return host;
    }

    // Opens the page for `host` (none: a new server) and answers the form on it.
    ui::HostForm* openPage(std::optional<Host> host = std::nullopt, bool lockEndpoint = false)
    {
        pageResult.emplace(ui::editHost(home, std::move(host), lockEndpoint));
        settle();
        auto* page = qobject_cast<ui::HostFormPage*>(navigator->currentPage());
        return page ? page->form() : nullptr;
    }

    ui::QuickConnectDialog* openQuickConnect()
    {
        quickResult.emplace(ui::showQuickConnect(home));
        settle();
        return navigator->findChild<ui::QuickConnectDialog*>();
    }

    std::optional<Host> pageOutcome() { return await(std::move(*pageResult)); }

    // Presses "Save server" and waits for what the page closes with.
    std::optional<Host> save(ui::HostForm* form)
    {
        QTest::mouseClick(form->submitButton(), Qt::LeftButton);
        return pageOutcome();
    }
    std::optional<Host> quickOutcome() { return await(std::move(*quickResult)); }

    static void type(ui::FormField* field, const QString& text) { field->input()->setText(text); }

    QSize windowSize{1280, 720};
    std::shared_ptr<MemoryPreferencesStore> preferences =
        std::make_shared<MemoryPreferencesStore>();
    std::shared_ptr<MemorySecureStore> secure = std::make_shared<MemorySecureStore>();
    std::unique_ptr<Workspace> workspace;
    test::UnreachableDialer dialer;
    SessionBook book{dialer, [](Diagnostic) {}, [] { return 20; }};
    std::optional<QCoro::Task<std::optional<Host>>> pageResult;
    std::optional<QCoro::Task<std::optional<Host>>> quickResult;
    // Declared last: the window (and every screen in it) goes before the objects it shows.
    std::unique_ptr<QWidget> window;
    ui::Navigator* navigator = nullptr;
    QWidget* home = nullptr;
};

} // namespace mirun::testing
