#pragma once

// The files page's plain rules, kept apart from its widgets so they can be tested as tables:
// what kind an entry is, the order of a listing, POSIX path joining, and how sizes, rates and
// the time left read.

#include "core/sftp/protocol/sftp_types.h"

#include <QList>
#include <QString>

#include <optional>

namespace mirun::ui {

// From the file-type bits of the listing's own attributes (links are not followed); anything
// that is neither a folder nor a link, including an entry without a permission word, is a file.
enum class EntryKind { folder, link, file };
EntryKind entryKind(const SftpAttributes& attributes);

// Drops "." and "..", then puts folders first and orders each part by the lower-cased names in
// plain code-unit order. Links to folders are links: they sort with the files.
QList<SftpEntry> sortedEntries(QList<SftpEntry> entries);

// POSIX joining: "/" + "etc" is "/etc", "/home/ann" + "a b" is "/home/ann/a b".
QString joinRemotePath(const QString& folder, const QString& name);
// POSIX dirname: "/home" gives "/", "/home/ann/" gives "/home", "/" stays "/".
QString parentRemotePath(const QString& path);

// "1023 B", "1.0 KB", "1.5 KB", "10.0 MB"; there is no unit above MB.
QString fileSize(qint64 bytes);

// "12.4 MB/s · 0:37 left": the rate, and the time left when the total is known. Empty until a
// rate is known.
QString transferRateText(std::optional<double> bytesPerSecond, qint64 done, qint64 total);
// "0:37", "12:05", "1:02:09".
QString durationText(qint64 seconds);

} // namespace mirun::ui
