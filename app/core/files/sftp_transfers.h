#pragma once

// Copying one regular file between this machine and the server over an SftpClient, for the
// files page. Both directions stream chunk by chunk (the client pipelines within each chunk and
// reads ahead), report progress after every chunk, stop at the control's `cancelled`, never
// overwrite what they were not told to replace, check the byte count at the end and leave no
// partial file behind:
//   - a download writes only a local file it created itself, and deletes it on any failure;
//   - an upload writes straight to a new destination, or to ".mirun-<id>.part" beside an
//     existing one that it then swaps in (posix-rename@openssh.com when the server announced
//     it, otherwise through ".mirun-<id>.backup"), and removes what it wrote on any failure.

#include "core/files/transfer_control.h"
#include "core/sftp/protocol/sftp_types.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace mirun {

class SftpClient;

// The attributes of the path itself (a final link is not followed), or none when the server says
// there is no such file. Every other failure passes on.
QCoro::Task<std::optional<SftpAttributes>> remoteStat(SftpClient& client, QString path);

// Copies the remote file into a new local file. Fails with TransferCancelled, FileConflict (the
// local file exists), FileSystemError ("Remote size changed." or a disk error) or SftpFailure.
QCoro::Task<> downloadFile(SftpClient& client, QString remotePath, QString localPath,
                           std::shared_ptr<const TransferControl> control,
                           TransferProgress progress);

// Copies the local file to the remote path. `replace`: the user agreed to overwrite an existing
// regular file there. Fails with TransferCancelled, FileConflict, FileSystemError ("Source size
// changed." or a disk error) or SftpFailure.
QCoro::Task<> uploadFile(SftpClient& client, QString localPath, QString remotePath,
                         std::shared_ptr<const TransferControl> control, bool replace,
                         TransferProgress progress);

} // namespace mirun
