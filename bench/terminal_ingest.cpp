// Terminal ingest throughput, side by side with libvterm 0.1.4's state layer with no-op callbacks
// on the same bytes, written in 64 KiB pieces as a session reads them:
// - the table: five kinds of output (terminal_streams.h) at 80x24, 200x50 and 400x100, 100 MB
//   each, median of five runs (MIRUN_BENCH_INGEST_MB and MIRUN_BENCH_INGEST_RUNS change that);
// - the mixed coloured output of terminal_sample.h at 120x40, best of five.
// Prints MB/s (thread CPU time) for both and the ratio, with the targets.

#include "core/terminal/terminal.h"
#include "terminal_sample.h"
#include "terminal_streams.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>
#include <vterm.h>

namespace {

constexpr qsizetype sampleBytes = 100 * 1000 * 1000;
constexpr qsizetype pieceBytes = 64 * 1024;
constexpr int columns = 120;
constexpr int rows = 40;

struct Size {
    int columns;
    int rows;
    double target; // at least this many times libvterm's throughput
};
constexpr Size sizes[] = {{80, 24, 2.0}, {200, 50, 2.0}, {400, 100, 1.5}};

// CPU time of this thread: the build machine is shared, and wall time swings with its load.
double cpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

double seconds(const std::function<void()>& body)
{
    const double start = cpuSeconds();
    body();
    return cpuSeconds() - start;
}

int noGlyph(VTermGlyphInfo*, VTermPos, void*)
{
    return 1;
}
int noCursor(VTermPos, VTermPos, int, void*)
{
    return 1;
}
int noScroll(VTermRect, int, int, void*)
{
    return 1;
}
int noMove(VTermRect, VTermRect, void*)
{
    return 1;
}
int noErase(VTermRect, int, void*)
{
    return 1;
}
int noPen(void*)
{
    return 1;
}
int noPenAttribute(VTermAttr, VTermValue*, void*)
{
    return 1;
}
int noProperty(VTermProp, VTermValue*, void*)
{
    return 1;
}
int noBell(void*)
{
    return 1;
}
int noResize(int, int, VTermPos*, void*)
{
    return 1;
}
int noLineInfo(int, const VTermLineInfo*, const VTermLineInfo*, void*)
{
    return 1;
}

const VTermStateCallbacks noCallbacks = {noGlyph, noCursor, noScroll,       noMove,
                                         noErase, noPen,    noPenAttribute, noProperty,
                                         noBell,  noResize, noLineInfo};

void feedOurs(const QByteArray& sample, int columns, int rows)
{
    mirun::Terminal terminal(columns, rows);
    for (qsizetype at = 0; at < sample.size(); at += pieceBytes)
        terminal.write(QByteArrayView(sample).sliced(at, std::min(pieceBytes, sample.size() - at)));
}

void feedTheirs(const QByteArray& sample, int columns, int rows)
{
    VTerm* vt = vterm_new(rows, columns);
    vterm_set_utf8(vt, 1);
    VTermState* state = vterm_obtain_state(vt);
    vterm_state_set_callbacks(state, &noCallbacks, nullptr);
    vterm_state_reset(state, 1);
    for (qsizetype at = 0; at < sample.size(); at += pieceBytes)
        vterm_input_write(vt, sample.constData() + at,
                          size_t(std::min(pieceBytes, sample.size() - at)));
    vterm_free(vt);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

int environmentNumber(const char* name, int fallback)
{
    const int value = qEnvironmentVariableIntValue(name);
    return value > 0 ? value : fallback;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const qsizetype tableBytes =
        qsizetype(environmentNumber("MIRUN_BENCH_INGEST_MB", 100)) * 1000 * 1000;
    const int runs = environmentNumber("MIRUN_BENCH_INGEST_RUNS", 5);

    std::printf("terminal ingest, MB/s of thread CPU time, median of %d runs of %.0f MB each, "
                "mirun Terminal vs libvterm 0.1.4 state layer with no-op callbacks\n",
                runs, double(tableBytes) / 1e6);
    std::printf("  %-30s %-8s %9s %9s %7s %s\n", "stream", "size", "mirun", "libvterm", "ratio",
                "target");
    bool allMet = true;
    // MIRUN_BENCH_INGEST_ONLY=<part of a stream name> measures only the matching streams.
    const QByteArray only = qgetenv("MIRUN_BENCH_INGEST_ONLY");
    for (const mirun::bench::StreamInfo& info : mirun::bench::streamKinds()) {
        if (!only.isEmpty() && !QByteArray(info.name).contains(only))
            continue;
        for (const Size& size : sizes) {
            const QByteArray sample =
                mirun::bench::stream(info.kind, tableBytes, size.columns, size.rows);
            const double megabytes = double(sample.size()) / 1e6;
            std::vector<double> ours;
            std::vector<double> theirs;
            // Interleaved, so both meet the same conditions on a shared machine.
            for (int run = 0; run < runs; ++run) {
                ours.push_back(seconds([&] { feedOurs(sample, size.columns, size.rows); }));
                theirs.push_back(seconds([&] { feedTheirs(sample, size.columns, size.rows); }));
            }
            const double ratio = median(theirs) / median(ours);
            const bool met = ratio >= size.target;
            allMet = allMet && met;
            const QByteArray label =
                QByteArray::number(size.columns) + "x" + QByteArray::number(size.rows);
            std::printf("  %-30s %-8s %9.1f %9.1f %6.2fx >= %.1fx%s\n", info.name,
                        label.constData(), megabytes / median(ours), megabytes / median(theirs),
                        ratio, size.target, met ? "" : "  (missed)");
            std::fflush(stdout);
        }
    }
    std::printf("  every target met: %s\n", allMet ? "yes" : "no");
    if (!only.isEmpty())
        return 0;

    const QByteArray sample = mirun::bench::mixedColouredOutput(sampleBytes);
    const double megabytes = double(sample.size()) / 1e6;
    double ours = 1e9;
    double theirs = 1e9;
    for (int run = 0; run < 5; ++run) {
        ours = std::min(ours, seconds([&] { feedOurs(sample, columns, rows); }));
        theirs = std::min(theirs, seconds([&] { feedTheirs(sample, columns, rows); }));
    }

    std::printf(
        "terminal ingest, %.0f MB of mixed coloured output, %dx%d, 10,000 lines of scrollback\n",
        megabytes, columns, rows);
    std::printf("  mirun Terminal:                         %6.1f MB/s (CPU time)\n",
                megabytes / ours);
    std::printf("  libvterm 0.1.4 state, no-op callbacks: %6.1f MB/s (CPU time)\n",
                megabytes / theirs);
    std::printf("  ratio: %.2fx (target at least 1.5x)\n", theirs / ours);
    return 0;
}
