#include "core/sessions/session_book.h"
#include "core/terminal/terminal.h"
#include "support/qt_printers.h"
#include "support/sessions/test_dialers.h"
#include "ui/session_card/shell_preview.h"
#include "ui/ui_test_window.h"

#include <QTest>

#include <gtest/gtest.h>

namespace mirun::ui {
namespace {

using Mark = ShellPreviewLines::Mark;

struct Case {
    const char* name;
    QByteArray bytes;
    bool online;
    ShellPreviewLines expected;
};

ShellPreviewLines lines(QString above, QString before, QString under, QString after, Mark mark)
{
    return {std::move(above), std::move(before), std::move(under), std::move(after), mark};
}

TEST(ShellPreviewLines, ReadTheLineAboveAndTheCursorLineWithItsMark)
{
    const Case cases[] = {
        {"prompt at the end, online", "me@web:~$ ", true,
         lines({}, "me@web:~$ ", {}, {}, Mark::block)},
        {"prompt at the end, offline", "me@web:~$ ", false,
         lines({}, "me@web:~$ ", {}, {}, Mark::none)},
        {"cursor inside typed text", "$ ls -la\x1b[3D", true,
         lines({}, "$ ls ", "-", "la", Mark::inverted)},
        {"cursor inside, offline joins", "$ ls -la\x1b[3D", false,
         lines({}, "$ ls ", {}, "-la", Mark::none)},
        {"hidden cursor", "$ top\x1b[?25l", true, lines({}, "$ top", {}, {}, Mark::none)},
        {"line above, trailing blanks trimmed", "total 0   \r\n$ ", true,
         lines("total 0", "$ ", {}, {}, Mark::block)},
        {"empty line above is left out", "first\r\n\r\n$ ", true,
         lines({}, "$ ", {}, {}, Mark::block)},
        {"cursor on a combining cluster", "$ e\xcc\x81x\x1b[2D", true,
         lines({}, "$ ", QStringLiteral("e\u0301"), "x", Mark::inverted)},
        {"wide character under the cursor", "\xe6\x97\xa5\xe6\x9c\xac\x1b[4D", true,
         lines({}, {}, QStringLiteral("\u65e5"), QStringLiteral("\u672c"), Mark::inverted)},
        {"alternate screen", "main\r\n$ vim\x1b[?1049h\x1b[2J\x1b[Hfile.txt\r\n~ ", true,
         lines("file.txt", "~ ", {}, {}, Mark::block)},
        {"back on the main screen", "main\r\n$ vim\x1b[?1049h\x1b[Hfile.txt\x1b[?1049l", true,
         lines("main", "$ vim", {}, {}, Mark::block)},
    };

    for (const Case& c : cases) {
        Terminal terminal(80, 24);
        terminal.write(c.bytes);

        const ShellPreviewLines read = ShellPreviewLines::read(terminal, c.online);

        SCOPED_TRACE(c.name);
        EXPECT_EQ(read.above, c.expected.above);
        EXPECT_EQ(read.beforeCursor, c.expected.beforeCursor);
        EXPECT_EQ(read.underCursor, c.expected.underCursor);
        EXPECT_EQ(read.afterCursor, c.expected.afterCursor);
        EXPECT_EQ(int(read.mark), int(c.expected.mark));
    }
}

TEST(ShellPreviewLines, CursorOnTheBuffersFirstLineHasNoLineAbove)
{
    Terminal terminal(40, 5);
    terminal.write("one\r\ntwo\r\nthree\x1b[H");

    const ShellPreviewLines read = ShellPreviewLines::read(terminal, true);

    EXPECT_EQ(read.above, QString());
    EXPECT_EQ(read.underCursor, QStringLiteral("o"));
    EXPECT_EQ(read.afterCursor, QStringLiteral("ne"));
}

TEST(ShellPreviewLines, LineAboveMayComeFromTheScrollback)
{
    Terminal terminal(40, 3);
    terminal.write("a\r\nb\r\nc\r\nd\r\n$ ");

    const ShellPreviewLines read = ShellPreviewLines::read(terminal, true);

    EXPECT_EQ(read.above, QStringLiteral("d"));
    EXPECT_EQ(read.beforeCursor, QStringLiteral("$ "));
}

TEST(ShellPreview, FollowsTheTabsTerminalAfterAShortDelay)
{
    auto window = mirun::testing::shownWindow(QSize(500, 200));
    test::UnreachableDialer dialer;
    SessionBook book(
        dialer, [](Diagnostic) {}, [] { return 20; });
    SessionTab* tab =
        book.add(Host{QStringLiteral("1"), Endpoint::parse(QStringLiteral("me@example.org"))});
    auto* preview = new ShellPreview(tab, window.get());
    preview->setGeometry(10, 10, 400, preview->sizeHint().height());
    preview->show();
    mirun::testing::settle();

    tab->terminal().write("first output\r\n$ ");
    const QString atOnce = preview->lines().cursorLine();
    for (int i = 0; i < 50; ++i)
        tab->terminal().write("x");
    const bool pendingAfterWrites = preview->refreshPending();
    ASSERT_TRUE(QTest::qWaitFor([preview] { return !preview->refreshPending(); }));

    EXPECT_EQ(atOnce, QString());
    EXPECT_TRUE(pendingAfterWrites);
    EXPECT_EQ(preview->lines().above, QStringLiteral("first output"));
    EXPECT_EQ(preview->lines().cursorLine(), QStringLiteral("$ ") + QString(50, QLatin1Char('x')));
    EXPECT_EQ(int(preview->lines().mark), int(Mark::none));
    EXPECT_GE(preview->height(), 64);
}

TEST(ShellPreview, AHiddenPreviewCatchesUpWhenShown)
{
    auto window = mirun::testing::shownWindow(QSize(500, 200));
    test::UnreachableDialer dialer;
    SessionBook book(
        dialer, [](Diagnostic) {}, [] { return 20; });
    SessionTab* tab =
        book.add(Host{QStringLiteral("1"), Endpoint::parse(QStringLiteral("me@example.org"))});
    auto* preview = new ShellPreview(tab, window.get());
    preview->hide();

    tab->terminal().write("$ hidden");
    // A hidden preview schedules no read at all, so it costs nothing however long it stays hidden.
    const bool pendingWhileHidden = preview->refreshPending();
    const QString whileHidden = preview->lines().cursorLine();
    preview->show();

    EXPECT_FALSE(pendingWhileHidden);
    EXPECT_EQ(whileHidden, QString());
    EXPECT_EQ(preview->lines().cursorLine(), QStringLiteral("$ hidden"));
}

} // namespace
} // namespace mirun::ui
