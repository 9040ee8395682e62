#pragma once

// How a transfer can end besides an SFTP failure (SftpFailure) or a lost connection.

#include "core/failure.h"

namespace mirun {

// The transfer saw its control's `cancelled` set.
class TransferCancelled : public Failure {
public:
    TransferCancelled()
        : Failure(QStringLiteral("Transfer cancelled"))
    {}
};

// The destination exists and may not be replaced, is not a regular file, or changed while the
// upload ran.
class FileConflict : public Failure {
public:
    FileConflict()
        : Failure(QStringLiteral("The destination already exists or changed"))
    {}
};

// A local file could not be read or written, or a size check failed.
class FileSystemError : public Failure {
public:
    using Failure::Failure;
};

} // namespace mirun
