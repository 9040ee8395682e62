#pragma once

// Some tests get their data from, or compare with, programs of the machine they run on
// (ssh-keygen, ssh, tmux), or share folders with the test sshd. Windows has none of those
// programs by default, and its tests reach an sshd on another file system (scripts/windows),
// so such tests are skipped there, saying why.

#include <QStandardPaths>
#include <QString>
#include <QSysInfo>

#include <gtest/gtest.h>

namespace mirun::test {

inline bool onWindows()
{
    return QSysInfo::kernelType() == QStringLiteral("winnt");
}

} // namespace mirun::test

#define MIRUN_SKIP_WITHOUT_PROGRAM(program)                                                        \
    do {                                                                                           \
        if (QStandardPaths::findExecutable(QStringLiteral(program)).isEmpty())                     \
            GTEST_SKIP() << program " is not installed on this machine; this test needs it";       \
    } while (false)

#define MIRUN_SKIP_ON_WINDOWS(reason)                                                              \
    do {                                                                                           \
        if (mirun::test::onWindows())                                                              \
            GTEST_SKIP() << "not on Windows: " reason;                                             \
    } while (false)

// For tests that prepare or inspect the server's files directly: the sshd the Windows tests
// reach runs on the Linux side (scripts/windows), whose folders wine does not give the same paths.
#define MIRUN_SKIP_WITHOUT_SHARED_FOLDER()                                                         \
    MIRUN_SKIP_ON_WINDOWS("the test works in the server's folder directly, and the sshd of the "   \
                          "Windows tests runs on the Linux side, under other paths")
