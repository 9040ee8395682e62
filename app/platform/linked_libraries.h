#pragma once

// The libraries that differ between the Windows program and the Linux one, so that the licence
// list names exactly what each ships: on Linux the system's OpenSSL, the Secret Service client
// and PAM; on Windows libgcrypt under libssh and the compiler's runtime DLLs.

#include <QList>
#include <QString>

namespace mirun {

struct LinkedLibrary {
    QString name;        // as the licence list shows it
    QString licenseFile; // base name of its text under assets/licenses
};

QList<LinkedLibrary> platformLibraries();

} // namespace mirun
