/*
 * Builds the window, workspace and settings page anew for each test and offers helpers that look
 * at what the navigator shows at that moment. Lookups such as currentPage() and shownMessage()
 * read once, so they come after a settle(), while the waitFor helpers poll until their condition
 * holds or time runs out. Tests keep the same store and service objects that the program code was
 * given, so they can change an answer or inspect a write after SetUp.
 */
#pragma once

// A window with a navigator under a Scope that holds a real Workspace (over in-memory stores)
// and fake platform services, with the settings page as the navigator's root: the settings
// screens driven as a user would.

#include "core/storage/workspace.h"
#include "support/await.h"
#include "support/platform/fake_file_dialogs.h"
#include "support/platform/fake_url_opener.h"
#include "support/platform/fake_user_verification.h"
#include "support/storage/memory_preferences_store.h"
#include "support/storage/memory_secure_store.h"
#include "ui/common/app_bar_page.h"
#include "ui/common/confirm_dialog.h"
#include "ui/common/form_dialog.h"
#include "ui/common/message_bar.h"
#include "ui/common/navigator.h"
#include "ui/common/text_field.h"
#include "ui/root/scope.h"
#include "ui/settings/settings_page.h"
#include "ui/settings/settings_rows.h"
#include "ui/ui_test_window.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace mirun::testing {

class SettingsFixture : public ::testing::Test {
protected:
    // The order counts: the workspace is loaded from the stores first, then the Scope gets it
    // together with the services, and only then is the first page made.
    void SetUp() override
    {
        // Waits for the load to finish, since the following steps need the workspace itself. The
        // lambda hands out the fixture's own store, so a test sees what the workspace writes.
        workspace = await(Workspace::load([this] { return preferences; }, DeviceVault(secure)));
        window = shownWindow(windowSize);
        PlatformServices services{verification, dialogs, opener};
        new ui::Scope(window.get(), workspace.get(), nullptr, services);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        navigator = new ui::Navigator;
        // Adding the navigator to the window's layout also makes the window its parent, so the
        // fixture never deletes it.
        layout->addWidget(navigator);
        settings = new ui::SettingsPage;
        navigator->setRoot(settings);
        settle();
    }

    // Looks only at the topmost modal. The result is null when none is open or when the top one is
    // of another kind.
    ui::FormDialog* formDialog() const
    {
        const QList<ui::ModalRoute*> modals = navigator->modals();
        return modals.isEmpty() ? nullptr : qobject_cast<ui::FormDialog*>(modals.back());
    }
    ui::ConfirmDialog* confirmDialog() const
    {
        const QList<ui::ModalRoute*> modals = navigator->modals();
        return modals.isEmpty() ? nullptr : qobject_cast<ui::ConfirmDialog*>(modals.back());
    }
    // Waits until a dialog of that kind is open.
    template <typename Dialog> Dialog* waitForDialog() const
    {
        Dialog* dialog = nullptr;
        const bool open = QTest::qWaitFor([&] {
            const QList<ui::ModalRoute*> modals = navigator->modals();
            dialog = modals.isEmpty() ? nullptr : qobject_cast<Dialog*>(modals.back());
            return dialog != nullptr && !dialog->isClosed();
        });
        return open ? dialog : nullptr;
    }
    // Fills the form's fields in order and presses its action.
    static void answer(ui::FormDialog* dialog, const QStringList& values)
    {
        // Stops at the shorter of the two lists: extra values are ignored and extra fields keep
        // their text.
        for (int i = 0; i < values.size() && i < dialog->fieldWidgets().size(); ++i)
            dialog->fieldWidgets()[i]->input()->setText(values[i]);
        QTest::mouseClick(dialog->actionButton(), Qt::LeftButton);
        // The dialog may still be open afterwards, for example when a field was refused.
        settle();
    }
    // The text of the first visible bar. Bars that are hidden are skipped, and empty text stands
    // for no message.
    QString shownMessage() const
    {
        for (ui::MessageBar* bar : window->findChildren<ui::MessageBar*>())
            if (bar->isVisible())
                return bar->text();
        return {};
    }
    // The whole text has to match. False means it didn't appear in time.
    bool waitForMessage(const QString& text) const
    {
        return QTest::qWaitFor([&] { return shownMessage() == text; });
    }
    // Null when the current page has no app bar of this kind.
    ui::AppBarPage* currentPage() const
    {
        return qobject_cast<ui::AppBarPage*>(navigator->currentPage());
    }
    // Searches the current page only, at any depth. Don't keep the pointer after navigating away,
    // since it belongs to that page.
    template <typename Body> Body* shownBody() const
    {
        ui::AppBarPage* page = currentPage();
        return page ? page->findChild<Body*>() : nullptr;
    }

    // Read in SetUp, so a derived fixture that wants another size has to set it in its
    // constructor.
    QSize windowSize{1100, 760};
    std::shared_ptr<MemoryPreferencesStore> preferences =
        std::make_shared<MemoryPreferencesStore>();
    std::shared_ptr<MemorySecureStore> secure = std::make_shared<MemorySecureStore>();
    std::shared_ptr<FakeUserVerification> verification = std::make_shared<FakeUserVerification>();
    std::shared_ptr<FakeFileDialogs> dialogs = std::make_shared<FakeFileDialogs>();
    std::shared_ptr<FakeUrlOpener> opener = std::make_shared<FakeUrlOpener>();
    std::unique_ptr<Workspace> workspace;
    // Declared last: the window (and every screen in it) goes before the objects it shows.
    std::unique_ptr<QWidget> window;
    // Plain pointers into the window's widgets, set in SetUp and usable only while the window
    // exists.
    ui::Navigator* navigator = nullptr;
    ui::SettingsPage* settings = nullptr;
};

} // namespace mirun::testing
