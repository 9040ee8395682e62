// A flood of shell output through a session into its terminal: `cat` of a 200 MB file in a tab
// (pty, UTF-8 alignment, emulator, command highlighting) against OpenSSH's `ssh host cat file >
// /dev/null` on the same server, plus the longest UI event-loop stall while the flood lasts.

#include "core/keys/key_generation.h"
#include "core/keys/key_inspection.h"
#include "core/sessions/session_book.h"
#include "core/ssh/connection_failures.h"
#include "core/ssh/ssh_connection.h"
#include "event_wait.h"
#include "stall_meter.h"
#include "support/sessions/test_dialers.h"
#include "support/sshd/sshd_server.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

using namespace mirun;
using mirun::test::SshdServer;

namespace {

constexpr qint64 fileBytes = 200LL * 1000 * 1000;

using mirun::bench::waitUntil;

// Coloured shell-like output: prompts, ls colours, plain text, some UTF-8.
void writeFlood(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    const QByteArray block =
        "\x1b[01;34mdrwxr-xr-x\x1b[0m  2 user user 4096 Jan  1 12:00 \x1b[01;32mbuild\x1b[0m\n"
        "plain text line with some words in it and numbers 1234567890 \xc3\xa9\xe2\x9c\x93\n"
        "\x1b[1;31merror:\x1b[0m something happened at src/main.cpp:42:7 [-Wunused]\n";
    QByteArray chunk;
    while (chunk.size() < (1 << 20))
        chunk += block;
    for (qint64 written = 0; written < fileBytes; written += chunk.size())
        file.write(chunk.left(int(std::min<qint64>(chunk.size(), fileBytes - written))));
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther | QFile::ReadGroup);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    SshdServer server;
    QTemporaryDir folder;
    QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                             QFile::ReadOther | QFile::ExeOther | QFile::ReadGroup |
                                             QFile::ExeGroup);
    const QString flood = folder.filePath(QStringLiteral("flood.txt"));
    writeFlood(flood);

    // OpenSSH with a key of ours.
    const QString keyPath = folder.filePath(QStringLiteral("key"));
    const QString keyText = generatePrivateKeyText(QStringLiteral("bench"), std::nullopt);
    QFile keyFile(keyPath);
    keyFile.open(QIODevice::WriteOnly);
    keyFile.write(keyText.toUtf8());
    keyFile.close();
    keyFile.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    server.authorizeKey(SshdServer::keyUser(),
                        readPrivateKey(QStringLiteral("bench"), keyText, std::nullopt).publicKey);
    // Without a terminal (the figure asked for) and with one (`-tt`), as a session has: the
    // server's pty layer costs a good part of the difference.
    const auto openSsh = [&](bool terminal) {
        QStringList arguments{QStringLiteral("-F"), QStringLiteral("/dev/null"),
                              QStringLiteral("-o"), QStringLiteral("StrictHostKeyChecking=no"),
                              QStringLiteral("-o"), QStringLiteral("UserKnownHostsFile=/dev/null"),
                              QStringLiteral("-o"), QStringLiteral("BatchMode=yes"),
                              QStringLiteral("-i"), keyPath,
                              QStringLiteral("-p"), QString::number(server.port())};
        if (terminal)
            arguments.append(QStringLiteral("-tt"));
        arguments << SshdServer::keyUser() + QStringLiteral("@127.0.0.1")
                  << QStringLiteral("cat ") + flood;
        QProcess ssh;
        ssh.setStandardInputFile(QProcess::nullDevice());
        ssh.setStandardOutputFile(QProcess::nullDevice());
        QElapsedTimer timer;
        timer.start();
        ssh.start(QStringLiteral("ssh"), arguments);
        ssh.waitForFinished(600000);
        return timer.nsecsElapsed() / 1e9;
    };
    const double openSshSeconds = openSsh(false);
    const double openSshTerminalSeconds = openSsh(true);
    QElapsedTimer clock;

    // A session tab.
    test::PasswordDialer dialer(server);
    SessionBook book(
        dialer, [](Diagnostic) {}, [] { return 20; });
    Host host{QStringLiteral("00000000000000b1"),
              Endpoint(SshdServer::passwordUser(), SshdServer::host(), server.port())};
    SessionTab* tab = book.add(host);
    if (!waitUntil([&] { return tab->status() == SessionStatus::online; }, 30000)) {
        std::printf("session did not connect\n");
        return 1;
    }
    waitUntil([] { return false; }, 500); // the prompt
    StallMeter meter;
    meter.start();
    clock.start();
    tab->terminal().textInput(QStringLiteral("exec cat ") + flood);
    tab->terminal().keyInput(TerminalKey::enter, false, false, false);
    // Done when the shell ended and every byte is in the terminal.
    waitUntil(
        [&] {
            return tab->status() == SessionStatus::offline && tab->terminal().pendingOutput() == 0;
        },
        600000);
    const double sessionSeconds = clock.nsecsElapsed() / 1e9;
    const double stall = meter.stop();

    // Ratios are throughputs, Mirun over OpenSSH: above 1 means the session is faster.
    const double sessionRate = fileBytes / 1e6 / sessionSeconds;
    const double openSshRate = fileBytes / 1e6 / openSshSeconds;
    const double openSshTerminalRate = fileBytes / 1e6 / openSshTerminalSeconds;
    std::printf("cat of %.0f MB: session into the terminal %.2f s (%.0f MB/s); ssh -tt cat > "
                "/dev/null %.2f s (%.0f MB/s), ratio %.2f (target >= 0.95); ssh cat > /dev/null "
                "(no terminal, for scale) %.2f s (%.0f MB/s), ratio %.2f; longest event-loop stall "
                "while streaming %.1f ms (target < 50 ms)\n",
                fileBytes / 1e6, sessionSeconds, sessionRate, openSshTerminalSeconds,
                openSshTerminalRate, sessionRate / openSshTerminalRate, openSshSeconds, openSshRate,
                sessionRate / openSshRate, stall);
    return 0;
}
