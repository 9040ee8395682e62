// The UI thread under floods of shell output, with the real TerminalView painting:
// - one session streams 200 MB (`cat` of a file) into a shown terminal view;
// - ten session tabs each stream 20 MB at once, the first one shown;
// - key presses typed into an idle tab's view while another tab floods, timed from the key
//   event until the shell's echo is in the terminal, against the same with nothing flooding.
// For the floods it prints the longest stretch of UI-thread CPU without the event loop turning
// (target under 16 ms, one frame) and the longest wall-clock gap between two turns (target under
// 50 ms on a loaded machine), with the machine's load.

#include "core/sessions/output_pacer.h"
#include "core/sessions/session_book.h"
#include "core/ssh/connection_failures.h"
#include "core/ssh/ssh_connection.h"
#include "event_wait.h"
#include "machine.h"
#include "slowest_event.h"
#include "stall_meter.h"
#include "support/sessions/test_dialers.h"
#include "support/sshd/sshd_server.h"
#include "ui/terminal/terminal_view.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace mirun;
using namespace mirun::bench;
using mirun::test::SshdServer;

namespace {

using TimedApplication = TimedApplicationOf<QApplication>;

constexpr qint64 singleFloodBytes = 200LL * 1000 * 1000;
constexpr int tabCount = 10;
constexpr qint64 tabFloodBytes = 20LL * 1000 * 1000;
constexpr int keyPresses = 30;

using mirun::bench::waitUntil;

void pause(int ms)
{
    waitUntil([] { return false; }, ms);
}

// Coloured shell-like output with some UTF-8, as the session benchmark streams.
const QByteArray floodBlock =
    "\x1b[01;34mdrwxr-xr-x\x1b[0m  2 user user 4096 Jan  1 12:00 \x1b[01;32mbuild\x1b[0m\n"
    "plain text line with some words in it and numbers 1234567890 \xc3\xa9\xe2\x9c\x93\n"
    "\x1b[1;31merror:\x1b[0m something happened at src/main.cpp:42:7 [-Wunused]\n"
    "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe3\x81\xae\xe3\x83\x86\xe3\x82\xad\xe3\x82\xb9\n";

void writeFlood(const QString& path, qint64 bytes)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    const QByteArray& block = floodBlock;
    QByteArray chunk;
    while (chunk.size() < (1 << 20))
        chunk += block;
    for (qint64 written = 0; written < bytes; written += chunk.size())
        file.write(chunk.left(int(std::min<qint64>(chunk.size(), bytes - written))));
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther | QFile::ReadGroup);
}

// A tab's terminal in a real view, painted as the terminal pane paints it.
struct ShownTab {
    SessionTab* tab;
    ui::TerminalView view;

    explicit ShownTab(SessionTab* shown)
        : tab(shown)
    {
        view.setTerminal(&tab->terminal().terminal(), &tab->controller());
        QPointer<SessionTab> guard(tab);
        view.setForegroundSource([guard](Row first, Row last) {
            return guard ? guard->terminal().commandColors().desktopVisible(first, last)
                         : ui::RowColors();
        });
        view.setTextInput([guard](const QString& text) {
            if (guard)
                guard->terminal().textInput(text);
        });
        view.setKeyInput([guard](TerminalKey key, KeyModifiers modifiers) {
            if (guard)
                guard->terminal().keyInput(key, modifiers.shift, modifiers.alt, modifiers.ctrl);
        });
        view.resize(1400, 900);
        view.show();
    }
};

// The first paint with characters the terminal font lacks loads fallback fonts, once per
// process (tens of milliseconds): the shown view draws the flood's characters once before a
// measurement, which then sees what every later frame costs. Returns that first paint's cost.
double loadFallbackFonts(ShownTab& shown)
{
    TimedApplication::instance().reset();
    QByteArray sample = floodBlock;
    sample.replace("\n", "\r\n");
    shown.tab->terminal().write(sample);
    pause(300);
    const double first = TimedApplication::instance().slowestMs();
    shown.tab->terminal().write("\x1b[H\x1b[2J");
    pause(100);
    return first;
}

bool settled(SessionTab* tab)
{
    return tab->status() == SessionStatus::offline && tab->terminal().pendingOutput() == 0;
}

void runCat(SessionTab* tab, const QString& path)
{
    tab->terminal().textInput(QStringLiteral("exec cat ") + path);
    tab->terminal().keyInput(TerminalKey::enter, false, false, false);
}

void printStall(const char* what, const StallMeter& meter, double wallMs, double seconds,
                double megabytes)
{
    const TimedApplication& application = TimedApplication::instance();
    std::printf("  %-40s longest UI CPU slice %6.1f ms (target < 16 ms, ratio %.2f), longest gap "
                "%6.1f ms (target < 50 ms, ratio %.2f), %.1f s, %.0f MB/s; slowest single event "
                "%.1f ms (type %d to %s)\n",
                what, meter.longestBusyMs(), meter.longestBusyMs() / 16.0, wallMs, wallMs / 50.0,
                seconds, megabytes / seconds, application.slowestMs(), application.slowestType(),
                application.slowestReceiver().constData());
    // Whether the longest gap was our work, or the thread waiting for a processor (and whose
    // threads had it: the other processes', or our own I/O threads').
    const StallMeter::Gap& gap = meter.longestGap();
    std::printf("  %-40s the longest gap: %.1f ms on the UI thread's CPU, %.1f ms waiting for a "
                "processor, %.1f ms asleep; the I/O threads used %.1f ms of CPU meanwhile\n",
                "", gap.cpuMs, gap.waitingMs,
                std::max(0.0, gap.wallMs - gap.cpuMs - std::max(0.0, gap.waitingMs)),
                gap.othersCpuMs);
}

struct Latency {
    double median = 0;
    double worst = 0;
};

// Types characters into the shown tab's view and times each until the shell's echo arrived.
Latency typeAndTime(ShownTab& shown)
{
    std::vector<double> times;
    Terminal& terminal = shown.tab->terminal().terminal();
    for (int i = 0; i < keyPresses; ++i) {
        const int before = terminal.cursorColumn().value;
        const QString text(QChar(u'a' + i % 26));
        QElapsedTimer clock;
        clock.start();
        QCoreApplication::postEvent(
            &shown.view, new QKeyEvent(QEvent::KeyPress, Qt::Key_A + i % 26, Qt::NoModifier, text));
        waitUntil([&] { return terminal.cursorColumn().value != before; }, 10000);
        times.push_back(clock.nsecsElapsed() / 1e6);
        pause(20);
        if (terminal.cursorColumn().value > 60) {
            shown.tab->terminal().keyInput(TerminalKey::keyU, false, false, true);
            waitUntil([&] { return terminal.cursorColumn().value < 20; }, 10000);
        }
    }
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times.back()};
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TimedApplication application(argc, argv);
    SshdServer server;
    QTemporaryDir folder;
    QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                             QFile::ReadOther | QFile::ExeOther | QFile::ReadGroup |
                                             QFile::ExeGroup);
    const QString bigFlood = folder.filePath(QStringLiteral("flood-200.txt"));
    const QString tabFlood = folder.filePath(QStringLiteral("flood-20.txt"));
    writeFlood(bigFlood, singleFloodBytes);
    writeFlood(tabFlood, tabFloodBytes);

    test::PasswordDialer dialer(server);
    SessionBook book(
        dialer, [](Diagnostic) {}, [] { return 20; });
    const Host host{QStringLiteral("00000000000000b1"),
                    Endpoint(SshdServer::passwordUser(), SshdServer::host(), server.port())};
    const auto openTab = [&] {
        SessionTab* tab = book.add(host);
        if (!waitUntil([&] { return tab->status() == SessionStatus::online; }, 60000)) {
            std::printf("session did not connect\n");
            std::exit(1);
        }
        return tab;
    };

    std::printf("UI thread under floods (offscreen TerminalView painting, 1400x900), load %s\n",
                loadNow().constData());

    // One session, 200 MB.
    {
        SessionTab* tab = openTab();
        ShownTab shown(tab);
        pause(500); // the prompt
        std::printf("  (fallback fonts loaded before measuring: the first paint with the flood's "
                    "characters took %.1f ms)\n",
                    loadFallbackFonts(shown));
        StallMeter meter;
        QElapsedTimer clock;
        TimedApplication::instance().reset();
        meter.start();
        clock.start();
        runCat(tab, bigFlood);
        waitUntil([&] { return settled(tab); }, 900000);
        const double seconds = clock.nsecsElapsed() / 1e9;
        printStall("cat 200 MB in one shown tab:", meter, meter.stop(), seconds,
                   singleFloodBytes / 1e6);
        book.close(tab);
    }

    // Ten tabs flooding at once.
    {
        std::vector<SessionTab*> tabs;
        for (int i = 0; i < tabCount; ++i)
            tabs.push_back(openTab());
        ShownTab shown(tabs.front());
        pause(500);
        loadFallbackFonts(shown);
        StallMeter meter;
        QElapsedTimer clock;
        TimedApplication::instance().reset();
        meter.start();
        clock.start();
        for (SessionTab* tab : tabs)
            runCat(tab, tabFlood);
        waitUntil([&] { return std::all_of(tabs.begin(), tabs.end(), settled); }, 900000);
        const double seconds = clock.nsecsElapsed() / 1e9;
        printStall("10 tabs, cat 20 MB each at once:", meter, meter.stop(), seconds,
                   tabCount * tabFloodBytes / 1e6);
        for (SessionTab* tab : tabs)
            book.close(tab);
    }

    // Typing into one tab while another floods.
    {
        SessionTab* flooding = openTab();
        SessionTab* typing = openTab();
        ShownTab shown(typing);
        shown.view.setFocus();
        pause(800);
        const Latency idle = typeAndTime(shown);
        runCat(flooding, bigFlood);
        waitUntil([&] { return flooding->terminal().pendingOutput() > 0; }, 30000);
        const Latency busy = typeAndTime(shown);
        const bool floodLasted = flooding->status() == SessionStatus::online;
        std::printf(
            "  key press to echo in an idle tab: during a flood in another tab median %.1f ms, "
            "worst %.1f ms%s; nothing flooding median %.1f ms, worst %.1f ms; ratio %.2f\n",
            busy.median, busy.worst, floodLasted ? "" : " (the flood ended before the last key)",
            idle.median, idle.worst, busy.median / std::max(0.01, idle.median));
        waitUntil([&] { return settled(flooding); }, 900000);
    }
    std::printf("  load after: %s\n", loadNow().constData());
    return 0;
}
