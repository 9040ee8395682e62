#pragma once

// The program's few dealings with local files the user chooses: a file to upload, a private-key
// file to import, and where to save a downloaded file. Every choice goes through the
// operating system's file dialogs (FileDialogs); the program never browses the local disk
// itself. The files page uses pick, exportFile and saveDesktopDownload; the key manager uses
// importKey. Disk work runs on a background worker so a large copy never stalls the window.

#include "core/documents/picked_document.h"
#include "core/failure.h"
#include "platform/file_dialogs.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace mirun {

// A chosen file's content is not what it must be (a key file that is too large or not UTF-8).
class DocumentFormatError : public Failure {
public:
    using Failure::Failure;
};

// Opening, reading, copying, renaming or cleaning up a local file failed. The message names
// the operation and the system's reason.
class LocalFileError : public Failure {
public:
    using Failure::Failure;
};

class Documents {
public:
    // The largest private-key file that is read.
    static constexpr qint64 maxKeyBytes = 1024 * 1024;
    static inline const QString keyTooLarge = QStringLiteral("Key exceeds 1 MiB.");
    static inline const QString keyNotUtf8 = QStringLiteral("Key is not valid UTF-8 text.");
    // The start of the temporary folder's name beside a saved file.
    static inline const QString saveFolderPrefix = QStringLiteral(".mirun-save-");

    // One existing file from the open dialog; none when the user cancels. The file is the
    // user's own (not temporary), so releasing it never deletes it.
    static QCoro::Task<std::optional<PickedDocument>> pick(FileDialogs& dialogs);

    // The text of a key file from the open dialog; none when the user cancels. Fails with
    // DocumentFormatError when the file holds more than maxKeyBytes or is not strict UTF-8,
    // and with LocalFileError when it cannot be read. The content is not examined here.
    static QCoro::Task<std::optional<QString>> importKey(FileDialogs& dialogs);

    // Asks where to save a copy of `file`, starting from `suggestedName`; false when the user
    // cancels, else saves with saveDesktopDownload and answers true. (`export` is a C++
    // keyword, hence the name.)
    static QCoro::Task<bool> exportFile(FileDialogs& dialogs, QString file, QString suggestedName);

    // Copies `source` to `destination` so that the destination changes in one step: it keeps
    // its old content or gets the whole new content, never a part. The copy is made in a
    // temporary folder beside the destination (same volume), renamed over it, and the folder
    // is removed on every path. Fails with LocalFileError.
    static QCoro::Task<> saveDesktopDownload(QString source, QString destination);

    // The blocking forms of importKey's read and of saveDesktopDownload, for worker threads.
    static QString readKeyFile(const QString& path);
    static void saveCopy(const QString& source, const QString& destination);
};

} // namespace mirun
