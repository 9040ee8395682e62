#pragma once

#include "core/failure.h"

#include <QByteArrayView>
#include <QString>

#include <optional>

// Small text helpers shared by the records, the session layer and the screens.

namespace mirun {

// A new identifier: 16 lower-case hexadecimal digits from 8 bytes of the system's
// cryptographically secure random source. Records, session tabs and upload temporaries use it.
QString newId();

// True when the text holds a C0 or C1 control, DEL, or a line or paragraph separator.
bool hasControl(QStringView text);

// The bytes decoded as UTF-8, or none when they are not valid UTF-8 (stray or truncated
// sequences, overlong forms, encoded surrogates). Stored text is read through this so that
// damage is refused instead of loading as U+FFFD and being written back that way.
std::optional<QString> strictUtf8(QByteArrayView bytes);

// A name the user typed for a new remote file or folder was not one plain file name.
class FileNameError : public Failure {
public:
    FileNameError();
};

// The name itself when it names one file (not empty, not "." or "..", no slash, no control
// character); otherwise throws FileNameError.
QString safeFilename(const QString& name);

// The text as one POSIX shell word: enclosed in single quotes, each single quote inside
// written as '\''.
QString shellQuote(const QString& text);

} // namespace mirun
