// Replays of real programs recorded on a terminal (see recordings/record.sh): the same bytes go
// into our terminal and into a tmux pane of the same size, and the two screens must agree on
// text, colours, attributes and cursor.

#include "core/terminal/terminal.h"
#include "support/local_programs.h"
#include "support/qt_printers.h"
#include "terminal_test_support.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <gtest/gtest.h>

using namespace mirun;

namespace {

// Plays the same bytes into a Terminal and into tmux, and takes tmux's screen as the expected
// result. Recordings are found by name here; short streams are first written to a temporary file,
// because the pane plays files with cat. A test starts a TmuxPane, feeds its own terminal, waits
// until tmux has settled and then calls expectSameScreen. That order matters, since the pane runs
// on its own and an early capture would show a half-drawn screen.
QString recordingPath(const QString& name)
{
    return QStringLiteral(MIRUN_SOURCE_DIR "/tests/core/terminal/recordings/%1.bytes").arg(name);
}

// A file that cannot be opened gives an empty array, which MatchesTmuxOnTheSameBytes turns into a
// "missing recording" failure.
QByteArray readRecording(const QString& name)
{
    QFile file(recordingPath(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// A private tmux server whose one pane plays files (given by path) through `cat` on a raw
// terminal, one part after another.
class TmuxPane {
public:
    // Builds one shell command for the pane. For two parts it plays the first, signals done0,
    // waits for go1, plays the second and signals done1. The wait-for calls inside the pane need
    // no socket name, because tmux tells programs in a pane which server they belong to.
    TmuxPane(int columns, int rows, const QStringList& parts)
    {
        // Process id and counter together give each pane its own socket, so tests running side by
        // side do not share a server, and kill-server ends just this one.
        static std::atomic<int> serial{0};
        m_socket = QStringLiteral("mirun-terminal-test-%1-%2")
                       .arg(QCoreApplication::applicationPid())
                       .arg(serial++);
        // Output processing off, so the bytes reach tmux exactly as recorded.
        QString script = QStringLiteral("stty -opost -echo; ");
        for (int i = 0; i < parts.size(); ++i) {
            // The first part starts at once; later ones wait until startPart releases them.
            if (i > 0)
                script += QStringLiteral("tmux wait-for go%1; ").arg(i);
            script += QStringLiteral("cat '%1'; tmux wait-for -S done%2; ").arg(parts[i]).arg(i);
        }
        // When a pane's command ends, tmux closes the pane and its screen is gone, so the shell is
        // kept busy while the test captures.
        script += QStringLiteral("sleep 600");
        run({"new-session", "-d", "-x", QString::number(columns), "-y", QString::number(rows), "-s",
             "replay", script});
    }
    // Ending the server also ends the pane, which would otherwise sleep on after the test.
    ~TmuxPane() { run({"kill-server"}); }

    // Waits until part `index` has been played and tmux has drawn all of it.
    void waitForPart(int index)
    {
        // tmux remembers a signal that comes before anyone waits for it, so it does not matter
        // whether the part finishes before or after this call.
        run({"wait-for", QStringLiteral("done%1").arg(index)});
        QString previous;
        int stable = 0;
        // The signal says that cat has written its bytes, not that tmux has processed them. The
        // screen counts as settled when three captures in a row equal the one before. After 100
        // attempts, about three seconds of sleeping, the wait ends anyway and the comparison
        // decides.
        for (int attempt = 0; attempt < 100 && stable < 3; ++attempt) {
            // Captured with colours, so a change in style alone also restarts the count.
            const QString now = capture(true);
            stable = now == previous ? stable + 1 : 0;
            previous = now;
            QThread::msleep(30);
        }
    }
    // Call this after resize() when the part is meant for the new size; once released, the pane
    // plays it without waiting further.
    void startPart(int index) { run({"wait-for", "-S", QStringLiteral("go%1").arg(index)}); }
    void resize(int columns, int rows)
    {
        run({"resize-window", "-t", "replay", "-x", QString::number(columns), "-y",
             QString::number(rows)});
    }
    QString capture(bool colours)
    {
        QStringList args{"capture-pane", "-p", "-t", "replay"};
        // With -e tmux adds the escape sequences for colours and attributes; without it the text
        // comes plain.
        if (colours)
            args << "-e";
        return QString::fromUtf8(run(args));
    }
    // Lets tmux expand a format such as #{cursor_x} for the pane. Trimming removes the newline
    // that ends the output.
    QString format(const QString& format)
    {
        return QString::fromUtf8(run({"display-message", "-p", "-t", "replay", format})).trimmed();
    }

private:
    // Runs one tmux command and returns what it printed. There is no error result: a failed
    // command gives empty or partial output, which the callers notice when they compare it.
    QByteArray run(QStringList args)
    {
        // Prepending in reverse yields "-L socket -f /dev/null command". The global options must
        // come before the command, and the empty configuration keeps a user's own tmux settings
        // out of the test.
        args.prepend("/dev/null");
        args.prepend("-f");
        args.prepend(m_socket);
        args.prepend("-L");
        QProcess process;
        process.start("tmux", args);
        // Blocks until the command ends, for at most 20 seconds. This also bounds waitForPart,
        // whose wait-for command returns when the signal comes.
        process.waitForFinished(20000);
        return process.readAllStandardOutput();
    }

    QString m_socket;
};

// tmux writes the 16 named colours as 30-37/90-97 and palette colours as 38;5;n; colours 0-15
// are the same colours either way.
quint32 normalised(CellColor color)
{
    // Palette colour 1 gets the value of named colour 1, so 38;5;1 and 31 compare equal, while
    // colour 200 keeps its own value.
    if (color.kind() == CellColor::Kind::indexed && color.index() < 16)
        return CellColor::named(color.index()).value();
    return color.value();
}

// Reads a `capture-pane -p -e` screen back through a fresh terminal to get its cells.
std::unique_ptr<Terminal> screenFromCapture(const QString& capture, int columns, int rows)
{
    auto terminal = std::make_unique<Terminal>(columns, rows);
    // tmux marks line-drawing characters with SO/SI, meaning G1 holds DEC special graphics.
    terminal->write("\x1b)0");
    // The capture ends with a newline, so 24 rows split into 25 pieces. Writing the empty last one
    // would scroll the first row off the screen, hence the trimming below.
    QStringList lines = capture.split(QLatin1Char('\n'));
    while (lines.size() > rows)
        lines.removeLast();
    // tmux carries the pen from one line to the next, so no reset goes between them.
    terminal->write(lines.join(QStringLiteral("\r\n")).toUtf8());
    return terminal;
}

// Compares text first, then styles cell by cell, then the active screen and the cursor. tmux must
// have settled before the call, as several separate queries are made and they have to describe the
// same moment.
void expectSameScreen(Terminal& ours, TmuxPane& tmux, const std::string& where)
{
    SCOPED_TRACE(where);
    // One capture serves both to rebuild the cells and to look for the SO byte that announces line
    // drawing.
    const QString colouredCapture = tmux.capture(true);
    const auto coloured = screenFromCapture(colouredCapture, ours.columns(), ours.rows());
    EXPECT_EQ(test::screenRows(ours), test::screenRows(*coloured));
    // The plain capture shows line-drawing characters as the letters that select them, so it
    // is compared only where there are none.
    if (!colouredCapture.contains(QChar(0x0E))) {
        // The plain text is a second check that does not pass through our own parser. It ends with
        // a newline too, so the extra piece is dropped in the same way.
        QStringList theirs = tmux.capture(false).split(QLatin1Char('\n'));
        while (theirs.size() > ours.rows())
            theirs.removeLast();
        EXPECT_EQ(test::screenRows(ours), theirs);
    }

    // Limits the report to five cells, since one wrong pen can colour a whole screen.
    int mismatches = 0;
    for (int row = 0; row < ours.rows(); ++row) {
        const Line& mine = ours.buffer().screenLine(ScreenRow{row});
        const Line& other = coloured->buffer().screenLine(ScreenRow{row});
        // Styles are compared up to the end of tmux's line; past that, the text comparison above
        // is what applies.
        for (int column = 0; column < other.trimmedLength().value; ++column) {
            const Cell a = mine.cell(Column{column});
            const Cell b = other.cell(Column{column});
            // Code point 0 counts as a blank just like a space. A blank cell has no glyph to show
            // a foreground, so its background alone is compared.
            const bool blank = b.codePoint == 0 || b.codePoint == U' ';
            const bool same = normalised(a.background) == normalised(b.background) &&
                              (blank || (normalised(a.foreground) == normalised(b.foreground) &&
                                         a.attributes == b.attributes));
            if (!same && mismatches++ < 5) {
                ADD_FAILURE() << "style differs at row " << row << " column " << column
                              << ": ours fg " << a.foreground.value() << " bg "
                              << a.background.value() << " attributes " << a.attributes
                              << ", tmux fg " << b.foreground.value() << " bg "
                              << b.background.value() << " attributes " << b.attributes;
            }
        }
    }

    EXPECT_EQ(ours.alternateScreen(), tmux.format("#{alternate_on}") == "1");
    const QStringList cursor = tmux.format("#{cursor_x} #{cursor_y}").split(' ');
    // The two indexes below need both numbers; if tmux gave no answer, the split would yield a
    // single empty string.
    ASSERT_EQ(cursor.size(), 2);
    // With a wrap pending, tmux reports the column after the last one, while ours stays on the
    // last. On 80 columns min(80, 79) makes both 79.
    EXPECT_EQ(ours.cursorColumn().value, std::min(cursor[0].toInt(), ours.columns() - 1));
    EXPECT_EQ(ours.cursorRow().value, cursor[1].toInt());
}

// The name serves as the recording's file name as it stands and as the test's name after cleaning:
// "git-log" is read from git-log.bytes but runs as git_log.
struct Replay {
    const char* name;
    int columns;
    int rows;
};

class TerminalReplay : public ::testing::TestWithParam<Replay> {};

TEST_P(TerminalReplay, MatchesTmuxOnTheSameBytes)
{
    MIRUN_SKIP_WITHOUT_PROGRAM("tmux");
    const Replay& replay = GetParam();
    const QByteArray bytes = readRecording(replay.name);
    // Stops here with a clear message; otherwise the pane would show cat's error text and the
    // failure would look like a screen mismatch.
    ASSERT_FALSE(bytes.isEmpty()) << "missing recording " << replay.name;
    // The pane begins to play as soon as it is built, alongside our own terminal, and waitForPart
    // brings the two together again.
    TmuxPane tmux(replay.columns, replay.rows, {recordingPath(replay.name)});
    Terminal ours(replay.columns, replay.rows);

    ours.write(bytes);
    tmux.waitForPart(0);

    expectSameScreen(ours, tmux, replay.name);
}

const Replay replays[] = {
    {"ls", 80, 24},      {"vim", 80, 24}, {"less", 80, 24},    {"top", 80, 24},
    {"git-log", 80, 24}, {"man", 80, 24}, {"wrapped", 40, 10}, {"cjk", 30, 10},
};

INSTANTIATE_TEST_SUITE_P(Recordings, TerminalReplay, ::testing::ValuesIn(replays),
                         [](const ::testing::TestParamInfo<Replay>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

TEST(TerminalReplay, MatchesTmuxAcrossAResizeInTheMiddle)
{
    MIRUN_SKIP_WITHOUT_PROGRAM("tmux");
    // The second recording is held back in the pane until go1 is signalled, which leaves time to
    // resize between the parts.
    TmuxPane tmux(40, 10, {recordingPath("resize-1"), recordingPath("resize-2")});
    Terminal ours(40, 10);

    ours.write(readRecording("resize-1"));
    tmux.waitForPart(0);
    // Comparing here first tells a fault in the first part from one that the resize brings in.
    expectSameScreen(ours, tmux, "before the resize");
    // Both sides change size before either gets the second part, so its bytes meet a 30 by 8
    // screen in both.
    ours.resize(30, 8);
    tmux.resize(30, 8);
    tmux.startPart(1);
    ours.write(readRecording("resize-2"));
    tmux.waitForPart(1);

    expectSameScreen(ours, tmux, "after the resize");
}

// Short streams of the sequences full-screen programs use, each compared with tmux.
struct Stream {
    const char* name;
    int columns;
    int rows;
    // Ends at its first zero byte, so a stream cannot contain one. The file for tmux is written
    // from this pointer without a length.
    const char* bytes;
};

// In the first stream rows 3 to 6 scroll. Two line feeds at row 6 leave 5, 6, blank, A there; two
// reverse indexes at row 3 push the A out again, and B lands on row 3, giving 1, 2, B, blank, 5,
// 6, 7, 8. Where a digit or a letter up to f follows an escape, the literal is split, as in
// "O\x1b" "7", so that it is not read as a hex digit.
const Stream streams[] = {
    {"scroll region with index and reverse index", 20, 8,
     "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\x1b[3;6r\x1b[6;1H\n\nA\x1b[3;1H\x1bM\x1bMB\x1b[r"},
    {"insert and delete lines inside a region", 20, 8,
     "a\r\nb\r\nc\r\nd\r\ne\r\nf\x1b[2;5r\x1b[3;4H\x1b[2LX\x1b[4;2H\x1b[3MY\x1b[r\x1b[8;1H"},
    {"insert, delete and erase characters", 20, 3,
     "0123456789abcdefghij\x1b[1;5H\x1b[3@\x1b[2;1Hklmnopqrst\x1b[2;3H\x1b[4P\x1b[3;1Huvwxyz\x1b[3;"
     "2H\x1b[2X"},
    {"colours and attributes", 40, 4,
     "\x1b[1;31mbold red\x1b[0m \x1b[3;4;42mit ul\x1b[24;23;49m \x1b[38;5;200mpal\x1b[39m "
     "\x1b[38;2;1;2;3;48;2;250;240;230mrgb\x1b[m\r\n\x1b[7mrev\x1b[27m \x1b[2mdim\x1b[22m "
     "\x1b[9mstrike\x1b[29m \x1b[95;104mbright\x1b[m \x1b[5mblink\x1b[25m \x1b[8mhid\x1b[28m"},
    {"background colour erase", 20, 4,
     "\x1b[44mblue\x1b[K\r\n\x1b[41m\x1b[2K\x1b[m\r\nx\x1b[43m\x1b[J"},
    {"tabs and tab stops", 40, 3,
     "a\tb\tc\r\n\x1b[3g\x1b[1;6H\x1bH\x1b[1;20H\x1bH\x1b[2;1H\tX\tY\x1b[Z\x1b[ZZ"},
    {"origin mode and saved cursor", 20, 6,
     "\x1b[2;5r\x1b[?6h\x1b[1;1HO\x1b"
     "7\x1b[10;10HP\x1b"
     "8Q\x1b[?6l\x1b[r\x1b[6;1HR"},
    {"wide characters overwritten and at the edge", 10, 4,
     "\xe4\xb8\xad\xe6\x96\x87\xe5\xad\x97\x1b[1;2H\xe5\xad\x97\x1b[1;"
     "7Hy\r\n123456789\xe4\xb8\xad\r\n\x1b[3;10H\xe6\x96\x87"},
    {"auto wrap off and on", 10, 3, "\x1b[?7l0123456789abc\x1b[?7h\r\n0123456789abc"},
    {"alternate screen round trip", 20, 5,
     "main text\r\nline2\x1b[?1049h\x1b[2J\x1b[Hfull screen\x1b[?1049l after"},
    {"line drawing characters", 20, 3, "\x1b(0lqqk\r\nx  x\r\nmqqj\x1b(B done"},
    {"erase in display variants", 10, 4,
     "aaaaaaaaaa\r\nbbbbbbbbbb\r\ncccccccccc\r\ndddd\x1b[2;5H\x1b[1J\x1b[3;5H\x1b[0J"},
    {"cursor movement family", 20, 6,
     "\x1b[3;3HA\x1b[2AB\x1b[5BC\x1b[3DD\x1b[4CE\x1b[2EF\x1b[3FG\x1b[10GH\x1b[4dI\x1b[2`J"},
    {"scroll up and down commands", 10, 5,
     "1\r\n2\r\n3\r\n4\r\n5\x1b[2S\x1b[1T\x1b[2;4r\x1b[2S\x1b[r"},
    {"repeat character and combining marks", 20, 2, "ab\x1b[3be\xcc\x81\xcc\x82x"},
};

class TerminalStream : public ::testing::TestWithParam<Stream> {};

TEST_P(TerminalStream, MatchesTmux)
{
    MIRUN_SKIP_WITHOUT_PROGRAM("tmux");
    const Stream& stream = GetParam();
    // Declared before the pane so that it is destroyed after it, and the file outlives the shell
    // that plays it.
    QTemporaryDir dir;
    QFile file(dir.filePath("stream.bytes"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(stream.bytes);
    // Closing flushes the buffered bytes. It has to come before the pane is built, because cat
    // starts reading right away.
    file.close();
    TmuxPane tmux(stream.columns, stream.rows, {file.fileName()});
    Terminal ours(stream.columns, stream.rows);

    ours.write(stream.bytes);
    tmux.waitForPart(0);

    expectSameScreen(ours, tmux, stream.name);
}

INSTANTIATE_TEST_SUITE_P(Sequences, TerminalStream, ::testing::ValuesIn(streams),
                         [](const ::testing::TestParamInfo<Stream>& info) {
                             // Stream names hold spaces and commas, which GoogleTest does not
                             // accept, so these become underscores too.
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

} // namespace
