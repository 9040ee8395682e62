// The snippets list as the home screen's Snippets tab: the placeholder row, the create and edit
// dialog with its check by rendering, deletion after asking, and tapping a snippet while no
// session can take it.

#include "core/models/text_helpers.h"
#include "support/qt_printers.h"
#include "ui/common/confirm_dialog.h"
#include "ui/common/form_dialog.h"
#include "ui/common/message_bar.h"
#include "ui/common/text_field.h"
#include "ui/home/home_fixture.h"
#include "ui/home/home_navigation.h"
#include "ui/snippets/snippet_row.h"
#include "ui/snippets/snippets_page.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

namespace mirun::ui {
namespace {

using mirun::testing::HomeFixture;
using mirun::testing::settle;
using mirun::testing::waitUntil;

// The caller picks the id, so a test can later tell an edited snippet, which keeps its id, from
// one that was newly created.
Snippet snippet(const QString& id, const QString& name, const QString& command)
{
    return Snippet{.id = id, .name = name, .command = command};
}

// Home screen with a given list already stored and the Snippets tab selected. The helpers look up
// rows, dialogs and the message bar at each call, so a test calls them again after an action
// instead of holding on to an earlier pointer.
struct SnippetsTab : HomeFixture {
    explicit SnippetsTab(const QList<Snippet>& snippets)
    {
        // The list is changed in memory and then persisted, and await() finishes that before the
        // tab is opened. Because the constructor itself writes to the store, a test that wants
        // refused writes must switch them on after building the fixture.
        workspace->snippets() = snippets;
        mirun::testing::await(workspace->persist());
        // Emitting the rail's own signal sends the home screen through its normal handling of a
        // tab choice, so the tests do not depend on a separate way to show the page.
        emit home->rail()->selected(Home::snippetsTab);
        settle();
    }

    SnippetsPage* list() const { return home->snippetList(); }

    // Titles in the order the page lists them, so one comparison checks the content, the order and
    // the number of rows.
    QStringList rowNames() const
    {
        QStringList names;
        for (const SnippetRow* row : list()->rows())
            names.append(row->title());
        return names;
    }

    // Finds a row by its title; with two equal names the first one wins. The result is null when
    // no row matches, and the tests use it unchecked, so the name must belong to a row that is
    // listed at that moment.
    SnippetRow* row(const QString& name) const
    {
        for (SnippetRow* candidate : list()->rows()) {
            if (candidate->title() == name)
                return candidate;
        }
        return nullptr;
    }

    // Returns the first open modal of the requested type, or null, which the tests also use to
    // show that no such dialog is left.
    template <typename Dialog> Dialog* dialog() const
    {
        // A route can still be listed after it has closed. Skipping closed ones keeps a dialog
        // that was just submitted from being taken for the one that follows it.
        for (ModalRoute* route : navigator->modals()) {
            if (auto* found = qobject_cast<Dialog*>(route); found && !found->isClosed())
                return found;
        }
        return nullptr;
    }

    // A hidden bar counts as an empty message, so text left in it from earlier is not mistaken for
    // something the user can see.
    QString shownMessage() const
    {
        MessageBar* bar = MessageBar::of(navigator);
        return bar->isVisible() ? bar->text() : QString();
    }

    // Names in the order of the workspace's list. Unlike rowNames() this does not go through the
    // page's rows, so the two can be compared separately after a change.
    QStringList savedNames() const
    {
        // What the stored document holds, not only the list in memory.
        QStringList names;
        for (const Snippet& saved : workspace->snippets())
            names.append(saved.name);
        return names;
    }
};

// Values go to the fields by position: for the snippet editor index 0 is the name and index 1 the
// command. There must not be more values than fields, since the index is not checked against them.
void fill(FormDialog* dialog, const QStringList& values)
{
    for (qsizetype index = 0; index < values.size(); ++index)
        dialog->fieldWidgets()[index]->setText(values[index]);
}

TEST(SnippetsPage, EmptyListShowsThePlaceholderRowAndNoButtonBelowIt)
{
    SnippetsTab f({});

    // ASSERT rather than EXPECT, because the next checks dereference the row and a null pointer
    // has to end the test here.
    ASSERT_NE(f.list()->emptyRow(), nullptr);
    EXPECT_EQ(f.list()->emptyRow()->title(), QStringLiteral("No saved snippets"));
    EXPECT_EQ(f.list()->emptyRow()->subtitle(),
              QStringLiteral("Save a command to use it in any open shell."));
    EXPECT_TRUE(f.list()->rows().isEmpty());
    // Two buttons share this accessor name. The one belonging to the list is absent while the list
    // is empty, and the one belonging to the home screen, checked next, is still there.
    EXPECT_EQ(f.list()->newSnippetButton(), nullptr);
    EXPECT_EQ(f.home->newSnippetButton()->toolTip(), QStringLiteral("New snippet"));
}

TEST(SnippetsPage, RowsFollowTheWorkspaceInListOrder)
{
    SnippetsTab f(
        {snippet(QStringLiteral("1"), QStringLiteral("Follow service logs"),
                 QStringLiteral("journalctl -fu {{service}}")),
         snippet(QStringLiteral("2"), QStringLiteral("Disk usage"), QStringLiteral("df -h"))});

    EXPECT_EQ(f.rowNames(),
              (QStringList{QStringLiteral("Follow service logs"), QStringLiteral("Disk usage")}));
    // The row's second line is the command as stored; a snippet with placeholders would show them
    // unfilled in the same place.
    EXPECT_EQ(f.row(QStringLiteral("Disk usage"))->subtitle(), QStringLiteral("df -h"));
    EXPECT_EQ(f.list()->emptyRow(), nullptr);
    // The texts are collected in order, so an extra entry or a swapped pair fails as well as a
    // missing one.
    QStringList menu;
    for (const QAction* action : f.row(QStringLiteral("Disk usage"))->menu()->actions())
        menu.append(action->text());
    EXPECT_EQ(menu, (QStringList{QStringLiteral("Edit"), QStringLiteral("Delete")}));

    // The list is changed behind the page's back and persisted. The page is not told directly, so
    // the row can only disappear if the page follows the workspace.
    f.workspace->snippets().removeFirst();
    mirun::testing::await(f.workspace->persist());
    settle();

    EXPECT_EQ(f.rowNames(), QStringList{QStringLiteral("Disk usage")});
}

TEST(SnippetsPage, NewSnippetAsksWithTheEditorAndSavesAtTheEnd)
{
    SnippetsTab f(
        {snippet(QStringLiteral("1"), QStringLiteral("Disk usage"), QStringLiteral("df -h"))});

    // Creation starts from the home screen's button, the same one that is available when the list
    // is empty.
    f.home->newSnippetButton()->click();
    settle();
    auto* dialog = f.dialog<FormDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->title(), QStringLiteral("New snippet"));
    EXPECT_EQ(dialog->actionButton()->text(), QStringLiteral("Save"));
    ASSERT_EQ(dialog->fieldWidgets().size(), 2);
    EXPECT_EQ(dialog->fieldWidgets()[0]->label(), QStringLiteral("Name"));
    EXPECT_EQ(dialog->fieldWidgets()[0]->text(), QString());
    EXPECT_EQ(dialog->fieldWidgets()[1]->label(), QStringLiteral("Command"));
    EXPECT_EQ(dialog->fieldWidgets()[1]->input()->placeholderText(),
              QStringLiteral("journalctl -fu {{service}}"));
    // The dialog is searched through all its labels for the exact text, so the check does not
    // depend on where in the layout the note stands.
    bool noteShown = false;
    for (const QLabel* label : dialog->findChildren<QLabel*>())
        noteShown |=
            label->text() ==
            QStringLiteral(
                "Use {{name}} for a shell argument. Mirun quotes each value when you insert it.");
    EXPECT_TRUE(noteShown);

    // Both fields are required.
    fill(dialog, {QStringLiteral("Tail"), QString()});
    dialog->actionButton()->click();
    settle();
    // A missing value is dealt with inside the dialog: it stays open and marks the field. A
    // command that fails the rendering check takes another path, where the editor comes back with
    // an alert.
    EXPECT_FALSE(dialog->isClosed());
    EXPECT_EQ(dialog->fieldWidgets()[1]->error(), QStringLiteral("Enter a value"));

    // Both values carry outer spaces on purpose, to show below that the two fields are treated
    // differently.
    fill(dialog, {QStringLiteral("  Tail a file  "), QStringLiteral(" tail -f {{file}} ")});
    dialog->actionButton()->click();
    settle();

    ASSERT_EQ(f.workspace->snippets().size(), 2);
    // New snippets are appended, so the last entry is the one just saved and the existing one
    // stays in front of it.
    const Snippet saved = f.workspace->snippets().last();
    // The name loses its outer spaces, so "  Tail a file  " is stored as "Tail a file", while the
    // command keeps every space, since what is typed there is the snippet itself.
    EXPECT_EQ(saved.name, QStringLiteral("Tail a file"));
    EXPECT_EQ(saved.command, QStringLiteral(" tail -f {{file}} "));
    // The id is generated on saving and cannot be known here, so only its length and its
    // difference from the existing id are checked.
    EXPECT_EQ(saved.id.size(), 16);
    EXPECT_NE(saved.id, QStringLiteral("1"));
    // The rows may catch up with the workspace a little later, so this polls instead of comparing
    // once.
    EXPECT_TRUE(waitUntil([&] {
        return f.rowNames() ==
               QStringList{QStringLiteral("Disk usage"), QStringLiteral("Tail a file")};
    }));
}

TEST(SnippetsPage, ACommandThatDoesNotRenderIsRefusedAndNothingIsSaved)
{
    // A tab, a line break inside the command, and nothing but blanks. The blanks do get past the
    // required-field check, which is why they end in the alert expected below and not in "Enter a
    // value".
    const QStringList refused{QStringLiteral("ls\t-la"), QStringLiteral("ls\n-la"),
                              QStringLiteral("   ")};
    for (const QString& command : refused) {
        // Each command gets its own home screen, so a dialog or snippet left by one case cannot
        // affect the next.
        SnippetsTab f({});

        f.home->newSnippetButton()->click();
        settle();
        auto* dialog = f.dialog<FormDialog>();
        ASSERT_NE(dialog, nullptr);
        fill(dialog, {QStringLiteral("Bad"), command});
        dialog->actionButton()->click();
        settle();

        EXPECT_TRUE(f.workspace->snippets().isEmpty()) << command.toStdString();
        // The editor comes back with what was typed and the reason, so nothing typed is lost.
        auto* again = f.dialog<FormDialog>();
        ASSERT_NE(again, nullptr) << command.toStdString();
        EXPECT_EQ(again->title(), QStringLiteral("New snippet"));
        ASSERT_NE(again->alertLabel(), nullptr);
        EXPECT_EQ(again->alertLabel()->text(),
                  QStringLiteral("A snippet must be one editable command line."))
            << command.toStdString();
        EXPECT_EQ(again->fieldWidgets()[0]->text(), QStringLiteral("Bad"));
        // The refused text returns character for character, tab or line break included. A
        // cleaned-up version would hide from the user what was wrong.
        EXPECT_EQ(again->fieldWidgets()[1]->text(), command);

        // Cancelling the returned editor ends the attempt: no further editor opens, nothing is
        // stored, and the placeholder row is still shown.
        again->cancelButton()->click();
        settle();

        EXPECT_EQ(f.dialog<FormDialog>(), nullptr);
        EXPECT_TRUE(f.workspace->snippets().isEmpty()) << command.toStdString();
        EXPECT_NE(f.list()->emptyRow(), nullptr);
    }
}

TEST(SnippetsPage, ARefusedCommandCanBeCorrectedInTheReopenedEditor)
{
    SnippetsTab f({snippet(QStringLiteral("1"), QStringLiteral("Logs"),
                           QStringLiteral("journalctl -fu {{service}}"))});
    f.row(QStringLiteral("Logs"))->editAction()->trigger();
    settle();
    auto* dialog = f.dialog<FormDialog>();
    ASSERT_NE(dialog, nullptr);
    // The tab and the trailing line break make this command fail the check; the placeholder itself
    // is fine, as the corrected command still contains it.
    fill(dialog, {QStringLiteral("Logs"), QStringLiteral("journalctl\t-fu {{service}}\n")});
    dialog->actionButton()->click();
    settle();
    auto* again = f.dialog<FormDialog>();
    ASSERT_NE(again, nullptr);
    // The title shows that the returned editor still knows it is editing, so saving from it must
    // update the old snippet.
    EXPECT_EQ(again->title(), QStringLiteral("Edit snippet"));

    fill(again, {QStringLiteral("Logs"), QStringLiteral("journalctl -u {{service}}")});
    again->actionButton()->click();
    settle();

    EXPECT_EQ(f.dialog<FormDialog>(), nullptr);
    // One entry with id "1" proves that the second attempt replaced the original. Had the editor
    // forgotten the id on its way back, there would be two snippets or a new id.
    ASSERT_EQ(f.workspace->snippets().size(), 1);
    EXPECT_EQ(f.workspace->snippets().front().id, QStringLiteral("1"));
    EXPECT_EQ(f.workspace->snippets().front().command, QStringLiteral("journalctl -u {{service}}"));
}

TEST(SnippetsPage, EditingKeepsTheIdAndMovesTheSnippetToTheEnd)
{
    SnippetsTab f(
        {snippet(QStringLiteral("1"), QStringLiteral("Logs"),
                 QStringLiteral("journalctl -fu {{service}}")),
         snippet(QStringLiteral("2"), QStringLiteral("Disk usage"), QStringLiteral("df -h"))});

    // The first of two snippets is edited, because moving to the end would not be visible with the
    // last one.
    f.row(QStringLiteral("Logs"))->editAction()->trigger();
    settle();
    auto* dialog = f.dialog<FormDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->title(), QStringLiteral("Edit snippet"));
    EXPECT_EQ(dialog->fieldWidgets()[0]->text(), QStringLiteral("Logs"));
    EXPECT_EQ(dialog->fieldWidgets()[1]->text(), QStringLiteral("journalctl -fu {{service}}"));
    fill(dialog, {QStringLiteral("Service logs"),
                  QStringLiteral("journalctl -u {{service}} -n {{lines}}")});
    dialog->actionButton()->click();
    settle();

    ASSERT_EQ(f.workspace->snippets().size(), 2);
    // Compares the whole snippet, id included. The ids go from 1, 2 to 2, 1, so the order of the
    // list is the order of the last save.
    EXPECT_EQ(f.workspace->snippets().last(),
              snippet(QStringLiteral("1"), QStringLiteral("Service logs"),
                      QStringLiteral("journalctl -u {{service}} -n {{lines}}")));
    EXPECT_TRUE(waitUntil([&] {
        return f.rowNames() ==
               QStringList{QStringLiteral("Disk usage"), QStringLiteral("Service logs")};
    }));
}

TEST(SnippetsPage, CancellingTheEditorChangesNothing)
{
    SnippetsTab f(
        {snippet(QStringLiteral("1"), QStringLiteral("Logs"),
                 QStringLiteral("journalctl -fu {{service}}")),
         snippet(QStringLiteral("2"), QStringLiteral("Disk usage"), QStringLiteral("df -h"))});

    f.row(QStringLiteral("Logs"))->editAction()->trigger();
    settle();
    auto* dialog = f.dialog<FormDialog>();
    ASSERT_NE(dialog, nullptr);
    // Both fields are changed before cancelling; with untouched fields the test would pass even if
    // Cancel saved.
    fill(dialog, {QStringLiteral("Changed"), QStringLiteral("true")});
    dialog->cancelButton()->click();
    settle();

    // The order matters here too: a save with the same values would still have moved "Logs" behind
    // "Disk usage".
    EXPECT_EQ(f.savedNames(), (QStringList{QStringLiteral("Logs"), QStringLiteral("Disk usage")}));
}

TEST(SnippetsPage, DeleteAsksFirstAndRemovesOnlyWhenConfirmed)
{
    SnippetsTab f(
        {snippet(QStringLiteral("1"), QStringLiteral("Logs"),
                 QStringLiteral("journalctl -fu {{service}}")),
         snippet(QStringLiteral("2"), QStringLiteral("Disk usage"), QStringLiteral("df -h"))});

    f.row(QStringLiteral("Logs"))->deleteAction()->trigger();
    settle();
    auto* question = f.dialog<ConfirmDialog>();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->title(), QStringLiteral("Delete snippet?"));
    EXPECT_EQ(question->actionButton()->text(), QStringLiteral("Delete"));
    // The match is on a label's full text, so the name has to stand in a label of its own and not
    // inside a sentence.
    bool nameShown = false;
    for (const QLabel* label : question->findChildren<QLabel*>())
        nameShown |= label->text() == QStringLiteral("Logs");
    EXPECT_TRUE(nameShown);
    question->cancelButton()->click();
    settle();
    EXPECT_EQ(f.savedNames(), (QStringList{QStringLiteral("Logs"), QStringLiteral("Disk usage")}));

    // The row is looked up again and the question asked from the start, so the first answer must
    // not have been remembered.
    f.row(QStringLiteral("Logs"))->deleteAction()->trigger();
    settle();
    // The cancelled question is closed by now and dialog() passes over it, so this is the second
    // one.
    question = f.dialog<ConfirmDialog>();
    ASSERT_NE(question, nullptr);
    question->actionButton()->click();
    settle();

    EXPECT_EQ(f.savedNames(), QStringList{QStringLiteral("Disk usage")});
    EXPECT_TRUE(
        waitUntil([&] { return f.rowNames() == QStringList{QStringLiteral("Disk usage")}; }));
}

TEST(SnippetsPage, AStoreThatRefusesTheWriteIsReportedAndTheEditorKeepsTheSnippet)
{
    SnippetsTab f(
        {snippet(QStringLiteral("1"), QStringLiteral("Disk usage"), QStringLiteral("df -h"))});
    // Set only now, because the fixture's constructor has to write the starting list successfully.
    f.preferences->refuseWrites(true);

    f.home->newSnippetButton()->click();
    settle();
    auto* dialog = f.dialog<FormDialog>();
    ASSERT_NE(dialog, nullptr);
    fill(dialog, {QStringLiteral("Tail a file"), QStringLiteral("tail -f {{file}}")});
    dialog->actionButton()->click();
    // The editor comes back once the store has answered.
    ASSERT_TRUE(waitUntil([&] {
        FormDialog* again = f.dialog<FormDialog>();
        // Both parts are needed: the submitted editor may still be open without an alert, and only
        // an editor that carries one shows that the store has answered.
        return again && again->alertLabel();
    }));

    auto* again = f.dialog<FormDialog>();
    ASSERT_NE(again->alertLabel(), nullptr);
    EXPECT_EQ(again->alertLabel()->text(), QStringLiteral("Preferences failed to save"));
    EXPECT_EQ(again->fieldWidgets()[0]->text(), QStringLiteral("Tail a file"));
    EXPECT_EQ(again->fieldWidgets()[1]->text(), QStringLiteral("tail -f {{file}}"));
    // The failed save must not leave the new snippet in the workspace's list, or it would look
    // saved until the next start.
    EXPECT_EQ(f.savedNames(), QStringList{QStringLiteral("Disk usage")});

    f.preferences->refuseWrites(false);
    // Saves without filling the fields again, so the retry works only if the returned editor
    // really holds the values typed before.
    again->actionButton()->click();

    EXPECT_TRUE(waitUntil([&] {
        return f.savedNames() ==
               QStringList{QStringLiteral("Disk usage"), QStringLiteral("Tail a file")};
    }));
    EXPECT_EQ(f.dialog<FormDialog>(), nullptr);
}

TEST(SnippetsPage, AStoreThatRefusesADeletionIsReportedAndTheSnippetStays)
{
    SnippetsTab f(
        {snippet(QStringLiteral("1"), QStringLiteral("Disk usage"), QStringLiteral("df -h"))});
    // Refusing starts after the fixture has stored its list, so the deletion is the first write to
    // fail.
    f.preferences->refuseWrites(true);

    f.row(QStringLiteral("Disk usage"))->deleteAction()->trigger();
    settle();
    auto* question = f.dialog<ConfirmDialog>();
    ASSERT_NE(question, nullptr);
    question->actionButton()->click();

    // A deletion has no editor that could return with an alert, so the failure is reported in the
    // message bar.
    EXPECT_TRUE(waitUntil(
        [&] { return f.shownMessage() == QStringLiteral("Preferences failed to save"); }));
    EXPECT_EQ(f.savedNames(), QStringList{QStringLiteral("Disk usage")});
    // The row has to be there as well as the stored snippet, whether the page kept it or put it
    // back.
    EXPECT_TRUE(
        waitUntil([&] { return f.rowNames() == QStringList{QStringLiteral("Disk usage")}; }));
}

TEST(SnippetsPage, TappingASnippetWithoutAConnectedSessionSaysSo)
{
    SnippetsTab f(
        {snippet(QStringLiteral("1"), QStringLiteral("Disk usage"), QStringLiteral("df -h"))});

    // No session at all.
    QTest::mouseClick(f.row(QStringLiteral("Disk usage")), Qt::LeftButton);
    settle();
    // The check happens at the tap: with no session the user gets this message and, as the depth
    // shows, no further page opens.
    EXPECT_EQ(f.shownMessage(), QStringLiteral("Open a connected session to insert this snippet."));
    EXPECT_EQ(f.navigator->depth(), 1);

    // A selected session that is not online (its server is unreachable).
    MessageBar::of(f.navigator)->hide();
    SessionTab* tab = f.book.add(mirun::testing::savedHost(
        QStringLiteral("h"), QStringLiteral("box"), QStringLiteral("me@10.0.0.1")));
    // The session has to reach the offline state first. While it is still connecting, the key
    // press below would test another case.
    ASSERT_TRUE(waitUntil([&] { return tab->status() == SessionStatus::offline; }));
    // Return on the row must act like a click, so this covers the keyboard way as well as the
    // second kind of missing session.
    QTest::keyClick(f.row(QStringLiteral("Disk usage")), Qt::Key_Return);
    settle();

    // The bar was hidden after the first half, so this text can only come from the key press.
    EXPECT_EQ(f.shownMessage(), QStringLiteral("Open a connected session to insert this snippet."));
    EXPECT_EQ(f.dialog<FormDialog>(), nullptr);
    EXPECT_EQ(f.navigator->depth(), 1);
}

} // namespace
} // namespace mirun::ui
