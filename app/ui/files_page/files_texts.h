/*
 * Keeps the wording of the files page in one place, as constants that the flows and the transfer
 * row pick from by outcome. Being inline, each is a single object shared by the sources that
 * include this header, and QStringLiteral lays out the characters at compile time, so reading one
 * does not allocate. Some are whole sentences, while others are beginnings to which the code adds
 * a file name.
 */
#pragma once

// What the files page says, verbatim.

#include <QString>

namespace mirun::ui::FilesTexts {

inline const QString title = QStringLiteral("Files");
inline const QString refresh = QStringLiteral("Refresh files");
inline const QString offline =
    QStringLiteral("This session disconnected. Reconnect in the terminal and reopen Files.");
inline const QString upload = QStringLiteral("Upload");
inline const QString newFolder = QStringLiteral("New folder");
inline const QString terminalHere = QStringLiteral("Open terminal here");
// Serves twice: as tooltip and accessible name of the row's close button, and as the confirming
// action when leaving during a transfer.
inline const QString cancelTransfer = QStringLiteral("Cancel transfer");
inline const QString parentDirectory = QStringLiteral("Parent directory");
inline const QString emptyFolder = QStringLiteral("This folder is empty.");
inline const QString folder = QStringLiteral("Folder");
inline const QString symbolicLink = QStringLiteral("Symbolic link");
// Both the title and the action of the rename form; the new folder form uses newFolder and create
// instead.
inline const QString rename = QStringLiteral("Rename");
inline const QString download = QStringLiteral("Download");
inline const QString entryActions = QStringLiteral("More actions");

inline const QString cannotOpenSftp = QStringLiteral("Could not open SFTP on this server.");
inline const QString cannotList =
    QStringLiteral("Could not read this directory. Check permissions.");
inline const QString cannotOpenItem = QStringLiteral("This item could not be opened.");

inline const QString chooseFile = QStringLiteral("Choose a file");
inline const QString preparingDownload = QStringLiteral("Preparing download");
// The trailing space matters here and in the other beginnings below: the name is appended
// directly, so "Uploading " and "notes.txt" give "Uploading notes.txt".
inline const QString uploading = QStringLiteral("Uploading ");
inline const QString downloading = QStringLiteral("Downloading ");
inline const QString chooseWhereToSave = QStringLiteral("Choose where to save ");
inline const QString uploaded = QStringLiteral("Uploaded ");
inline const QString downloaded = QStringLiteral("Downloaded ");
inline const QString nameTakenByFolder = QStringLiteral("A folder or link already uses that name.");
inline const QString overwriteTitle = QStringLiteral("Overwrite remote file?");
inline const QString overwriteAction = QStringLiteral("Overwrite");
inline const QString transferCancelled = QStringLiteral("Transfer cancelled.");
// Shown only for a FileConflict, apart from the general failure, because refreshing the list helps
// here.
inline const QString transferConflict =
    QStringLiteral("The destination already exists or changed. Refresh and try again.");
inline const QString transferFailed =
    QStringLiteral("Transfer failed. Check the connection, free space and permissions.");
inline const QString cancelTitle = QStringLiteral("Cancel the transfer?");

inline const QString create = QStringLiteral("Create");
inline const QString nameField = QStringLiteral("Name");
// Shown when a rename meets an existing name and either side is not a regular file; two files lead
// to the replace question instead.
inline const QString nameInUse = QStringLiteral("That name is already in use.");
inline const QString replaceTitle = QStringLiteral("Replace existing file?");
inline const QString replaceAction = QStringLiteral("Replace");
inline const QString changeFailed =
    QStringLiteral("The server could not complete this change. Check the name and permissions.");

} // namespace mirun::ui::FilesTexts
