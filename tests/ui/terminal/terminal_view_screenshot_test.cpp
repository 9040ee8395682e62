// Draws recordings of real programs into the terminal view and saves the pictures under the
// build folder (screenshots/) for a look: colours, font, cursor and wide characters.

#include "core/terminal/buffer.h"
#include "support/qt_printers.h"
#include "terminal_view_fixture.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace mirun {
namespace {

QByteArray recording(const QString& name)
{
    QFile file(QStringLiteral(MIRUN_SOURCE_DIR "/tests/ui/terminal/recordings/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QString screenshotPath(const QString& name)
{
    const QString folder = QStringLiteral(MIRUN_BUILD_DIR "/screenshots");
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + name;
}

struct Shot {
    const char* recording;
    const char* picture;
    // Text that must be on the screen once the recording has been replayed.
    const char* expected;
};

class TerminalViewScreenshot : public ::testing::TestWithParam<Shot> {};

TEST_P(TerminalViewScreenshot, ReplaysRecordingAndSavesPicture)
{
    const Shot shot = GetParam();
    const QByteArray bytes = recording(QString::fromLatin1(shot.recording));
    ASSERT_FALSE(bytes.isEmpty()) << shot.recording;
    // The recordings were made at 100x30.
    test::ViewFixture f(100, 30);
    ASSERT_EQ(f.terminal.columns(), 100);
    ASSERT_EQ(f.terminal.rows(), 30);
    f.view.setFocus();

    f.terminal.write(bytes);
    const QImage image = f.image();

    const Buffer& buffer = f.terminal.buffer();
    const QString screen = buffer.text(buffer.screenTop(), Column{0}, Row{buffer.lineCount() - 1},
                                       Column{buffer.columns()});
    EXPECT_TRUE(screen.contains(QString::fromUtf8(shot.expected))) << screen.toStdString();
    EXPECT_TRUE(image.save(screenshotPath(QString::fromLatin1(shot.picture))));
}

INSTANTIATE_TEST_SUITE_P(Recordings, TerminalViewScreenshot,
                         ::testing::Values(Shot{"ls.bytes", "terminal-ls.png", "報告書.txt"},
                                           Shot{"vim.bytes", "terminal-vim.png", "挨拶を表示する"}),
                         [](const auto& info) {
                             return std::string(info.param.recording).substr(0, 3) == "ls."
                                        ? std::string("ls")
                                        : std::string("vim");
                         });

} // namespace
} // namespace mirun
