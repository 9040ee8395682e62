#include "platform/linked_libraries.h"

namespace mirun {

QList<LinkedLibrary> platformLibraries()
{
    // The secure store and user verification are the system's own here, so QtKeychain and PAM
    // are not shipped; the DLLs deployed beside Mirun.exe are.
    return {
        {QStringLiteral("libgcrypt (used by libssh)"), QStringLiteral("libgcrypt")},
        {QStringLiteral("libgpg-error (used by libgcrypt)"), QStringLiteral("libgpg-error")},
        {QStringLiteral("zlib (used by libssh)"), QStringLiteral("zlib")},
        {QStringLiteral("MinGW-w64 runtime"), QStringLiteral("mingw-w64")},
        {QStringLiteral("GCC runtime libraries"), QStringLiteral("GCC-runtime")},
    };
}

} // namespace mirun
