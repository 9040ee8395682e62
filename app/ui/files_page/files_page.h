#pragma once

// The files of one open session over SFTP. The terminal screen pushes the page for a tab; the
// page opens its own SFTP client on that tab's connection and is bound to it by the tab's
// generation: once the session drops or reconnects the page is offline for good, and the user
// reopens Files from the terminal. In the page the user walks through folders, uploads a local
// file (picked, or dropped from the desktop) into the current folder, downloads a file and saves
// it, creates a folder, renames an entry and opens a new session that starts in a folder.
//
// Every flow runs on after the tap that started it and checks, after each wait, that the page
// still exists and (for listings) that it is still the latest one. Only one transfer runs at a
// time: `busy` disables every action that could start another.

#include "core/files/transfer_control.h"
#include "core/sftp/protocol/sftp_types.h"
#include "ui/common/app_bar_page.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QStringList>

#include <memory>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QTimer;
class QToolButton;

namespace mirun {
class SessionBook;
class SessionTab;
class SftpClient;
struct PickedDocument;
} // namespace mirun

namespace mirun::ui {

class EnvLabel;
class FileRow;
class PanelRows;
class TransferRow;

class FilesPage : public AppBarPage {
    Q_OBJECT

public:
    FilesPage(SessionTab* tab, SessionBook* book, QWidget* parent = nullptr);
    // Stops a running transfer; the SFTP client closes once nothing uses it any more.
    ~FilesPage() override;

    // The session is online on the connection the page was opened on.
    bool isOnline() const;
    QString currentPath() const { return m_path; }
    QString errorText() const { return m_error; }
    bool isLoading() const { return m_loading; }
    bool isBusy() const { return m_busy; }
    bool hasClient() const { return m_client != nullptr; }
    const QList<SftpEntry>& entries() const { return m_entries; }

    QToolButton* refreshButton() const { return m_refresh; }
    EnvLabel* environmentLabel() const { return m_environment; }
    QLabel* pathLabel() const { return m_pathLabel; }
    QWidget* offlineRow() const { return m_offlineRow; }
    QWidget* errorRow() const { return m_errorRow; }
    QProgressBar* loadingBar() const { return m_loadingBar; }
    QWidget* actionRow() const { return m_actionRow; }
    QPushButton* uploadButton() const { return m_upload; }
    QToolButton* newFolderButton() const { return m_newFolder; }
    QPushButton* terminalHereButton() const { return m_terminalHere; }
    TransferRow* transferRow() const { return m_transferRow; }
    QLabel* emptyLabel() const { return m_emptyLabel; }
    // Rows are built a step at a time as the list scrolls towards its end, each step in slices
    // of a few milliseconds, so a folder of 100,000 entries opens at once: these are the rows
    // built so far.
    static constexpr int rowsPerStep = 150;
    FileRow* parentRow() const;
    QList<FileRow*> entryRows() const;
    FileRow* entryRow(const QString& name) const;

    // Opens the SFTP client when none is open, else lists the current folder again.
    void refresh();
    // Lists a folder and makes it current.
    void list(const QString& path);
    // Lists the parent of the current folder (not at "/").
    void goUp();
    // What tapping an entry does: a folder is listed, a link is followed, a file downloaded.
    void openEntry(const SftpEntry& entry);
    // Upload (no entry: the user picks a local file) or download of an entry.
    void moveFile(std::optional<SftpEntry> entry = std::nullopt);
    // Uploads local files one after another into the current folder, as files dropped on the
    // page are.
    void uploadFiles(const QStringList& localPaths);
    // New folder (no entry) or rename of the entry.
    void mutate(std::optional<SftpEntry> entry = std::nullopt);
    // Opens a new session of the same host that starts in the folder, then leaves the page.
    void terminalHere(const QString& folder);
    // The back action: leaves, or while a transfer runs asks whether to cancel it.
    void goBack();
    // Sets the running transfer's control at once.
    void cancelTransfer();

signals:
    // A listing, an opening or a transfer ended (for whoever waits on the page).
    void settled();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    static QCoro::Task<> openFlow(QPointer<FilesPage> page);
    static QCoro::Task<> listFlow(QPointer<FilesPage> page, std::shared_ptr<SftpClient> client,
                                  QString path);
    static QCoro::Task<> openEntryFlow(QPointer<FilesPage> page, std::shared_ptr<SftpClient> client,
                                       SftpEntry entry, QString path);
    static QCoro::Task<> transferFlow(QPointer<FilesPage> page, std::shared_ptr<SftpClient> client,
                                      std::shared_ptr<TransferControl> control, QString folder,
                                      std::optional<SftpEntry> entry,
                                      std::optional<PickedDocument> dropped);
    static TransferProgress progressOf(QPointer<FilesPage> page);
    static QCoro::Task<bool> uploadSteps(QPointer<FilesPage> page,
                                         std::shared_ptr<SftpClient> client,
                                         std::shared_ptr<TransferControl> control, QString folder,
                                         std::optional<PickedDocument> dropped);
    static QCoro::Task<bool> uploadPicked(QPointer<FilesPage> page,
                                          std::shared_ptr<SftpClient> client,
                                          std::shared_ptr<TransferControl> control, QString folder,
                                          PickedDocument picked);
    static QCoro::Task<bool> downloadSteps(QPointer<FilesPage> page,
                                           std::shared_ptr<SftpClient> client,
                                           std::shared_ptr<TransferControl> control, QString folder,
                                           SftpEntry entry);
    static QCoro::Task<> mutateFlow(QPointer<FilesPage> page, std::shared_ptr<SftpClient> client,
                                    std::optional<SftpEntry> entry);
    static QCoro::Task<> leaveFlow(QPointer<FilesPage> page);

    void startTransfer(std::optional<SftpEntry> entry, std::optional<PickedDocument> dropped);
    void startNextDrop();
    void showMessage(const QString& text);
    void setProgress(qint64 done, qint64 total);
    void updateView();
    void rebuildList();
    // Builds the next step of rows while the end of the built rows is in view (or nearly).
    void buildMoreRows();
    // Builds rows of the step for a few milliseconds at most, and queues the next slice.
    void buildRowSlice();
    FileRow* makeRow(const SftpEntry& entry);
    void leave();

    QPointer<SessionTab> m_tab;
    QPointer<SessionBook> m_book;
    int m_revision;
    bool m_offline = false;

    std::shared_ptr<SftpClient> m_client;
    bool m_opening = false;
    QString m_path = QStringLiteral(".");
    QString m_error;
    QList<SftpEntry> m_entries;
    bool m_loading = true;
    bool m_busy = false;
    int m_listing = 0;
    std::shared_ptr<TransferControl> m_control;
    QStringList m_drops;

    QToolButton* m_refresh;
    EnvLabel* m_environment;
    QLabel* m_pathLabel;
    QWidget* m_offlineRow;
    QWidget* m_errorRow;
    QLabel* m_errorLabel;
    QProgressBar* m_loadingBar;
    QWidget* m_actionRow;
    QPushButton* m_upload;
    QToolButton* m_newFolder;
    QPushButton* m_terminalHere;
    TransferRow* m_transferRow;
    QLabel* m_emptyLabel;
    PanelRows* m_list;
    QScrollArea* m_scroll;
    qsizetype m_builtRows = 0;
    QList<SftpEntry> m_shownEntries;
    QString m_shownPath;
    bool m_listBuilt = false;
    // Rows of the step under way end here.
    qsizetype m_stepEnd = 0;
    // Rows of the folder shown before, hidden, still to delete.
    QList<QWidget*> m_retiredRows;
    QTimer* m_sliceTimer;
};

} // namespace mirun::ui
