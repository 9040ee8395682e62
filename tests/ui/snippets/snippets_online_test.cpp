// Snippets inserted into real shells (OpenSSH on 127.0.0.1, the password account): from the
// home screen's Snippets tab into the selected session, and from the terminal screen's
// "Insert snippet" page into its tab. The command lands on bash's command line as pasted text
// and runs only when the test presses Enter. Pictures of the tab, both dialogs and the page are
// saved under the build folder ("screenshots/") for a person to look at.

#include "core/models/text_helpers.h"
#include "support/qt_printers.h"
#include "support/sessions/test_dialers.h"
#include "support/sshd/sshd_server.h"
#include "ui/common/app_bar_page.h"
#include "ui/common/form_dialog.h"
#include "ui/common/message_bar.h"
#include "ui/common/text_field.h"
#include "ui/home/home_fixture.h"
#include "ui/home/home_navigation.h"
#include "ui/snippets/snippet_row.h"
#include "ui/snippets/snippets_page.h"
#include "ui/terminal_screen/connection_header.h"
#include "ui/terminal_screen/session_menu.h"
#include "ui/terminal_screen/session_screen_fixture.h"
#include "ui/terminal_screen/terminal_screen.h"

#include <QAction>
#include <QCursor>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

namespace mirun::ui {
namespace {

using mirun::test::PasswordDialer;
using mirun::test::SshdServer;
using mirun::testing::HomeFixture;
using mirun::testing::ScreenFixture;
using mirun::testing::sessionText;
using mirun::testing::settle;
using mirun::testing::waitUntil;

// Each call makes a new id, so two hosts for the same server, account and port still count as
// different hosts.
Host serverHost(const SshdServer& server, const QString& label)
{
    Host host{.id = newId(),
              .endpoint = Endpoint(SshdServer::passwordUser(), SshdServer::host(), server.port()),
              .label = label};
    host.environment = QStringLiteral("Staging");
    return host;
}

// The command is kept as written, with placeholders such as {{word}} still in it; values are
// filled in only on insertion.
Snippet snippet(const QString& name, const QString& command)
{
    return Snippet{.id = newId(), .name = name, .command = command};
}

// Online, and bash's line editor reads (it switches bracketed paste on then).
bool readyForInput(SessionTab* tab)
{
    // The conditions cover different stages: the connection is up, a prompt has been printed, and
    // bash accepts pasted text. Inserting earlier could send the command before the line editor is
    // there to hold it.
    return waitUntil([tab] {
        return tab->status() == SessionStatus::online &&
               sessionText(*tab).contains(QLatin1Char('$')) &&
               tab->terminal().terminal().bracketedPaste();
    });
}

// Enter is sent as a key of its own, apart from the pasted command, so a test can look at the
// session between typing and running.
void pressEnter(SessionTab* tab)
{
    tab->terminal().keyInput(TerminalKey::enter, false, false, false);
}

// Waits for an open dialog of the given type and returns null if none appears. Closed dialogs are
// skipped because one may still be in the list just after it was cancelled, and the next question
// must not be mistaken for it. If several match, the last in the list is returned.
template <typename Dialog> Dialog* openDialog(const Navigator* navigator)
{
    Dialog* found = nullptr;
    waitUntil([&] {
        for (ModalRoute* route : navigator->modals()) {
            if (auto* dialog = qobject_cast<Dialog*>(route); dialog && !dialog->isClosed())
                found = dialog;
        }
        return found != nullptr;
    });
    return found;
}

// Finds the note by how its text begins; an empty result means that no label matched.
QString noteOf(const ModalRoute* dialog)
{
    // The note is the first text of the body, above the fields.
    for (const QLabel* label : dialog->findChildren<QLabel*>()) {
        if (label->text().startsWith(QStringLiteral("Insert into ")) ||
            label->text().startsWith(QStringLiteral("Use ")))
            return label->text();
    }
    return {};
}

// Returns the first row with exactly this title, or null. The null is useful for waiting until a
// newly added row appears.
SnippetRow* rowNamed(const SnippetsPage* page, const QString& name)
{
    for (SnippetRow* row : page->rows()) {
        if (row->title() == name)
            return row;
    }
    return nullptr;
}

// The folder is created first because saving an image does not create missing folders; mkpath()
// also succeeds when the folder already exists.
QString screenshotPath(const QString& name)
{
    const QString dir = QString::fromUtf8(MIRUN_BUILD_DIR) + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + name + QStringLiteral(".png");
}

// The pointer goes two pixels inside the bottom right corner, (1278, 718) for a 1280 by 720
// window. Events and a short wait follow before the grab, so the picture is taken after the
// widgets have reacted to the move.
void saveScreenshot(QWidget& widget, const QString& name)
{
    // No hover look from a pointer resting on a row.
    QCursor::setPos(widget.mapToGlobal(QPoint(widget.width() - 2, widget.height() - 2)));
    settle();
    QTest::qWait(50);
    const QImage image = widget.grab().toImage();
    EXPECT_FALSE(image.isNull());
    EXPECT_TRUE(image.save(screenshotPath(name)));
}

// A home screen whose sessions connect to a real server started for the test.
struct OnlineHome {
    OnlineHome()
        : home(QSize(1280, 720), &dialer)
    {}

    // Replaces the snippets, waits until they are persisted, and then switches tabs by emitting
    // the rail's signal directly instead of clicking on it.
    void showSnippets(const QList<Snippet>& snippets)
    {
        home.workspace->snippets() = snippets;
        mirun::testing::await(home.workspace->persist());
        emit home.home->rail()->selected(Home::snippetsTab);
        settle();
    }

    // The order of these members matters: the dialer is built from the server and the home screen
    // gets a pointer to the dialer. Destruction runs in reverse, so the home screen goes while
    // both still exist.
    SshdServer server;
    PasswordDialer dialer{server};
    HomeFixture home;
};

TEST(SnippetsOnline, ASnippetWithoutParametersIsTypedAtOnceAndRunsOnlyOnEnter)
{
    OnlineHome f;
    // The shell has to do the arithmetic: the typed line contains "answer-$((6*7))", and
    // "answer-42" can appear only once the command has run.
    f.showSnippets({snippet(QStringLiteral("Answer"), QStringLiteral("echo answer-$((6*7))"))});
    SessionTab* tab = f.home.book.add(serverHost(f.server, QStringLiteral("build runner")));
    ASSERT_TRUE(readyForInput(tab));

    QTest::mouseClick(rowNamed(f.home.home->snippetList(), QStringLiteral("Answer")),
                      Qt::LeftButton);
    settle();

    // No dialog: the command is on the command line and the terminal screen shows the session.
    EXPECT_TRUE(f.home.navigator->modals().isEmpty());
    EXPECT_NE(qobject_cast<TerminalScreen*>(f.home.navigator->currentPage()), nullptr);
    ASSERT_TRUE(waitUntil(
        [&] { return sessionText(*tab).contains(QStringLiteral("echo answer-$((6*7))")); }));
    // Checked after the command line is visible, so the missing result means the command is
    // waiting, not that it has yet to arrive.
    EXPECT_FALSE(sessionText(*tab).contains(QStringLiteral("answer-42")));

    pressEnter(tab);

    ASSERT_TRUE(waitUntil([&] { return sessionText(*tab).contains(QStringLiteral("answer-42")); }))
        << sessionText(*tab).toStdString();
    // The command line itself does not contain "answer-42", so one occurrence means one run.
    EXPECT_EQ(sessionText(*tab).count(QStringLiteral("answer-42")), 1);
}

TEST(SnippetsOnline, TheParameterDialogAsksOnceForEachNameAndQuotesTheValues)
{
    OnlineHome f;
    // The word parameter is used twice and other once, which should give two fields but three
    // arguments. printf repeats its format for each argument, so each one prints on a line of its
    // own between angle brackets.
    f.showSnippets({snippet(QStringLiteral("Show words"),
                            QStringLiteral("printf '<%s>\\n' {{word}} {{other}} {{word}}"))});
    SessionTab* tab = f.home.book.add(serverHost(f.server, QStringLiteral("build runner")));
    ASSERT_TRUE(readyForInput(tab));
    SnippetsPage* list = f.home.home->snippetList();

    // Cancelled: nothing is typed and the home screen stays.
    QTest::mouseClick(rowNamed(list, QStringLiteral("Show words")), Qt::LeftButton);
    auto* dialog = openDialog<FormDialog>(f.home.navigator);
    ASSERT_NE(dialog, nullptr);
    dialog->cancelButton()->click();
    settle();
    // A depth of 1 means that no terminal screen was put on top of the home screen.
    EXPECT_EQ(f.home.navigator->depth(), 1);

    QTest::mouseClick(rowNamed(list, QStringLiteral("Show words")), Qt::LeftButton);
    dialog = openDialog<FormDialog>(f.home.navigator);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->title(), QStringLiteral("Show words"));
    EXPECT_EQ(dialog->actionButton()->text(), QStringLiteral("Insert"));
    ASSERT_EQ(dialog->fieldWidgets().size(), 2);
    EXPECT_EQ(dialog->fieldWidgets()[0]->label(), QStringLiteral("word"));
    EXPECT_EQ(dialog->fieldWidgets()[1]->label(), QStringLiteral("other"));
    // The note names the endpoint of the target session, so the user can see where the command
    // will go.
    EXPECT_EQ(noteOf(dialog), QStringLiteral("Insert into ") + tab->host().endpoint.display() +
                                  QStringLiteral(". Press Enter in the terminal to run it."));
    dialog->fieldWidgets()[0]->setText(QStringLiteral("a b"));
    // The value holds a quote, a command substitution and a wildcard, each of which the shell
    // would act on if it were inserted unquoted.
    dialog->fieldWidgets()[1]->setText(QStringLiteral("it's $(id) *"));
    saveScreenshot(*f.home.window, QStringLiteral("snippet-parameters-dialog"));
    // Every value is required.
    dialog->fieldWidgets()[1]->setText(QString());
    dialog->actionButton()->click();
    settle();
    // An empty value keeps the dialog open and marks that field, and a corrected value can then be
    // submitted from the same dialog.
    EXPECT_FALSE(dialog->isClosed());
    EXPECT_EQ(dialog->fieldWidgets()[1]->error(), QStringLiteral("Enter a value"));
    dialog->fieldWidgets()[1]->setText(QStringLiteral("it's $(id) *"));
    dialog->actionButton()->click();
    settle();

    ASSERT_NE(qobject_cast<TerminalScreen*>(f.home.navigator->currentPage()), nullptr);
    // Each value is put in single quotes, and a quote inside it closes the text, adds an escaped
    // quote and opens it again: it's becomes 'it'\''s'. The value of word appears at both of its
    // places.
    ASSERT_TRUE(waitUntil([&] {
        return sessionText(*tab).contains(QStringLiteral("'a b' 'it'\\''s $(id) *' 'a b'"));
    })) << sessionText(*tab).toStdString();
    pressEnter(tab);
    // The output shows that the shell received the values unchanged: "a b" stayed one argument,
    // and neither $(id) nor * was expanded. Both line endings are accepted between the printed
    // lines.
    EXPECT_TRUE(waitUntil([&] {
        return sessionText(*tab).contains(QStringLiteral("<a b>\r\n<it's $(id) *>\r\n<a b>")) ||
               sessionText(*tab).contains(QStringLiteral("<a b>\n<it's $(id) *>\n<a b>"));
    })) << sessionText(*tab).toStdString();
}

TEST(SnippetsOnline, TheInsertSnippetPageTypesIntoItsTabAndGoesBackToTheTerminal)
{
    SshdServer server;
    PasswordDialer dialer(server);
    ScreenFixture fixture(dialer);
    fixture.workspace->snippets() = {
        snippet(QStringLiteral("Follow service logs"),
                QStringLiteral("journalctl -fu {{service}}")),
        snippet(QStringLiteral("Disk usage"), QStringLiteral("df -h {{path}}"))};
    mirun::testing::await(fixture.workspace->persist());
    // Two sessions on the same server, so that text inserted into the wrong tab can be noticed at
    // the end.
    fixture.book.add(serverHost(server, QStringLiteral("web-frontend-01")));
    SessionTab* tab = fixture.book.add(serverHost(server, QStringLiteral("build runner")));
    TerminalScreen* screen = fixture.open();
    ASSERT_TRUE(readyForInput(tab));
    // The other session must be ready as well; otherwise the final check that nothing reached it
    // would prove little.
    ASSERT_TRUE(readyForInput(fixture.book.tabs().first()));
    settle();

    SessionMenu* menu = screen->header()->sessionMenu();
    menu->open();
    for (QAction* action : menu->menu()->actions()) {
        if (action->text() == QStringLiteral("Snippets"))
            action->trigger();
    }
    // Triggering an action from code does not close the menu as a click would, so it is hidden
    // here.
    menu->menu()->hide();
    settle();

    auto* page = qobject_cast<AppBarPage*>(fixture.navigator->currentPage());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->appBar()->title(), QStringLiteral("Insert snippet"));
    auto* list = page->findChild<SnippetsPage*>();
    ASSERT_NE(list, nullptr);
    // The page is bound to the tab whose menu opened it.
    EXPECT_EQ(list->target(), tab);
    ASSERT_NE(list->newSnippetButton(), nullptr);
    EXPECT_EQ(list->newSnippetButton()->text(), QStringLiteral("New snippet"));
    EXPECT_TRUE(list->newSnippetButton()->isVisible());
    // The last row's corner is mapped into the list's coordinates, because the row's own y() is
    // relative to its direct parent.
    EXPECT_GT(list->newSnippetButton()->y(), list->rows().last()->mapTo(list, QPoint(0, 0)).y());

    // "New snippet" below the list adds to the list on the page.
    list->newSnippetButton()->click();
    auto* editor = openDialog<FormDialog>(fixture.navigator);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->title(), QStringLiteral("New snippet"));
    editor->fieldWidgets()[0]->setText(QStringLiteral("Make a note"));
    editor->fieldWidgets()[1]->setText(QStringLiteral("echo {{text}} >> notes.txt"));
    saveScreenshot(*fixture.window, QStringLiteral("snippet-editor-dialog"));
    editor->actionButton()->click();
    // The row shows up only after the editor's result has been stored and the list rebuilt, so it
    // is waited for.
    ASSERT_TRUE(
        waitUntil([&] { return rowNamed(list, QStringLiteral("Make a note")) != nullptr; }));
    saveScreenshot(*fixture.window, QStringLiteral("snippet-insert-page"));

    QTest::mouseClick(rowNamed(list, QStringLiteral("Disk usage")), Qt::LeftButton);
    auto* parameters = openDialog<FormDialog>(fixture.navigator);
    ASSERT_NE(parameters, nullptr);
    parameters->fieldWidgets()[0]->setText(QStringLiteral("/"));
    parameters->actionButton()->click();
    settle();

    // The page must return to the very screen it was opened from, not to a new one.
    EXPECT_EQ(fixture.navigator->currentPage(), screen);
    EXPECT_TRUE(waitUntil([&] { return sessionText(*tab).contains(QStringLiteral("df -h '/'")); }))
        << sessionText(*tab).toStdString();
    // Checked after the text has arrived in the intended tab, so a stray copy would have been sent
    // by now.
    EXPECT_FALSE(sessionText(*fixture.book.tabs().first()).contains(QStringLiteral("df -h")));
}

TEST(SnippetsScreenshots, TheSnippetsTabEmptyAndWithRows)
{
    HomeFixture f;
    // Cleared explicitly, so the empty picture does not depend on what a new workspace starts
    // with.
    f.workspace->snippets().clear();
    mirun::testing::await(f.workspace->persist());
    emit f.home->rail()->selected(Home::snippetsTab);
    settle();
    ASSERT_NE(f.home->snippetList()->emptyRow(), nullptr);
    saveScreenshot(*f.window, QStringLiteral("snippets-tab-empty"));

    f.workspace->snippets() = {
        Snippet::serviceLogs(),
        snippet(QStringLiteral("Disk usage of a folder"), QStringLiteral("du -sh {{folder}}")),
        snippet(QStringLiteral("Restart a unit"),
                QStringLiteral(
                    "sudo systemctl restart {{unit}} && systemctl status {{unit}} --no-pager")),
        snippet(QStringLiteral("Find large files"),
                QStringLiteral("find {{path}} -xdev -type f -size +{{size}} -printf '%s %p\\n' | "
                               "sort -rn | head -n 20")),
        snippet(QStringLiteral("Tail nginx"), QStringLiteral("tail -f /var/log/nginx/access.log")),
    };
    mirun::testing::await(f.workspace->persist());
    // One built-in snippet and four made here give five rows; the wait keeps the picture from
    // showing a half-updated list.
    ASSERT_TRUE(waitUntil([&] { return f.home->snippetList()->rows().size() == 5; }));
    saveScreenshot(*f.window, QStringLiteral("snippets-tab"));

    // The same rows are pictured again in a narrow window, so the two layouts can be compared.
    f.resize(QSize(420, 760));
    saveScreenshot(*f.window, QStringLiteral("snippets-tab-narrow"));
}

} // namespace
} // namespace mirun::ui
