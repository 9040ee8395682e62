// libFuzzer target for the terminal's byte-stream parser and state: any bytes, cut into pieces of
// any size, with a resize in the middle, must neither crash nor leave the buffer inconsistent,
// and printing in runs must leave what printing one character at a time leaves.

#include "core/terminal/terminal.h"
#include "core/terminal/terminal_core.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3)
        return 0;
    // The first bytes choose how the stream is cut and the size it is resized to halfway.
    const std::size_t piece = std::size_t(data[0] % 64) + 1;
    const int columns = data[1] % 100 + 1;
    const int rows = data[2] % 40 + 1;
    data += 3;
    size -= 3;

    mirun::Terminal terminal(20, 6);
    terminal.setScrollbackLimit(50);
    QByteArray replies;
    terminal.setOutputHook([&](const QByteArray& bytes) { replies += bytes; });
    terminal.setOscHandler([](const QString&, const QStringList&) {});
    mirun::Anchor anchor = terminal.mainBuffer().createAnchor(mirun::Row{2}, mirun::Column{3});

    mirun::Terminal owner;
    mirun::TerminalCore runs(owner, 20, 6, 50);
    mirun::TerminalCore oneByOne(owner, 20, 6, 50);
    oneByOne.setRunPrinting(false);

    for (std::size_t at = 0; at < size; at += piece) {
        const std::size_t length = std::min(piece, size - at);
        const QByteArrayView bytes(reinterpret_cast<const char*>(data + at), qsizetype(length));
        terminal.write(bytes);
        runs.write(bytes);
        oneByOne.write(bytes);
        if (at <= size / 2 && at + piece > size / 2) {
            terminal.resize(columns, rows);
            runs.resize(columns, rows);
            oneByOne.resize(columns, rows);
        }
    }

    // Both ways of printing leave the same cells, marks, wrapped flags and cursor.
    for (const auto& [mine, theirs] :
         {std::pair{&runs.mainBuffer(), &oneByOne.mainBuffer()},
          std::pair{&runs.alternateBuffer(), &oneByOne.alternateBuffer()}}) {
        if (mine->lineCount() != theirs->lineCount())
            __builtin_trap();
        for (int row = 0; row < mine->lineCount(); ++row) {
            const mirun::Line& line = mine->line(mirun::Row{row});
            const mirun::Line& want = theirs->line(mirun::Row{row});
            if (line.wrapped() != want.wrapped())
                __builtin_trap();
            for (int column = 0; column < mine->columns(); ++column) {
                if (!(line.cell(mirun::Column{column}) == want.cell(mirun::Column{column})) ||
                    line.combiningMarks(mirun::Column{column}) !=
                        want.combiningMarks(mirun::Column{column}))
                    __builtin_trap();
            }
        }
    }
    if (runs.cursorRow() != oneByOne.cursorRow() || runs.cursorColumn() != oneByOne.cursorColumn())
        __builtin_trap();

    // Every line and cell must read back.
    const mirun::Buffer& buffer = terminal.buffer();
    for (int row = 0; row < buffer.lineCount(); ++row) {
        const mirun::Line& line = buffer.line(mirun::Row{row});
        (void)line.runs(mirun::Column{0}, mirun::Column{buffer.columns()});
        (void)line.text(mirun::Column{0}, mirun::Column{buffer.columns()});
        (void)line.trimmedLength();
    }
    (void)buffer.text(mirun::Row{0}, mirun::Column{0}, mirun::Row{buffer.lineCount() - 1},
                      mirun::Column{buffer.columns()});
    if (anchor.attached() &&
        (anchor.row().value < 0 || anchor.row().value >= terminal.mainBuffer().lineCount()))
        __builtin_trap();
    if (terminal.cursorColumn().value >= terminal.columns() ||
        terminal.cursorRow().value >= terminal.rows())
        __builtin_trap();
    return 0;
}
