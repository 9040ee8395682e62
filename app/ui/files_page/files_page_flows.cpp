// The files page's flows: opening the SFTP client, listing, opening entries, transfers, name
// changes and leaving during a transfer. Each runs on after the tap that started it; the page
// may be gone at every wait, so each step re-checks its QPointer. The SFTP client is shared
// with the flows, so a transfer can clean up after itself even when the page went away.
//
// GCC 12 destroys the temporaries of a co_await expression twice, so every awaited task here is
// a named value first and no lambda is made inside a coroutine.

#include "core/background.h"
#include "core/documents/documents.h"
#include "core/documents/picked_document.h"
#include "core/files/sftp_transfers.h"
#include "core/files/transfer_failures.h"
#include "core/models/text_helpers.h"
#include "core/sessions/session_tab.h"
#include "core/sftp/sftp_client.h"
#include "core/storage/workspace.h"
#include "ui/common/confirm_dialog.h"
#include "ui/common/form_dialog.h"
#include "ui/files_page/file_listing.h"
#include "ui/files_page/files_page.h"
#include "ui/files_page/files_texts.h"
#include "ui/files_page/transfer_row.h"
#include "ui/root/scope.h"

#include <QDir>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QThreadPool>

namespace mirun::ui {
namespace {

Q_LOGGING_CATEGORY(filesLog, "mirun.files")

// Not a coroutine: the lambda is made here, not inside one.
QCoro::Task<QList<SftpEntry>> sortInBackground(QList<SftpEntry> entries)
{
    return runInBackground([entries = std::move(entries)] { return sortedEntries(entries); });
}

// Freeing a listing of 100,000 entries takes a good part of a frame: the page's last reference
// to the folder shown before goes on the thread pool.
void releaseInBackground(QList<SftpEntry> entries)
{
    // An empty list, as after a failed listing or the first successful one, has nothing worth a
    // trip to the pool.
    if (entries.isEmpty())
        return;
    // The closure owns the list, and clearing it inside the pool task makes the free happen there.
    // This only helps when the caller moved its list in: QList is implicitly shared, so a copy
    // held elsewhere would keep the data alive and free it on that holder's thread instead.
    QThreadPool::globalInstance()->start(
        [entries = std::move(entries)]() mutable { entries = {}; });
}

// Deleting a downloaded copy of a gigabyte holds the thread for tens of milliseconds.
QCoro::Task<> removeInBackground(std::shared_ptr<QTemporaryDir> folder)
{
    // Dropping the last reference runs the QTemporaryDir destructor, which deletes the folder from
    // disk. The caller has to move its pointer in; if it kept a copy, the reset here would delete
    // nothing and the slow removal would fall to whoever lets go last.
    return runInBackground([folder = std::move(folder)]() mutable { folder.reset(); });
}

// Gives null for a null page, a page outside any Scope, or services without dialogs, so callers
// test one result. A QPointer whose page is gone converts to null and takes the same path.
std::shared_ptr<FileDialogs> fileDialogsFor(const QWidget* page)
{
    const Scope* scope = page ? Scope::find(page) : nullptr;
    return scope ? scope->services().fileDialogs : nullptr;
}

QPointer<Workspace> workspaceFor(const QWidget* page)
{
    const Scope* scope = page ? Scope::find(page) : nullptr;
    return QPointer<Workspace>(scope ? scope->workspace() : nullptr);
}

// Thrown by the upload and download steps when fileDialogsFor gives null, so a missing dialog
// service ends a transfer through the same clean-up as other failures.
class NoFileDialogs : public Failure {
public:
    NoFileDialogs()
        : Failure(QStringLiteral("No file dialogs on this platform"))
    {}
};

} // namespace

// Builds the callback handed to uploadFile and downloadFile. It captures the QPointer rather than
// the page, so progress that arrives after the page was destroyed is dropped while the transfer
// itself carries on.
TransferProgress FilesPage::progressOf(QPointer<FilesPage> page)
{
    return [page](qint64 done, qint64 total) {
        if (page)
            page->setProgress(done, total);
    };
}

// Opens the SFTP client and hands it to the page. The page must be alive on entry, because it is
// used before the first wait.
QCoro::Task<> FilesPage::openFlow(QPointer<FilesPage> page)
{
    SshConnection* connection = page->m_tab ? page->m_tab->client() : nullptr;
    page->m_opening = true;
    page->m_loading = true;
    page->m_error.clear();
    page->updateView();

    // Until the page takes it over, this local is the client's only owner, so the exits below
    // either pass it on or close it.
    std::unique_ptr<SftpClient> client;
    // Without a connection, or when offline, nothing is attempted and the flow goes straight to
    // the error state.
    bool failed = connection == nullptr || !page->isOnline();
    if (!failed) {
        try {
            QCoro::Task<std::unique_ptr<SftpClient>> opening = SftpClient::open(*connection);
            client = co_await opening;
        } catch (const std::exception& error) {
            qCInfo(filesLog) << "SFTP did not open:" << error.what();
            failed = true;
        }
    }
    if (!page) {
        if (client)
            client->close();
        co_return;
    }
    page->m_opening = false;
    // The session can drop while the client opens, hence the second online check. In that case the
    // client is closed below but m_error stays empty, because the opening itself did not fail.
    if (!failed && page->isOnline()) {
        page->m_client = std::shared_ptr<SftpClient>(std::move(client));
        // In SFTP a relative "." stands for the directory the server starts the session in.
        // m_loading is left true on this path, since a listing follows at once.
        page->list(QStringLiteral("."));
        co_return;
    }
    if (client)
        client->close();
    page->m_loading = false;
    if (failed)
        page->m_error = FilesTexts::cannotOpenSftp;
    page->updateView();
    emit page->settled();
}

QCoro::Task<> FilesPage::listFlow(QPointer<FilesPage> page, std::shared_ptr<SftpClient> client,
                                  QString path)
{
    // Numbers this listing so that a late answer can be told from the current one. If listing 5 is
    // still waiting when listing 6 starts, m_listing is 6; when 5 finishes it finds 5 != 6 and
    // returns, so a slow old folder never replaces the newer one.
    const int generation = ++page->m_listing;
    page->m_loading = true;
    page->m_error.clear();
    page->updateView();

    QString absolute;
    QList<SftpEntry> entries;
    bool failed = false;
    try {
        // The path is resolved before listing, so m_path ends up absolute and names exactly the
        // folder the entries came from, even when the request was relative.
        QCoro::Task<QString> resolving = client->realPath(path);
        absolute = co_await resolving;
        QCoro::Task<QList<SftpEntry>> listing = client->list(absolute);
        entries = co_await listing;
        // Off the UI thread: sorting a folder of 100,000 entries takes a good part of a second.
        QCoro::Task<QList<SftpEntry>> sorting = sortInBackground(std::move(entries));
        entries = co_await sorting;
    } catch (const std::exception& error) {
        qCInfo(filesLog) << "listing failed:" << error.what();
        failed = true;
    }
    // An overtaken listing leaves m_loading and m_error alone as well: they now belong to the
    // newer one, which is still running or has already finished.
    if (!page || page->m_listing != generation)
        co_return;
    QList<SftpEntry> previous;
    // On failure m_path and m_entries keep the previous folder, so the two still match and later
    // actions build their paths from a folder that was really listed.
    if (failed) {
        page->m_error = FilesTexts::cannotList;
    } else {
        page->m_path = absolute;
        // Exchanging keeps the old list in a local. A plain assignment could free it right here on
        // the UI thread, which releaseInBackground is there to avoid.
        previous = std::exchange(page->m_entries, std::move(entries));
    }
    page->m_loading = false;
    page->updateView();
    releaseInBackground(std::move(previous));
    emit page->settled();
}

// Decides what opening an entry means. Folders and files are settled from the attributes already
// listed; other kinds, such as links, cost one stat request to learn what they lead to.
QCoro::Task<> FilesPage::openEntryFlow(QPointer<FilesPage> page, std::shared_ptr<SftpClient> client,
                                       SftpEntry entry, QString path)
{
    const EntryKind kind = entryKind(entry.attributes);
    if (kind == EntryKind::folder) {
        page->list(path);
        co_return;
    }
    if (kind == EntryKind::file) {
        page->moveFile(entry);
        co_return;
    }
    // Stays empty when stat throws, for example on a link whose target no longer exists, and that
    // is what selects the error message below.
    std::optional<SftpAttributes> target;
    try {
        QCoro::Task<SftpAttributes> following = client->stat(path);
        target = co_await following;
    } catch (const std::exception& error) {
        qCInfo(filesLog) << "link not followed:" << error.what();
    }
    if (!page)
        co_return;
    if (!target)
        page->showMessage(FilesTexts::cannotOpenItem);
    else if (target->isDirectory())
        page->list(path);
    else
        page->moveFile(entry);
}

// Starts a download when entry is set, otherwise an upload of the dropped document or, without
// one, of a file the user picks. Only one transfer runs at a time, guarded by m_busy.
void FilesPage::startTransfer(std::optional<SftpEntry> entry, std::optional<PickedDocument> dropped)
{
    // A refused drop is released here, because this function took it over and no flow will run to
    // do it.
    if (m_busy || !isOnline() || !m_client) {
        if (dropped)
            dropped->release();
        return;
    }
    // A fresh control for each transfer keeps a cancel request for an earlier one from stopping
    // this one.
    m_control = std::make_shared<TransferControl>();
    m_busy = true;
    m_transferRow->start(entry ? FilesTexts::preparingDownload : FilesTexts::chooseFile);
    updateView();
    // A QCoro task starts running at once and may even finish before this call returns, so the
    // state above has to be set first. Client, control and folder are passed by value: the
    // transfer keeps those it began with even if the page moves to another folder or goes away.
    transferFlow(QPointer<FilesPage>(this), m_client, m_control, m_path, std::move(entry),
                 std::move(dropped));
}

// Runs one transfer to its end and turns the outcome into a log entry, a message and the page's
// idle state. The steps it awaits release their own documents and temporary files before a failure
// gets here.
QCoro::Task<> FilesPage::transferFlow(QPointer<FilesPage> page, std::shared_ptr<SftpClient> client,
                                      std::shared_ptr<TransferControl> control, QString folder,
                                      std::optional<SftpEntry> entry,
                                      std::optional<PickedDocument> dropped)
{
    // Looked up before the first wait, because the workspace is found through the page and the
    // page may be gone when the outcome is logged.
    const QPointer<Workspace> workspace = workspaceFor(page);
    // There are three outcomes: completed, a stored failure, or neither. The last is a user who
    // closed a dialog or declined to overwrite, or a page that went away before the work was done;
    // it is neither logged nor reported.
    bool completed = false;
    std::exception_ptr failure;
    try {
        if (entry) {
            QCoro::Task<bool> steps = downloadSteps(page, client, control, folder, *entry);
            completed = co_await steps;
        } else {
            QCoro::Task<bool> steps = uploadSteps(page, client, control, folder, dropped);
            completed = co_await steps;
        }
    } catch (...) {
        failure = std::current_exception();
    }

    QString text;
    if (completed && workspace)
        workspace->log(Diagnostic::transferCompleted);
    if (failure) {
        // Rethrowing sorts the stored failure by its type. A cancellation or a general failure is
        // logged in the workspace and shown; a conflict is only shown.
        try {
            std::rethrow_exception(failure);
        } catch (const TransferCancelled&) {
            if (workspace)
                workspace->log(Diagnostic::transferCancelled);
            text = FilesTexts::transferCancelled;
        } catch (const FileConflict&) {
            text = FilesTexts::transferConflict;
        } catch (const std::exception& error) {
            qCInfo(filesLog) << "transfer failed:" << error.what();
            if (workspace)
                workspace->log(Diagnostic::transferFailed);
            text = FilesTexts::transferFailed;
        }
    }

    if (!page) {
        // The page went away while the transfer ran; the client was left open for its clean-up.
        client->close();
        co_return;
    }
    // Empty after a success, since the upload and download steps have already shown their own
    // message with the file name.
    if (!text.isEmpty())
        page->showMessage(text);
    // Clears only its own control, so one that belongs to a different transfer would be left in
    // place.
    if (page->m_control == control)
        page->m_control.reset();
    // Has to come before startNextDrop: startTransfer refuses while m_busy is set and would
    // release a waiting drop unused.
    page->m_busy = false;
    page->updateView();
    emit page->settled();
    page->startNextDrop();
}

// Gets a document, from the drop or the file dialog, and sees that it is released once after use,
// whether the upload succeeds, is declined or throws.
QCoro::Task<bool> FilesPage::uploadSteps(QPointer<FilesPage> page,
                                         std::shared_ptr<SftpClient> client,
                                         std::shared_ptr<TransferControl> control, QString folder,
                                         std::optional<PickedDocument> dropped)
{
    std::optional<PickedDocument> picked = std::move(dropped);
    bool completed = false;
    std::exception_ptr failure;
    try {
        if (!picked) {
            const std::shared_ptr<FileDialogs> dialogs = fileDialogsFor(page);
            if (!dialogs)
                throw NoFileDialogs();
            QCoro::Task<std::optional<PickedDocument>> picking = Documents::pick(*dialogs);
            // No value means the user chose nothing; the upload is then skipped and the result is
            // false.
            picked = co_await picking;
        }
        if (picked && page) {
            QCoro::Task<bool> uploading = uploadPicked(page, client, control, folder, *picked);
            completed = co_await uploading;
        }
    } catch (...) {
        // The exception is held back so that the release below runs first; it is thrown on
        // afterwards with its type intact for transferFlow to sort.
        failure = std::current_exception();
    }
    if (picked)
        picked->release();
    if (failure)
        std::rethrow_exception(failure);
    co_return completed;
}

// Uploads one document into folder, asking before it replaces a file. Returns false if the user
// declines or the page goes away before the upload starts, and true once uploadFile has finished,
// with or without a page.
QCoro::Task<bool> FilesPage::uploadPicked(QPointer<FilesPage> page,
                                          std::shared_ptr<SftpClient> client,
                                          std::shared_ptr<TransferControl> control, QString folder,
                                          PickedDocument picked)
{
    // safeFilename throws on a name it does not accept, which ends the upload as a failed transfer
    // before the server is asked for anything.
    const QString name = safeFilename(picked.name);
    const QString destination = joinRemotePath(folder, name);
    QCoro::Task<std::optional<SftpAttributes>> looking = remoteStat(*client, destination);
    const std::optional<SftpAttributes> existing = co_await looking;
    if (!page)
        co_return false;
    bool replace = false;
    if (existing) {
        // Only a regular file may be overwritten. If "logs" is a folder on the server, uploading a
        // file called "logs" stops here without a question.
        if (!existing->isRegularFile()) {
            page->showMessage(FilesTexts::nameTakenByFolder);
            co_return false;
        }
        QCoro::Task<bool> asking =
            confirm(page, FilesTexts::overwriteTitle, destination, FilesTexts::overwriteAction);
        const bool confirmed = co_await asking;
        if (!confirmed || !page)
            co_return false;
        // Set only after the user agreed, so uploadFile can tell an approved overwrite from a name
        // that was free when checked.
        replace = true;
    }
    page->m_transferRow->setLabel(FilesTexts::uploading + name);
    QCoro::Task<> uploading =
        uploadFile(*client, picked.file, destination, control, replace, progressOf(page));
    co_await uploading;
    // Closing the page does not undo a finished upload; only the message and the refresh are
    // skipped. The refresh lists the folder the upload went to, not whatever m_path holds by now.
    if (page) {
        page->showMessage(FilesTexts::uploaded + name);
        page->list(folder);
    }
    co_return true;
}

// Works in two stages: the remote file is first copied into a temporary folder, then exported to
// the place the user picks. True means that the export was saved, not just that the bytes arrived.
QCoro::Task<bool> FilesPage::downloadSteps(QPointer<FilesPage> page,
                                           std::shared_ptr<SftpClient> client,
                                           std::shared_ptr<TransferControl> control, QString folder,
                                           SftpEntry entry)
{
    std::shared_ptr<QTemporaryDir> temporary;
    bool completed = false;
    std::exception_ptr failure;
    try {
        const QString name = safeFilename(entry.name);
        // Held by a shared_ptr so that the removal at the end can be moved to another thread. Qt
        // replaces the X characters with random ones, giving each download its own folder.
        temporary = std::make_shared<QTemporaryDir>(QDir::tempPath() +
                                                    QStringLiteral("/mirun-download-XXXXXX"));
        if (!temporary->isValid())
            throw FileSystemError(QStringLiteral("Could not create a temporary folder."));
        const QString local = temporary->filePath(name);
        if (page)
            page->m_transferRow->setLabel(FilesTexts::downloading + name);
        QCoro::Task<> downloading =
            downloadFile(*client, joinRemotePath(folder, name), local, control, progressOf(page));
        co_await downloading;
        // Catches a cancel that came too late for downloadFile to act on, so the save dialog does
        // not open for a transfer the user has stopped.
        if (control->cancelled)
            throw TransferCancelled();
        // If the page has gone there is nowhere to show the save dialog: the copy is discarded and
        // the result stays false.
        if (page) {
            page->m_transferRow->setLabel(FilesTexts::chooseWhereToSave + name);
            const std::shared_ptr<FileDialogs> dialogs = fileDialogsFor(page);
            if (!dialogs)
                throw NoFileDialogs();
            QCoro::Task<bool> exporting = Documents::exportFile(*dialogs, local, name);
            const bool saved = co_await exporting;
            if (saved) {
                if (page)
                    page->showMessage(FilesTexts::downloaded + name);
                // Set outside the page check, because a file saved by the user counts as completed
                // even if the page closed during the export.
                completed = true;
            }
        }
    } catch (...) {
        // C++ does not allow co_await inside a catch block, so the failure is stored and the
        // removal is awaited after it.
        failure = std::current_exception();
    }
    // Removes the temporary folder with the downloaded copy on every path.
    if (temporary) {
        // The move passes on the only reference, so the folder is deleted by the pool task.
        // Waiting for it means that the copy is gone before the outcome is reported.
        QCoro::Task<> removing = removeInBackground(std::move(temporary));
        co_await removing;
    }
    if (failure)
        std::rethrow_exception(failure);
    co_return completed;
}

// Renames entry, or creates a folder when entry is empty; both share the name form and the refresh
// at the end.
QCoro::Task<> FilesPage::mutateFlow(QPointer<FilesPage> page, std::shared_ptr<SftpClient> client,
                                    std::optional<SftpEntry> entry)
{
    const QString title = entry ? FilesTexts::rename : FilesTexts::newFolder;
    FormOptions options;
    options.action = entry ? FilesTexts::rename : FilesTexts::create;
    FieldSpec field;
    field.label = FilesTexts::nameField;
    field.value = entry ? entry->name : QString();
    const QList<FieldSpec> specs{field};
    QCoro::Task<std::optional<Answers>> asking = fields(page, title, specs, options);
    const std::optional<Answers> answers = co_await asking;
    if (!answers || !page)
        co_return;

    QString name;
    try {
        name = safeFilename(answers->values.value(0));
    } catch (const FileNameError& error) {
        page->showMessage(error.message());
        co_return;
    }
    // Copied once, so that the old and the new path are built from the same folder even if the
    // page moves on during the waits below.
    const QString folder = page->m_path;
    const QString target = joinRemotePath(folder, name);
    // An unchanged name needs no request. Without this check remoteStat would find the entry
    // itself and the user would be asked to replace a file with itself.
    if (entry && name == entry->name)
        co_return;

    bool failed = false;
    try {
        if (!entry) {
            // No lookup comes first here: if the name is taken, the server refuses and the general
            // failure message is shown.
            QCoro::Task<> making = client->makeDirectory(target);
            co_await making;
        } else {
            QCoro::Task<std::optional<SftpAttributes>> looking = remoteStat(*client, target);
            const std::optional<SftpAttributes> existing = co_await looking;
            if (!page)
                co_return;
            if (existing) {
                // Replacing is offered only from file to file. Renaming the folder "logs" to the
                // name of an existing file, or a file to the name of a folder, stops here with
                // both left as they were.
                if (!existing->isRegularFile() || !entry->attributes.isRegularFile()) {
                    page->showMessage(FilesTexts::nameInUse);
                    co_return;
                }
                QCoro::Task<bool> replacing =
                    confirm(page, FilesTexts::replaceTitle, target, FilesTexts::replaceAction);
                const bool confirmed = co_await replacing;
                if (!confirmed || !page)
                    co_return;
            }
            const QString from = joinRemotePath(folder, entry->name);
            // Only the POSIX rename replaces an existing file; the plain one fails onto it.
            if (existing && client->hasPosixRename()) {
                QCoro::Task<> renaming = client->posixRename(from, target);
                co_await renaming;
            } else {
                // Used for a free name, and also for an agreed replacement on a server without the
                // POSIX extension. There the rename onto the existing file fails and is reported
                // as a failed change.
                QCoro::Task<> renaming = client->rename(from, target);
                co_await renaming;
            }
        }
    } catch (const std::exception& error) {
        qCInfo(filesLog) << "change failed:" << error.what();
        failed = true;
    }
    if (!page)
        co_return;
    if (failed) {
        page->showMessage(FilesTexts::changeFailed);
        co_return;
    }
    // Refreshes the folder shown now, which may differ from the one that was changed if the user
    // moved on meanwhile.
    page->list(page->m_path);
}

// Asks before a running transfer is dropped, naming it by the row's current label. The transfer
// goes on while the question is open, and only a yes cancels it.
QCoro::Task<> FilesPage::leaveFlow(QPointer<FilesPage> page)
{
    QCoro::Task<bool> asking = confirm(page, FilesTexts::cancelTitle, page->m_transferRow->label(),
                                       FilesTexts::cancelTransfer);
    const bool confirmed = co_await asking;
    if (!confirmed || !page)
        co_return;
    page->cancelTransfer();
}

} // namespace mirun::ui
