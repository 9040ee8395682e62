/*
 * Checks that a Scope attached to a host widget is found from the widgets below it, and that it
 * signals a change only when it is given different objects. The lookups start from nested widgets,
 * a dialog and a widget with no scope.
 */
#include "support/qt_printers.h"
#include "ui/common/form_dialog.h"
#include "ui/common/navigator.h"
#include "ui/root/scope.h"
#include "ui/ui_test_window.h"

#include <QFrame>
#include <QSignalSpy>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace mirun::ui {
namespace {

using mirun::testing::settle;

Workspace* fakeWorkspace(std::uintptr_t tag)
{
    // Scope compares identities only; it never looks inside.
    return reinterpret_cast<Workspace*>(tag);
}

TEST(Scope, IsFoundFromAnyWidgetBelowItsHostIncludingDialogs)
{
    auto window = mirun::testing::shownWindow();
    auto* scope = new Scope(window.get(), fakeWorkspace(0x10), nullptr, {});
    auto* layout = new QVBoxLayout(window.get());
    auto* navigator = new Navigator;
    layout->addWidget(navigator);
    auto* page = new QWidget;
    // Puts a plain widget between page and deep, so the search has to climb past several parents
    // that carry no scope.
    auto* deep = new QWidget(new QWidget(page));
    navigator->setRoot(page);
    auto task = fields(page, QStringLiteral("Name"),
                       {{QStringLiteral("Name"), {}, false, true, std::nullopt}});
    settle();
    auto* dialog = navigator->findChild<FormDialog*>();
    ASSERT_NE(dialog, nullptr);

    EXPECT_EQ(&Scope::of(deep), scope);
    EXPECT_EQ(&Scope::of(dialog->card()), scope);
    EXPECT_EQ(Scope::of(page).workspace(), fakeWorkspace(0x10));
    EXPECT_EQ(Scope::of(page).book(), nullptr);
    dialog->dismiss();
}

TEST(Scope, WithoutAScopeAboveTheCallFails)
{
    QWidget lonely;

    // of() is for callers that require a scope and throws; find() reports the same absence as
    // null.
    EXPECT_THROW(Scope::of(&lonely), ScopeMissing);
    EXPECT_EQ(Scope::find(&lonely), nullptr);
}

TEST(Scope, DependantsRebuildOnlyWhenAnotherObjectIsHeld)
{
    QWidget host;
    Scope scope(&host, fakeWorkspace(0x10), nullptr, {});
    QSignalSpy changed(&scope, &Scope::changed);

    scope.hold(fakeWorkspace(0x10), nullptr);
    EXPECT_EQ(changed.count(), 0);
    // Either pointer counts: a new workspace raises the count to 1, and the same workspace with a
    // new book raises it to 2.
    scope.hold(fakeWorkspace(0x20), nullptr);
    EXPECT_EQ(changed.count(), 1);
    scope.hold(fakeWorkspace(0x20), reinterpret_cast<SessionBook*>(0x30));
    EXPECT_EQ(changed.count(), 2);
}

} // namespace
} // namespace mirun::ui
