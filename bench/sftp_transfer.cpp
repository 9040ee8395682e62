// SFTP transfers side by side with OpenSSH's `sftp -b` against the same sshd fixture, on
// loopback and through a delaying proxy that makes a 20 ms round trip: 512 MiB down and up.
// Then, for Mirun alone, the longest UI event-loop stall during a 1 GiB transfer each way and
// the growth of the process's resident memory during a 2 GiB transfer (measured first, while
// the process is fresh). Mirun's time covers the transfer only; OpenSSH's run minus the time of
// the same run with an empty batch (connecting and authenticating).

#include "core/files/sftp_transfers.h"
#include "core/sftp/sftp_client.h"
#include "core/ssh/identity.h"
#include "core/ssh/ssh_connection.h"
#include "machine.h"
#include "slowest_event.h"
#include "stall_meter.h"
#include "support/net/posix_delaying_proxy.h"
#include "support/sshd/sshd_server.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>
#include <sys/resource.h>

using namespace mirun;
using namespace mirun::bench;
using mirun::test::DelayingProxy;
using mirun::test::SshdServer;

namespace {

constexpr qint64 MiB = 1024 * 1024;
// 512 MiB is 536,870,912 bytes, while the rates divide by 1e6, so they are decimal megabytes: a
// run of 2 s gives 536.87 / 2 = 268.4 MB/s.
constexpr qint64 kSize = 512 * MiB;

// The machine's load average (1, 5 and 15 minutes), printed with every figure: other work on the
// machine moves these figures a lot.
qint64 residentKiB(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    // Files under /proc report a size of 0, so a loop that tests atEnd() could stop before the
    // first line; readAll() reads until no more data comes.
    status.open(QIODevice::ReadOnly);
    for (const QByteArray& line : status.readAll().split('\n')) {
        // The field name has to include its colon: from "VmRSS:   51200 kB", cutting "VmRSS:" and
        // trimming leaves "51200 kB", and the part before the space gives 51200.
        if (line.startsWith(field))
            return line.mid(qsizetype(strlen(field))).trimmed().split(' ').first().toLongLong();
    }
    // Also reached when the status file could not be opened, so 0 means "not known" as well as
    // "none".
    return 0;
}

// Lives in run()'s coroutine frame and is passed by reference to the coroutines below, which stay
// valid because run() awaits them one at a time. The temporary directories delete their contents
// when it is destroyed.
struct Setup {
    SshdServer server;
    QTemporaryDir keys;
    QTemporaryDir remote;
    QTemporaryDir local;
    QString keyPath;
    QString privateKey;
};

// The port is separate from the setup because it may be the delaying proxy's instead of the
// server's own. The steps depend on each other: socket, then negotiation, then authentication; a
// refused key ends the process, since no figure could follow.
QCoro::Task<std::unique_ptr<SshConnection>> connectTo(const Setup& setup, quint16 port)
{
    auto connection = std::make_unique<SshConnection>(
        SshTarget{SshdServer::host(), port, SshdServer::keyUser(), 0});
    co_await connection->openSocket();
    co_await connection->negotiate();
    const Identities identities = decodeIdentity(setup.privateKey, std::nullopt);
    const AuthOutcome outcome = co_await connection->authenticateWithKey(identities.first());
    if (outcome.kind != AuthOutcome::Kind::success)
        qFatal("the key was refused");
    co_return connection;
}

// Seconds for one `sftp -b` run of the batch.
double opensshRun(const Setup& setup, quint16 port, const QString& batch)
{
    QFile batchFile(setup.keys.filePath(QStringLiteral("batch")));
    batchFile.open(QIODevice::WriteOnly | QIODevice::Truncate);
    batchFile.write(batch.toUtf8());
    // Closing flushes the batch to disk; sftp, a separate process, could otherwise read an empty
    // or partial file.
    batchFile.close();
    QElapsedTimer clock;
    // Started before the process, so the result includes launching sftp, connecting and
    // authenticating. measure() subtracts these with a second run.
    clock.start();
    QProcess sftp;
    sftp.start(QStringLiteral("sftp"),
               {QStringLiteral("-q"), QStringLiteral("-b"), batchFile.fileName(),
                QStringLiteral("-F"), QStringLiteral("/dev/null"), QStringLiteral("-o"),
                QStringLiteral("BatchMode=yes"), QStringLiteral("-o"),
                QStringLiteral("StrictHostKeyChecking=no"), QStringLiteral("-o"),
                QStringLiteral("UserKnownHostsFile=/dev/null"), QStringLiteral("-o"),
                QStringLiteral("LogLevel=ERROR"), QStringLiteral("-i"), setup.keyPath,
                QStringLiteral("-P"), QString::number(port),
                SshdServer::keyUser() + QStringLiteral("@127.0.0.1")});
    // No time limit, as a transfer through the proxy can take long. The calling thread is blocked
    // meanwhile and handles no Qt events.
    sftp.waitForFinished(-1);
    if (sftp.exitCode() != 0)
        std::printf("sftp failed: %s\n", sftp.readAllStandardError().constData());
    return clock.nsecsElapsed() / 1e9;
}

// Throughputs in MB/s, not times, so mirun / openssh above 1 means Mirun is faster.
struct Pair {
    double mirun = 0;
    double openssh = 0;
};

// Measures one direction for both programs. The random source file is written once and used by
// both; only the copy made by the first is deleted, so that each program creates its destination
// anew.
QCoro::Task<Pair> measure(Setup& setup, quint16 port, bool download)
{
    const QString remoteFile = setup.remote.filePath(QStringLiteral("data"));
    const QString localFile = setup.local.filePath(QStringLiteral("data"));
    QFile::remove(remoteFile);
    QFile::remove(localFile);
    writeRandomFile(download ? remoteFile : localFile, kSize);

    // Connected and opened before the clock starts, so Mirun's figure has no connection cost in
    // it.
    std::unique_ptr<SshConnection> connection = co_await connectTo(setup, port);
    std::unique_ptr<SftpClient> client = co_await SftpClient::open(*connection);
    auto control = std::make_shared<TransferControl>();
    QElapsedTimer clock;
    clock.start();
    if (download) {
        co_await downloadFile(*client, remoteFile, localFile, control, {});
        QFile::remove(localFile);
    } else {
        co_await uploadFile(*client, localFile, remoteFile, control, false, {});
        QFile::remove(remoteFile);
    }
    Pair pair;
    pair.mirun = kSize / 1e6 / (clock.nsecsElapsed() / 1e9);
    // The client was opened on this connection, so it has to go first.
    client.reset();
    connection.reset();

    // A batch that moves no file gives the fixed cost of a run. If it takes 0.3 s and the transfer
    // run 2.5 s, the transfer counts as 2.2 s, or 244 MB/s.
    const double idle = opensshRun(setup, port, QStringLiteral("pwd\n"));
    const QString batch = download ? QStringLiteral("get %1 %2\n").arg(remoteFile, localFile)
                                   : QStringLiteral("put %1 %2\n").arg(localFile, remoteFile);
    const double whole = opensshRun(setup, port, batch);
    // The two runs vary independently, so the difference could come out zero or negative; the
    // floor of 1 ms keeps the division valid.
    pair.openssh = kSize / 1e6 / std::max(0.001, whole - idle);
    QFile::remove(remoteFile);
    QFile::remove(localFile);
    co_return pair;
}

// Builds the names that MIRUN_BENCH_CASE is compared with, so changing a word here changes the
// accepted values: (true, false) gives "download-loopback".
QString caseName(bool download, bool delayed)
{
    return QStringLiteral("%1-%2").arg(
        download ? QStringLiteral("download") : QStringLiteral("upload"),
        delayed ? QStringLiteral("delayed") : QStringLiteral("loopback"));
}

using BenchApplication = TimedApplicationOf<QCoreApplication>;

struct Stall {
    double wallMs = 0;
    // A maximum of its own over the meter's ticks, so it may come from another gap than wallMs.
    double busyMs = 0;
    // The slowest single event while the transfer ran (not the clean-up after it).
    double slowestMs = 0;
    int slowestType = 0;
    QByteArray slowestReceiver;
};

// Runs one transfer with the stall meter and the event timer on. rssGrowthKiB may be null when the
// memory figure is not wanted.
QCoro::Task<Stall> stallDuring(Setup& setup, qint64 size, bool download, qint64* rssGrowthKiB)
{
    const QString remoteFile = setup.remote.filePath(QStringLiteral("big"));
    const QString localFile = setup.local.filePath(QStringLiteral("big"));
    writeRandomFile(download ? remoteFile : localFile, size);
    std::unique_ptr<SshConnection> connection = co_await connectTo(setup, setup.server.port());
    std::unique_ptr<SftpClient> client = co_await SftpClient::open(*connection);
    auto control = std::make_shared<TransferControl>();
    // Taken once connected, so the growth leaves out what connecting itself needed.
    const qint64 before = residentKiB("VmRSS:");
    StallMeter meter;
    // Drops the events seen while connecting, which would otherwise compete for the slowest one.
    BenchApplication::instance().reset();
    meter.start();
    if (download)
        co_await downloadFile(*client, remoteFile, localFile, control, {});
    else
        co_await uploadFile(*client, localFile, remoteFile, control, false, {});
    const BenchApplication& application = BenchApplication::instance();
    // Braced initialisers are evaluated left to right, so the meter stops before its other figure
    // is read. This comes before the files are removed, as deleting them blocks the thread.
    const Stall stall{meter.stop(), meter.longestBusyMs(), application.slowestMs(),
                      application.slowestType(), application.slowestReceiver()};
    // VmHWM is the peak over the process's whole life: 40 MiB before and a peak of 60 MiB give 20
    // MiB. An earlier, higher peak would be counted too, hence the need for a fresh process.
    if (rssGrowthKiB)
        *rssGrowthKiB = residentKiB("VmHWM:") - before;
    QFile::remove(remoteFile);
    QFile::remove(localFile);
    co_return stall;
}

QCoro::Task<int> run()
{
    Setup setup;
    // QTemporaryDir gives access to its owner alone; the account that sshd logs in may be a
    // different one and has to read and write here.
    QFile::setPermissions(setup.remote.path(), QFile::Permissions(0x7777));
    setup.keyPath = setup.keys.filePath(QStringLiteral("id_ed25519"));
    // execute() waits for ssh-keygen to end, so both key files exist when they are opened below.
    QProcess::execute(QStringLiteral("ssh-keygen"),
                      {QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("ed25519"),
                       QStringLiteral("-N"), QString(), QStringLiteral("-f"), setup.keyPath});
    QFile privateFile(setup.keyPath);
    QFile publicFile(setup.keyPath + QStringLiteral(".pub"));
    privateFile.open(QIODevice::ReadOnly);
    publicFile.open(QIODevice::ReadOnly);
    setup.privateKey = QString::fromUtf8(privateFile.readAll());
    // Has to come before the first connection. OpenSSH uses the same key through keyPath, Mirun
    // through the text in privateKey.
    setup.server.authorizeKey(SshdServer::keyUser(), QString::fromUtf8(publicFile.readAll()));

    // MIRUN_BENCH_STALLS_ONLY: only the stalls of the 1 GiB transfers.
    const bool onlyStalls = qEnvironmentVariableIsSet("MIRUN_BENCH_STALLS_ONLY");
    // Set but empty, the variable still skips the memory and stall parts, while the empty name
    // below matches all side-by-side cases.
    const bool onlyOneCase = qEnvironmentVariableIsSet("MIRUN_BENCH_CASE");
    if (!onlyStalls && !onlyOneCase) {
        // Resident memory first, while the process has not grown yet: a 2 GiB download.
        qint64 growthKiB = 0;
        co_await stallDuring(setup, 2048 * MiB, true, &growthKiB);
        // OpenSSH's figure is the peak resident size of its client processes (sftp and ssh) for the
        // same download, for scale.
        const QString remoteFile = setup.remote.filePath(QStringLiteral("big"));
        const QString localFile = setup.local.filePath(QStringLiteral("big"));
        // Written again because stallDuring() deleted its files.
        writeRandomFile(remoteFile, 2048 * MiB);
        opensshRun(setup, setup.server.port(),
                   QStringLiteral("get %1 %2\n").arg(remoteFile, localFile));
        QFile::remove(remoteFile);
        QFile::remove(localFile);
        rusage children{};
        // Covers child processes that have ended and been waited for. ru_maxrss is the largest
        // single one, not a sum, and Linux gives it in KiB, like growthKiB.
        getrusage(RUSAGE_CHILDREN, &children);
        std::printf(
            "resident memory during a 2 GiB download: Mirun growth %.1f MiB, OpenSSH sftp peak "
            "%.1f MiB, ratio %.2f "
            "(target: Mirun < 64 MiB; load %s)\n",
            growthKiB / 1024.0, children.ru_maxrss / 1024.0,
            double(growthKiB) / double(std::max<long>(1, children.ru_maxrss)),
            loadNow().constData());
        // Shows the figure at once even when stdout is a pipe, and keeps it if a later step
        // aborts.
        std::fflush(stdout);
    }

    const bool onlyLoopback = qEnvironmentVariableIsSet("MIRUN_BENCH_LOOPBACK_ONLY");
    // MIRUN_BENCH_CASE=upload-delayed (or download-loopback, ...): only that side-by-side case.
    const QString onlyCase = qEnvironmentVariable("MIRUN_BENCH_CASE");
    for (const bool delayed : {false, true}) {
        if ((delayed && onlyLoopback) || onlyStalls)
            break;
        // Scoped to one pass of the loop, so the proxy outlives both directions measured through
        // it.
        std::unique_ptr<DelayingProxy> proxy;
        if (delayed)
            proxy =
                std::make_unique<DelayingProxy>(setup.server.port(), std::chrono::milliseconds(10));
        const quint16 port = delayed ? proxy->port() : setup.server.port();
        for (const bool download : {true, false}) {
            if (!onlyCase.isEmpty() && onlyCase != caseName(download, delayed))
                continue;
            const Pair pair = co_await measure(setup, port, download);
            std::printf("512 MiB %s, %s: Mirun %.1f MB/s, OpenSSH sftp %.1f MB/s, ratio %.2f "
                        "(target >= %.1f; load %s)\n",
                        download ? "download" : "upload", delayed ? "20 ms round trip" : "loopback",
                        pair.mirun, pair.openssh, pair.mirun / pair.openssh, delayed ? 1.5 : 1.0,
                        loadNow().constData());
            std::fflush(stdout);
        }
    }

    for (const bool download : {true, false}) {
        if (onlyOneCase)
            break;
        // No memory figure here: the peak already includes the earlier transfers.
        const Stall stall = co_await stallDuring(setup, 1024 * MiB, download, nullptr);
        std::printf("longest UI event-loop stall during a 1 GiB %s: Mirun %.2f ms (target < 50 ms; "
                    "UI-thread CPU in it %.2f ms; slowest single event %.2f ms, type %d to %s), "
                    "OpenSSH n/a (no event loop); load %s\n",
                    download ? "download" : "upload", stall.wallMs, stall.busyMs, stall.slowestMs,
                    stall.slowestType, stall.slowestReceiver.constData(), loadNow().constData());
        std::fflush(stdout);
    }
    co_return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    // Must be this type, because BenchApplication::instance() casts the global application object
    // to it unchecked.
    BenchApplication application(argc, argv);
    // Runs an event loop until the coroutine finishes; the stall meter's timer needs it to tick.
    return QCoro::waitFor(run());
}
