// The files page through the terminal page on a real OpenSSH server: browsing, uploading and
// downloading with the file dialogs answered by the test, cancelling, overwrite questions, new
// folders and renames, a terminal opened in a folder, and the page going offline for good.

#include "core/storage/workspace.h"
#include "support/local_programs.h"
#include "support/qt_printers.h"
#include "ui/common/text_field.h"
#include "ui/files_page/file_row.h"
#include "ui/files_page/files_online_fixture.h"
#include "ui/files_page/files_texts.h"
#include "ui/files_page/transfer_row.h"

#include <QAction>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QUrl>

namespace mirun::ui {
namespace {

using mirun::testing::Frozen;
using mirun::testing::OnlineFiles;
using mirun::testing::settle;
using mirun::testing::waitUntil;

// Drives the files page with clicks, keys, drops and menu actions, then checks both what the page
// shows and what is on disk in the folder shared with the server. Each test builds its own
// OnlineFiles, reaches the page with open() and lists a folder with go() before it acts. The work
// runs asynchronously, so results are read only after idle() or a wait for a specific condition.
// Answers for the file dialogs have to be queued before the click that opens them, while confirm
// and form dialogs are found and answered once they appear.
QStringList rowNames(const FilesPage* page)
{
    QStringList names;
    for (const FileRow* row : page->entryRows())
        names.append(row->title());
    return names;
}

// A file that cannot be opened reads as empty, so a missing file fails a comparison with real
// content, and a polling wait can call this before the file exists.
QByteArray fileContent(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Only the end of a line is compared, so whatever comes before the name does not matter. The two
// spaces are part of the match and keep a name from matching the tail of a longer one.
bool hasDiagnostic(const Workspace& workspace, const QString& name)
{
    for (const QString& line : workspace.diagnostics()) {
        if (line.endsWith(QStringLiteral("  ") + name))
            return true;
    }
    return false;
}

// The point lies 12 pixels from the left edge at half height, so it does not depend on how wide
// the widget is. Settling afterwards lets the work that the click queued run before the caller
// looks.
void click(QWidget* widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(12, widget->height() / 2));
    settle();
}

// Runs a row's menu action.
void chooseFromMenu(FileRow* row, const QString& text)
{
    QAction* action = row->action(text);
    // A fatal assertion leaves only this helper, not the test that called it. The text of the
    // missing action is printed because the later failures in the test would not name it.
    ASSERT_NE(action, nullptr) << text.toStdString();
    action->trigger();
    settle();
}

// Waits for the form, so it can be called right after the action that opens it or when the form is
// already open. It fills only the first field and presses the action button without checking
// whether the value was accepted.
void answerForm(OnlineFiles& files, const QString& value)
{
    FormDialog* dialog = files.waitForDialog<FormDialog>();
    ASSERT_NE(dialog, nullptr);
    dialog->fieldWidgets().first()->setText(value);
    dialog->actionButton()->click();
    settle();
}

TEST(FilesPageOnline, OpensFromTheTabAndWalksIntoFoldersAndBack)
{
    MIRUN_SKIP_WITHOUT_SHARED_FOLDER();
    OnlineFiles files;
    files.remoteFile("a.txt", "alpha");
    files.remoteFile("B", QByteArray(1536, 'b'));
    files.remoteFile(".hidden", "");
    // Creating "c/inner" also creates "c", which gives the listing its one real folder.
    files.remoteFolder("c/inner");
    ASSERT_TRUE(QFile::link(files.remote.filePath("c"), files.remote.filePath("to-c")));
    FilesPage* page = files.open();
    ASSERT_NE(page, nullptr);

    // The account's home folder first, as the server resolves ".".
    EXPECT_EQ(page->appBar()->title(), QStringLiteral("Files"));
    EXPECT_EQ(page->appBar()->subtitle(), files.tab->host().endpoint.display());
    EXPECT_EQ(page->refreshButton()->toolTip(), QStringLiteral("Refresh files"));
    EXPECT_TRUE(page->currentPath().startsWith(QLatin1Char('/')));
    EXPECT_EQ(page->pathLabel()->text(), page->currentPath());
    EXPECT_TRUE(page->actionRow()->isVisible());
    EXPECT_EQ(page->uploadButton()->text(), QStringLiteral("Upload"));
    EXPECT_EQ(page->newFolderButton()->toolTip(), QStringLiteral("New folder"));
    EXPECT_EQ(page->terminalHereButton()->text(), QStringLiteral("Open terminal here"));
    EXPECT_FALSE(page->offlineRow()->isVisible());
    EXPECT_FALSE(page->transferRow()->isVisible());

    files.go(files.remote.path());
    // The link to a folder sorts among the files, after "B", because a listing describes the link
    // itself and not its target.
    EXPECT_EQ(rowNames(page), (QStringList{"c", ".hidden", "a.txt", "B", "to-c"}));
    EXPECT_EQ(page->entryRow("c")->subtitle(), QStringLiteral("Folder"));
    EXPECT_EQ(page->entryRow("to-c")->subtitle(), QStringLiteral("Symbolic link"));
    EXPECT_EQ(page->entryRow(".hidden")->subtitle(), QStringLiteral("0 B"));
    EXPECT_EQ(page->entryRow("B")->subtitle(), QStringLiteral("1.5 KB"));
    // Menus: Rename, then Download for everything but folders, Open terminal here for folders.
    auto menuTexts = [](const FileRow* row) {
        QStringList texts;
        for (const QAction* action : row->menu()->actions())
            texts.append(action->text());
        return texts;
    };
    EXPECT_EQ(menuTexts(page->entryRow("c")), (QStringList{"Rename", "Open terminal here"}));
    EXPECT_EQ(menuTexts(page->entryRow("a.txt")), (QStringList{"Rename", "Download"}));
    // The link gets the file menu although it leads to a folder, in line with its place in the
    // listing.
    EXPECT_EQ(menuTexts(page->entryRow("to-c")), (QStringList{"Rename", "Download"}));
    ASSERT_NE(page->parentRow(), nullptr);
    EXPECT_EQ(page->parentRow()->title(), QStringLiteral("Parent directory"));

    // Into a folder by a tap, out through the parent row.
    click(page->entryRow("c"));
    ASSERT_TRUE(files.idle());
    EXPECT_EQ(page->currentPath(), files.remote.filePath("c"));
    EXPECT_EQ(rowNames(page), QStringList{"inner"});
    click(page->parentRow());
    ASSERT_TRUE(files.idle());
    EXPECT_EQ(page->currentPath(), files.remote.path());

    // A link to a folder opens as that folder.
    click(page->entryRow("to-c"));
    // The page ends at the path of the target, "c" and not "to-c". The wait is for that path, so
    // the test does not go on while the old folder is still shown.
    ASSERT_TRUE(waitUntil([&] { return page->currentPath() == files.remote.filePath("c"); }));
    ASSERT_TRUE(files.idle());

    // The keyboard: Enter opens the row with the focus, Backspace climbs, F5 lists again.
    page->entryRow("inner")->setFocus();
    // Return goes to the focused row, because it acts on that entry. Backspace and F5 below go to
    // the page, because they act on the folder as a whole.
    QTest::keyClick(page->entryRow("inner"), Qt::Key_Return);
    ASSERT_TRUE(files.idle());
    EXPECT_EQ(page->currentPath(), files.remote.filePath("c/inner"));
    EXPECT_TRUE(page->emptyLabel()->isVisible());
    EXPECT_EQ(page->emptyLabel()->text(), QStringLiteral("This folder is empty."));
    QTest::keyClick(page, Qt::Key_Backspace);
    ASSERT_TRUE(files.idle());
    EXPECT_EQ(page->currentPath(), files.remote.filePath("c"));
    files.remoteFile("c/new.txt", "n");
    // The new file was written straight to disk, behind the page's back, so listing again has
    // something to show.
    QTest::keyClick(page, Qt::Key_F5);
    ASSERT_TRUE(files.idle());
    EXPECT_EQ(rowNames(page), (QStringList{"inner", "new.txt"}));

    // "/" has no parent row; a folder that cannot be read keeps the previous listing.
    files.go(QStringLiteral("/"));
    EXPECT_EQ(page->parentRow(), nullptr);
    EXPECT_TRUE(rowNames(page).contains(QStringLiteral("tmp")));
    // Calls list() directly, since go() would expect the path to become the requested one, and
    // here it must stay at "/".
    page->list(QStringLiteral("/root"));
    ASSERT_TRUE(files.idle());
    EXPECT_EQ(page->errorText(),
              QStringLiteral("Could not read this directory. Check permissions."));
    EXPECT_TRUE(page->errorRow()->isVisible());
    EXPECT_EQ(page->currentPath(), QStringLiteral("/"));
    EXPECT_TRUE(rowNames(page).contains(QStringLiteral("tmp")));
}

TEST(FilesPageOnline, ALargeFolderShowsItsFirstRowsAtOnceAndTheRestAsTheListScrolls)
{
    MIRUN_SKIP_WITHOUT_SHARED_FOLDER();
    OnlineFiles files;
    const QString folder = files.remoteFolder("large");
    // Two full steps and a remainder of 25, so the rows need more than one further step and the
    // last step is a partial one.
    const int count = 2 * FilesPage::rowsPerStep + 25;
    QStringList expected;
    for (int i = 0; i < count; ++i) {
        // Padding to four digits makes name order equal to creation order: "entry-0002" sorts
        // before "entry-0010", whereas "entry-2" would come after "entry-10". The expected list
        // can then be filled in the loop.
        const QString name = QStringLiteral("entry-%1").arg(i, 4, 10, QLatin1Char('0'));
        QFile file(folder + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        expected.append(name);
    }
    FilesPage* page = files.open();
    ASSERT_NE(page, nullptr);

    files.go(folder);
    // Taken before any scrolling, possibly while the first step is still being filled. That is why
    // the checks below only ask that it is not empty, holds at most one step and is the beginning
    // of the expected list.
    const QStringList first = rowNames(page);
    auto* scroll = page->findChild<QScrollArea*>(QStringLiteral("filesScroll"));
    ASSERT_NE(scroll, nullptr);
    // Rows come in slices between turns of the event loop, each step once the list nears its
    // end: scrolling down keeps it near the end until every row is there.
    EXPECT_TRUE(waitUntil([&] {
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        return page->entryRows().size() >= count;
    }));

    // entries() holds the listing itself, while entryRows() holds the widgets built so far. The
    // two counts agree only once scrolling has brought in all the rows.
    EXPECT_EQ(page->entries().size(), count);
    EXPECT_FALSE(first.isEmpty());
    EXPECT_LE(first.size(), FilesPage::rowsPerStep);
    EXPECT_EQ(first, expected.mid(0, first.size()));
    EXPECT_EQ(rowNames(page), expected);
    ASSERT_NE(page->entryRow(expected.last()), nullptr);
    EXPECT_EQ(page->entryRow(expected.last())->subtitle(), QStringLiteral("0 B"));
}

TEST(FilesPageOnline, UploadShowsProgressAndCompletes)
{
    MIRUN_SKIP_WITHOUT_SHARED_FOLDER();
    OnlineFiles files;
    const QString source = files.local.filePath(QStringLiteral("big.bin"));
    // 50 * 1024 * 1024 bytes is large enough to catch the transfer under way and later shows as
    // exactly "50.0 MB".
    test::writeRandomFile(source, 50 * 1024 * 1024);
    FilesPage* page = files.open();
    ASSERT_NE(page, nullptr);
    files.go(files.remote.path());

    QList<int> values;
    // Connected before the upload starts so that early values are recorded too. Looking at the bar
    // afterwards could not show that it had moved gradually.
    QObject::connect(page->transferRow()->bar(), &QProgressBar::valueChanged,
                     [&values](int value) { values.append(value); });
    files.dialogs->answerOpen(ChosenFile{source, QStringLiteral("big.bin")});
    page->uploadButton()->click();
    ASSERT_TRUE(waitUntil([page] { return page->isBusy(); }));
    EXPECT_TRUE(page->transferRow()->isVisible());
    EXPECT_FALSE(page->uploadButton()->isEnabled());
    ASSERT_TRUE(files.idle());

    // The bar moved through values between empty and full.
    const int steps = page->transferRow()->bar()->maximum();
    // The range comes from the bar's own maximum, so the check holds whatever scale the bar uses.
    // Exact values are not compared because they depend on how the data happens to flow.
    EXPECT_TRUE(std::any_of(values.begin(), values.end(),
                            [steps](int value) { return value > 0 && value < steps; }));
    EXPECT_EQ(files.message(), QStringLiteral("Uploaded big.bin"));
    // Comparing digests covers the whole content without printing 50 MB when they differ.
    EXPECT_EQ(test::sha256Of(files.remote.filePath("big.bin")), test::sha256Of(source));
    EXPECT_TRUE(rowNames(page).contains(QStringLiteral("big.bin")));
    EXPECT_EQ(page->entryRow("big.bin")->subtitle(), QStringLiteral("50.0 MB"));
    EXPECT_TRUE(hasDiagnostic(*files.fixture.workspace, "transferCompleted"));
    EXPECT_FALSE(page->transferRow()->isVisible());
}

TEST(FilesPageOnline, CancellingFromTheRowOrTheBackActionLeavesNoPartialFile)
{
    MIRUN_SKIP_WITHOUT_SHARED_FOLDER();
    OnlineFiles files;
    const QString source = files.local.filePath(QStringLiteral("big.bin"));
    test::writeRandomFile(source, 50 * 1024 * 1024);
    files.remoteFile("keep.txt", "keep");
    FilesPage* page = files.open();
    ASSERT_NE(page, nullptr);
    files.go(files.remote.path());

    // From the row's close button: at once, without asking.
    {
        // Must exist before the upload starts, since it freezes the server on the bar's first
        // value above zero. The block has to end before idle() is called: the destructor thaws the
        // server, which must run again for the cancelled transfer to be cleaned up on its side.
        Frozen frozen(files);
        files.dialogs->answerOpen(ChosenFile{source, QStringLiteral("big.bin")});
        page->uploadButton()->click();
        ASSERT_TRUE(waitUntil([&] { return frozen.frozen; }));
        settle();
        EXPECT_EQ(page->transferRow()->label(), QStringLiteral("Uploading big.bin"));
        // More text may follow the total, so the total is accepted at the end or further inside.
        EXPECT_TRUE(page->transferRow()->progressText().endsWith(QStringLiteral(" / 50.0 MB")) ||
                    page->transferRow()->progressText().contains(QStringLiteral(" / 50.0 MB")));
        EXPECT_EQ(page->transferRow()->cancelButton()->toolTip(),
                  QStringLiteral("Cancel transfer"));
        page->transferRow()->cancelButton()->click();
        EXPECT_EQ(files.fixture.dialog<ConfirmDialog>(), nullptr);
    }
    ASSERT_TRUE(files.idle());
    EXPECT_EQ(files.message(), QStringLiteral("Transfer cancelled."));
    // remoteNames() includes hidden entries, so a leftover under a dotted temporary name would
    // show up here as well.
    EXPECT_EQ(files.remoteNames(), QStringList{"keep.txt"});
    EXPECT_TRUE(hasDiagnostic(*files.fixture.workspace, "transferCancelled"));

    // From the back action, while downloading: it asks first and the page stays.
    files.remoteFile("remote.bin", QByteArray());
    // The file was first made empty through remoteFile() to get a mode open to the server's
    // account. This fills it with enough data to freeze halfway.
    test::writeRandomFile(files.remote.filePath("remote.bin"), 50 * 1024 * 1024);
    QTemporaryDir temporaries;
    const QByteArray previousTemp = qgetenv("TMPDIR");
    // Qt takes its temporary folder from TMPDIR on Unix, so the download's own folder is created
    // where the test can count it. The variable belongs to the whole process, which is why the
    // earlier value is kept.
    qputenv("TMPDIR", temporaries.path().toUtf8());
    // Lists again because remote.bin was written after the last listing, and the click below needs
    // its row.
    files.go(files.remote.path());
    {
        Frozen frozen(files);
        // A click on a file's row starts a download, without going through the menu.
        click(files.page->entryRow("remote.bin"));
        ASSERT_TRUE(waitUntil([&] { return frozen.frozen; }));
        settle();
        EXPECT_EQ(page->transferRow()->label(), QStringLiteral("Downloading remote.bin"));
        EXPECT_EQ(QDir(temporaries.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 1);
        page->appBar()->backButton()->click();
        settle();
        ConfirmDialog* dialog = files.waitForDialog<ConfirmDialog>();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->actionButton()->text(), QStringLiteral("Cancel transfer"));
        // The action button cancels the transfer but does not leave: the page must still be the
        // current one afterwards.
        dialog->actionButton()->click();
        settle();
    }
    ASSERT_TRUE(files.idle());
    EXPECT_EQ(files.fixture.navigator->currentPage(), page);
    EXPECT_EQ(files.message(), QStringLiteral("Transfer cancelled."));
    // The temporary folder counted above must be gone together with the partial data inside it.
    EXPECT_TRUE(
        QDir(temporaries.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    // The save dialog comes only after the data has arrived, so a download cancelled midway never
    // asks for a place to save.
    EXPECT_TRUE(files.dialogs->suggestedNames().isEmpty());
    qputenv("TMPDIR", previousTemp);

    // Once the transfer has ended, back leaves.
    page->appBar()->backButton()->click();
    ASSERT_TRUE(waitUntil([&] { return files.fixture.navigator->currentPage() == files.screen; }));
}

TEST(FilesPageOnline, DownloadSavesWhereTheUserChooses)
{
    MIRUN_SKIP_WITHOUT_SHARED_FOLDER();
    OnlineFiles files;
    // The content is 300 * 1024 + 3 = 307203 bytes. Its different last three bytes make a file
    // that was cut short or padded fail the comparison.
    const QByteArray content = QByteArray(300 * 1024, 'x') + "end";
    files.remoteFile("report.txt", content);
    FilesPage* page = files.open();
    ASSERT_NE(page, nullptr);
    files.go(files.remote.path());

    const QString saved = files.local.filePath(QStringLiteral("saved.txt"));
    files.dialogs->answerSave(saved);
    chooseFromMenu(page->entryRow("report.txt"), QStringLiteral("Download"));
    ASSERT_TRUE(files.idle());
    // The dialog is offered the remote name, while the data goes to the path that was answered,
    // here saved.txt.
    EXPECT_EQ(files.dialogs->suggestedNames(), QStringList{"report.txt"});
    EXPECT_EQ(fileContent(saved), content);
    EXPECT_EQ(files.message(), QStringLiteral("Downloaded report.txt"));
    EXPECT_TRUE(hasDiagnostic(*files.fixture.workspace, "transferCompleted"));

    // A cancelled save dialog ends silently.
    ui::message(page, QStringLiteral("before"));
    // No save answer is queued this time, which stands for the user closing the dialog. The
    // message set above is a marker: if it is still there, nothing new was said.
    click(page->entryRow("report.txt"));
    ASSERT_TRUE(files.idle());
    // A second suggested name proves that the dialog did open, so the silence comes from
    // cancelling and not from a click that did nothing.
    EXPECT_EQ(files.dialogs->suggestedNames().size(), 2);
    EXPECT_EQ(files.message(), QStringLiteral("before"));
}

TEST(FilesPageOnline, UploadOverAnExistingNameAsksFirstAndRefusesAFolder)
{
    MIRUN_SKIP_WITHOUT_SHARED_FOLDER();
    OnlineFiles files;
    files.remoteFile("a.txt", "server copy");
    files.remoteFolder("docs");
    const QString source = files.localFile(QStringLiteral("a.txt"), "local copy");
    // A plain local file whose name matches the remote folder, so the refusal further down comes
    // from what exists on the server.
    const QString folderName = files.localFile(QStringLiteral("docs"), "not a folder");
    FilesPage* page = files.open();
    ASSERT_NE(page, nullptr);
    files.go(files.remote.path());

    // Declined: nothing changes, nothing is said.
    ui::message(page, QStringLiteral("before"));
    files.dialogs->answerOpen(ChosenFile{source, QStringLiteral("a.txt")});
    page->uploadButton()->click();
    ConfirmDialog* dialog = files.waitForDialog<ConfirmDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->actionButton()->text(), QStringLiteral("Overwrite"));
    dialog->cancelButton()->click();
    ASSERT_TRUE(files.idle());
    EXPECT_EQ(fileContent(files.remote.filePath("a.txt")), QByteArray("server copy"));
    EXPECT_EQ(files.message(), QStringLiteral("before"));
    // The local file must come through untouched whatever the answer was.
    EXPECT_EQ(fileContent(source), QByteArray("local copy"));

    // Confirmed: replaced.
    files.dialogs->answerOpen(ChosenFile{source, QStringLiteral("a.txt")});
    page->uploadButton()->click();
    dialog = files.waitForDialog<ConfirmDialog>();
    ASSERT_NE(dialog, nullptr);
    dialog->actionButton()->click();
    ASSERT_TRUE(files.idle());
    EXPECT_EQ(fileContent(files.remote.filePath("a.txt")), QByteArray("local copy"));
    EXPECT_EQ(files.message(), QStringLiteral("Uploaded a.txt"));

    // A folder of that name: refused without asking.
    files.dialogs->answerOpen(ChosenFile{folderName, QStringLiteral("docs")});
    page->uploadButton()->click();
    ASSERT_TRUE(files.idle());
    // Looked for only after idle(), when a question would already have been raised and would still
    // be open.
    EXPECT_EQ(files.fixture.dialog<ConfirmDialog>(), nullptr);
    EXPECT_EQ(files.message(), QStringLiteral("A folder or link already uses that name."));
    EXPECT_TRUE(QFileInfo(files.remote.filePath("docs")).isDir());

    // A name that is not one file name fails the transfer.
    files.dialogs->answerOpen(ChosenFile{source, QStringLiteral("..")});
    // The local file itself is readable and was uploaded just before, so the failure comes from
    // the chosen name "..", which is passed separately from the path.
    page->uploadButton()->click();
    ASSERT_TRUE(files.idle());
    EXPECT_EQ(files.message(),
              QStringLiteral("Transfer failed. Check the connection, free space and permissions."));
    EXPECT_TRUE(hasDiagnostic(*files.fixture.workspace, "transferFailed"));
}

TEST(FilesPageOnline, DroppedFilesUploadOneAfterAnother)
{
    MIRUN_SKIP_WITHOUT_SHARED_FOLDER();
    OnlineFiles files;
    const QString first = files.localFile(QStringLiteral("one.txt"), "1");
    const QString second = files.localFile(QStringLiteral("two.txt"), "22");
    FilesPage* page = files.open();
    ASSERT_NE(page, nullptr);
    files.go(files.remote.path());

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(first), QUrl::fromLocalFile(second)});
    // The drag events are sent straight to the page, so no window system takes part. The enter
    // event comes first and must be accepted, as it would be in a real drag before a drop could
    // follow.
    QDragEnterEvent enter(QPoint(20, 200), Qt::CopyAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(page, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(20, 200), Qt::CopyAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(page, &drop);
    // The page may be idle for a moment between the two files, so the wait also asks for both
    // names on the server.
    ASSERT_TRUE(waitUntil([&] { return files.remoteNames().size() == 2 && !page->isBusy(); }));
    ASSERT_TRUE(files.idle());
    EXPECT_EQ(fileContent(files.remote.filePath("one.txt")), QByteArray("1"));
    EXPECT_EQ(fileContent(files.remote.filePath("two.txt")), QByteArray("22"));
    EXPECT_EQ(files.dialogs->openCalls(), 0);
    // The message names the file that finished last, which shows that the uploads kept the order
    // of the dropped URLs.
    EXPECT_EQ(files.message(), QStringLiteral("Uploaded two.txt"));
    EXPECT_EQ(fileContent(first), QByteArray("1"));
}

TEST(FilesPageOnline, NewFolderAndRenames)
{
    MIRUN_SKIP_WITHOUT_SHARED_FOLDER();
    OnlineFiles files;
    files.remoteFile("a.txt", "a");
    files.remoteFile("b.txt", "b");
    files.remoteFolder("c");
    FilesPage* page = files.open();
    ASSERT_NE(page, nullptr);
    files.go(files.remote.path());

    page->newFolderButton()->click();
    FormDialog* form = files.waitForDialog<FormDialog>();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->actionButton()->text(), QStringLiteral("Create"));
    EXPECT_EQ(form->fieldWidgets().first()->label(), QStringLiteral("Name"));
    // The form found above is still open, so answerForm() picks up that same dialog.
    answerForm(files, QStringLiteral("made"));
    // Waits for the row and not just for the folder, because the page has to list again before it
    // can show the new entry.
    ASSERT_TRUE(waitUntil([&] { return page->entryRow("made") != nullptr; }));
    EXPECT_TRUE(QFileInfo(files.remote.filePath("made")).isDir());

    struct Case {
        QString entry;
        QString name;
        QString message;
    };
    // A file renamed onto a folder and a folder renamed onto a file are both refused without an
    // offer to replace. The third name is refused because a slash would make it a path.
    for (const Case& test : {
             Case{"a.txt", "c", "That name is already in use."},
             Case{"c", "b.txt", "That name is already in use."},
             Case{"a.txt", "x/y", "Choose one file name without a slash or control characters."},
         }) {
        chooseFromMenu(page->entryRow(test.entry), QStringLiteral("Rename"));
        // The message is cleared before answering because the first two cases expect the same
        // text. Without this, the second wait could be satisfied by what the first one left
        // behind.
        ui::message(page, QString());
        answerForm(files, test.name);
        EXPECT_TRUE(waitUntil([&] { return files.message() == test.message; }))
            << test.name.toStdString() << ": " << files.message().toStdString();
    }
    // After three refused renames the folder must hold exactly what it held before them.
    EXPECT_EQ(files.remoteNames(), (QStringList{"a.txt", "b.txt", "c", "made"}));

    // F2 renames the row with the focus; the field starts with its name.
    page->entryRow("made")->setFocus();
    QTest::keyClick(page->entryRow("made"), Qt::Key_F2);
    form = files.waitForDialog<FormDialog>();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->fieldWidgets().first()->text(), QStringLiteral("made"));
    answerForm(files, QStringLiteral("made 2"));
    ASSERT_TRUE(waitUntil([&] { return page->entryRow("made 2") != nullptr; }));

    // Onto an existing file: asks, then replaces.
    chooseFromMenu(page->entryRow("a.txt"), QStringLiteral("Rename"));
    answerForm(files, QStringLiteral("b.txt"));
    // Replacing is offered here because both entries are files, unlike the mixed pairs in the
    // table above.
    ConfirmDialog* replace = files.waitForDialog<ConfirmDialog>();
    ASSERT_NE(replace, nullptr);
    EXPECT_EQ(replace->actionButton()->text(), QStringLiteral("Replace"));
    replace->actionButton()->click();
    ASSERT_TRUE(waitUntil([&] { return page->entryRow("a.txt") == nullptr; }));
    // The content "a" under the name b.txt shows that the renamed file took the place of the old
    // one, which held "b".
    EXPECT_EQ(fileContent(files.remote.filePath("b.txt")), QByteArray("a"));
}

TEST(FilesPageOnline, OpenTerminalHereStartsTheNewShellInThatFolder)
{
    MIRUN_SKIP_WITHOUT_SHARED_FOLDER();
    OnlineFiles files;
    // Quotes of both kinds, spaces and a dollar sign all mean something to a shell. The new
    // terminal starts in this folder only if the path reaches the remote shell with each of them
    // kept literal.
    const QString folder = files.remoteFolder(QStringLiteral("it's \"q\" $x"));
    FilesPage* page = files.open();
    ASSERT_NE(page, nullptr);
    files.go(files.remote.path());

    chooseFromMenu(page->entryRow(QStringLiteral("it's \"q\" $x")),
                   QStringLiteral("Open terminal here"));
    ASSERT_TRUE(waitUntil([&] { return files.fixture.navigator->currentPage() == files.screen; }));
    ASSERT_EQ(files.fixture.book.tabs().size(), 2);
    // The new tab must be the active one and distinct from the tab that the page was opened from.
    SessionTab* opened = files.fixture.book.active();
    EXPECT_NE(opened, files.tab);
    EXPECT_EQ(opened->directory(), folder);
    ASSERT_TRUE(waitUntil([opened] { return opened->status() == SessionStatus::online; }));

    // The output name is relative, so finding where.txt inside the folder already shows where the
    // shell is running, and its content confirms it.
    opened->terminal().textInput(QStringLiteral("pwd > where.txt"));
    opened->terminal().keyInput(TerminalKey::enter, false, false, false);
    const QString where = folder + QStringLiteral("/where.txt");
    // A shell creates the output file before the command writes to it, so the file can exist while
    // still empty. Waiting for the final newline makes sure the whole line is there.
    ASSERT_TRUE(waitUntil([&] { return fileContent(where).endsWith('\n'); }));
    EXPECT_EQ(fileContent(where), folder.toUtf8() + '\n');
}

TEST(FilesPageOnline, ADroppedConnectionLeavesThePageOfflineEvenAfterAReconnect)
{
    MIRUN_SKIP_WITHOUT_SHARED_FOLDER();
    OnlineFiles files;
    FilesPage* page = files.open();
    ASSERT_NE(page, nullptr);
    files.go(files.remote.path());
    EXPECT_TRUE(page->isOnline());

    files.server.dropConnections();
    ASSERT_TRUE(waitUntil([&] { return files.tab->status() == SessionStatus::offline; }));
    settle();
    // Run twice, before and after the reconnect, so that both moments are held to the same
    // conditions.
    auto expectOffline = [page] {
        EXPECT_FALSE(page->isOnline());
        EXPECT_TRUE(page->offlineRow()->isVisible());
        EXPECT_EQ(
            page->offlineRow()->findChild<QLabel*>(QStringLiteral("filesOfflineText"))->text(),
            QStringLiteral(
                "This session disconnected. Reconnect in the terminal and reopen Files."));
        EXPECT_FALSE(page->actionRow()->isVisible());
        EXPECT_FALSE(page->refreshButton()->isEnabled());
        // The last listing stays on screen, but its rows must not react, since there is no session
        // behind them.
        for (FileRow* row : page->entryRows())
            EXPECT_FALSE(row->isEnabled());
        // The parent row is missing when the page shows "/", so it is checked only if present.
        if (page->parentRow()) {
            EXPECT_FALSE(page->parentRow()->isEnabled());
        }
    };
    expectOffline();

    mirun::testing::await(files.fixture.book.connect(files.tab));
    ASSERT_EQ(files.tab->status(), SessionStatus::online);
    settle();
    // The tab is online again, yet the page must not come back to life with it: it has to be
    // reopened from the terminal.
    expectOffline();
    // Called directly because the refresh button is disabled and the action row hidden, so no
    // click could get here. Both calls must do nothing: the page does not become busy and no file
    // dialog opens.
    page->refresh();
    page->moveFile();
    settle();
    EXPECT_FALSE(page->isBusy());
    EXPECT_EQ(files.dialogs->openCalls(), 0);
}

} // namespace
} // namespace mirun::ui
