// Drives command highlighting the way a shell and a keyboard would, with arbitrary bytes: the
// input is cut at 0xFF bytes into pieces that alternate between shell output and typed input,
// and the view asks for colours after every piece. Besides not crashing, every colour array must
// be as wide as the view, the history must stay within its bound, and the lexer must give one
// colour per code unit of any text. The terminal and the highlighting are wired as a session
// wires them: output updates the screen, typed bytes reach the highlighting before they leave,
// and shell markers arrive through the OSC handler.

#include "core/command_highlighting/command_highlighting.h"
#include "core/shell_syntax/shell_token_colors.h"
#include "core/terminal/buffer.h"
#include "core/terminal/terminal.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const int columns = 2 + data[0] % 60;
    const int rows = 2 + data[1] % 20;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 2), qsizetype(size - 2));

    const QString text =
        QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
    if (mirun::shellTokenColors(text).size() != text.size())
        std::abort();

    mirun::Terminal terminal(columns, rows);
    terminal.setScrollbackLimit(200);
    mirun::CommandHighlighting highlighting(terminal);
    terminal.setOscHandler([&](const QString& code, const QStringList& args) {
        highlighting.shellMarker(code, args);
    });
    terminal.setOutputHook([&](const QByteArray& typed) { highlighting.beforeInput(typed); });
    bool output = true;
    for (const QByteArray& piece : bytes.split('\xff')) {
        if (output) {
            terminal.write(piece);
            highlighting.screenChanged();
        } else {
            terminal.textInput(QString::fromUtf8(piece).remove(u'\n').remove(u'\r'));
        }
        output = !output;
        const mirun::Buffer& buffer = terminal.mainBuffer();
        const mirun::VisibleColors colors =
            highlighting.desktopVisible(mirun::Row{0}, mirun::Row{buffer.lineCount() - 1});
        for (auto it = colors.begin(); it != colors.end(); ++it) {
            if (it.value().size() != buffer.columns() || it.key() < 0 ||
                it.key() >= buffer.lineCount())
                std::abort();
        }
        if (highlighting.history().size() > size_t(mirun::CommandHighlighting::historyLimit))
            std::abort();
    }
    return 0;
}
