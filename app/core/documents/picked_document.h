#pragma once

#include <QString>

namespace mirun {

// A local file the user chose. The holder calls release exactly once when done with it,
// whether its use succeeded or not.
struct PickedDocument {
    // The chosen file's full path.
    QString file;
    // The file's name as the dialog reports it (its last path component). Callers check it
    // before using it as a server file name.
    QString name;
    // A copy made for this pick, deleted on release. Never set for a file the user picked from
    // the desktop dialog: that file is the user's own.
    bool temporary = false;

    // Deletes the file when it is temporary and still exists; otherwise does nothing.
    void release() const;
};

} // namespace mirun
