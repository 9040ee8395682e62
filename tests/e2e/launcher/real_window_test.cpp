// The real Mirun program in its own X11 window, driven as a person drives it: xdotool moves the
// pointer, clicks and types through the X server, against a real OpenSSH server, in a home and a
// keyring of its own. Each step is checked by what it really did: files the shell wrote, the
// server's log, and the screen's pixels where nothing else shows it.
//
// Where to click comes from the program's own layout: a hidden copy of the application root at
// the window's size, in the same state, tells where each control is.

#include "core/sessions/session_book.h"
#include "core/storage/workspace.h"
#include "support/await.h"
#include "support/platform/fake_file_dialogs.h"
#include "support/platform/fake_url_opener.h"
#include "support/platform/fake_user_verification.h"
#include "support/qt_printers.h"
#include "support/sessions/session_waits.h"
#include "support/sshd/sshd_server.h"
#include "support/storage/memory_preferences_store.h"
#include "support/storage/memory_secure_store.h"
#include "ui/common/navigator.h"
#include "ui/root/mirun_app.h"
#include "ui/screen_picture.h"
#include "ui/terminal_screen/terminal_screen.h"
#include "ui/ui_test_window.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace mirun;
using mirun::test::SshdServer;
using mirun::testing::await;
using mirun::testing::waitUntil;

namespace {

constexpr QSize windowSize(1280, 720);

QString runTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(20000) || process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << ' ' << arguments.join(u' ').toStdString() << ": "
                      << process.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

QString xdotool(const QStringList& arguments)
{
    return runTool(QStringLiteral("xdotool"), arguments);
}

QImage screen()
{
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage();
}

// The screen as the X server shows it, saved for a person to look at.
QImage screenAt(const QString& name)
{
    const QImage picture = screen();
    picture.save(mirun::testing::screenshotPath(QStringLiteral("real-window-") + name));
    return picture;
}

// Waits until the screen shows what `shows` looks for.
bool screenShows(const std::function<bool(const QImage&)>& shows, int timeoutMs = 20000)
{
    return waitUntil([&] { return shows(screen()); }, timeoutMs);
}

constexpr QRgb accent = 0xFFFC5325;
constexpr QRgb textButton = 0xFFFF946F;
constexpr QRgb cursorColour = 0xFFF7F3EB;

// The solid block cursor inside `area`, if the screen shows one: the largest patch of the cursor
// colour, filled all through. A terminal draws it only while it has the keys and takes them.
QRect solidCursor(const QImage& picture, QRect area)
{
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    const QRect box = area.intersected(image.rect());
    const auto isCursor = [&image](int x, int y) {
        const QRgb pixel = image.pixel(x, y);
        return std::abs(qRed(pixel) - qRed(cursorColour)) <= 3 &&
               std::abs(qGreen(pixel) - qGreen(cursorColour)) <= 3 &&
               std::abs(qBlue(pixel) - qBlue(cursorColour)) <= 3;
    };
    QList<bool> seen(qsizetype(box.width()) * box.height(), false);
    QRect best;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            const qsizetype index = qsizetype(y - box.top()) * box.width() + (x - box.left());
            if (seen[index] || !isCursor(x, y))
                continue;
            QRect patch(x, y, 1, 1);
            int count = 0;
            QList<QPoint> stack{QPoint(x, y)};
            seen[index] = true;
            while (!stack.isEmpty()) {
                const QPoint point = stack.takeLast();
                ++count;
                patch = patch.united(QRect(point, QSize(1, 1)));
                for (const QPoint step :
                     {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
                    const QPoint next = point + step;
                    if (!box.contains(next))
                        continue;
                    const qsizetype at =
                        qsizetype(next.y() - box.top()) * box.width() + (next.x() - box.left());
                    if (!seen[at] && isCursor(next.x(), next.y())) {
                        seen[at] = true;
                        stack.append(next);
                    }
                }
            }
            const bool solid = patch.width() >= 6 && patch.height() >= 12 &&
                               count >= 0.9 * patch.width() * patch.height();
            if (solid && count > best.width() * best.height())
                best = patch;
        }
    }
    return best;
}

// Where the controls are: a hidden application root at the window's size, brought into the
// same state as the real one.
class LayoutTwin {
public:
    LayoutTwin()
    {
        mirun::testing::applyThemeOnce();
        auto preferences = std::make_shared<mirun::testing::MemoryPreferencesStore>();
        auto secure = std::make_shared<mirun::testing::MemorySecureStore>();
        m_workspace =
            await(Workspace::load([preferences] { return preferences; }, DeviceVault(secure)));
        PlatformServices services{std::make_shared<mirun::testing::FakeUserVerification>(),
                                  std::make_shared<mirun::testing::FakeFileDialogs>(),
                                  std::make_shared<mirun::testing::FakeUrlOpener>()};
        m_app = std::make_unique<ui::MirunApp>(m_workspace, services);
        m_app->setAttribute(Qt::WA_DontShowOnScreen);
        m_app->resize(windowSize);
        m_app->show();
        mirun::testing::settle();
    }

    // A point of the visible widget named `name` (its centre, or `fromLeft` pixels from its
    // left edge half way down), in window coordinates.
    QPoint pointOf(const QString& name, int fromLeft = 0)
    {
        QWidget* found = nullptr;
        waitUntil(
            [&] {
                for (QWidget* candidate : m_app->findChildren<QWidget*>(name)) {
                    if (candidate->isVisible())
                        found = candidate;
                }
                return found != nullptr;
            },
            10000);
        if (!found) {
            ADD_FAILURE() << "no visible " << name.toStdString();
            return {};
        }
        const QPoint local =
            fromLeft > 0 ? QPoint(fromLeft, found->height() / 2) : found->rect().center();
        return found->mapTo(m_app.get(), local);
    }

    void click(const QString& name, int fromLeft = 0)
    {
        QWidget* target = nullptr;
        for (QWidget* candidate : m_app->findChildren<QWidget*>(name)) {
            if (candidate->isVisible())
                target = candidate;
        }
        ASSERT_NE(target, nullptr) << name.toStdString();
        QTest::mouseClick(target, Qt::LeftButton, {},
                          fromLeft > 0 ? QPoint(fromLeft, target->height() / 2)
                                       : target->rect().center());
        mirun::testing::settle();
    }

    ui::MirunApp& app() { return *m_app; }
    Workspace& workspace() { return *m_workspace; }

private:
    std::shared_ptr<Workspace> m_workspace;
    std::unique_ptr<ui::MirunApp> m_app;
};

// The real program, started from the build, in the environment of this test (its home, its
// keyring's D-Bus session, its display).
class RealMirun {
public:
    ~RealMirun()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    bool start()
    {
        m_process.setProgram(QString::fromUtf8(MIRUN_BUILD_DIR) +
                             QStringLiteral("/launcher/Mirun"));
        m_process.setProcessChannelMode(QProcess::ForwardedChannels);
        m_process.start();
        if (!m_process.waitForStarted(10000))
            return false;
        const QString pid = QString::number(m_process.processId());
        const bool shown = waitUntil(
            [&] {
                QProcess search;
                search.start(QStringLiteral("xdotool"),
                             {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                              QStringLiteral("--pid"), pid, QStringLiteral("--name"),
                              QStringLiteral("^Mirun$")});
                search.waitForFinished(5000);
                m_window = QString::fromUtf8(search.readAllStandardOutput())
                               .split(u'\n')
                               .value(0)
                               .trimmed();
                return !m_window.isEmpty() || m_process.state() == QProcess::NotRunning;
            },
            30000);
        if (!shown || m_window.isEmpty())
            return false;
        // Keys go to the window that has the X input focus; there is no window manager to give it.
        xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), m_window});
        const QString geometry =
            xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), m_window});
        const auto value = [&geometry](const QString& key) {
            const QRegularExpression pattern(u'^' + key + QStringLiteral("=(\\d+)$"),
                                             QRegularExpression::MultilineOption);
            return pattern.match(geometry).captured(1).toInt();
        };
        m_origin = QPoint(value(QStringLiteral("X")), value(QStringLiteral("Y")));
        return value(QStringLiteral("WIDTH")) == windowSize.width() &&
               value(QStringLiteral("HEIGHT")) == windowSize.height();
    }

    void click(QPoint inWindow)
    {
        const QPoint at = m_origin + inWindow;
        xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(at.x()),
                 QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")});
    }

    static void type(const QString& text)
    {
        xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("8"),
                 QStringLiteral("--"), text});
    }

    static void key(const QString& name) { xdotool({QStringLiteral("key"), name}); }

    // Closes as the system asks a program to (SIGTERM): the window goes and the process ends
    // cleanly with 0.
    int quit()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(20000))
            return -1;
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }

    QRect windowRect() const { return QRect(m_origin, windowSize); }

private:
    QProcess m_process;
    QString m_window;
    QPoint m_origin;
};

// Where each control is, read from the program's own layout at the window's size.
struct Places {
    QPoint quickConnect, addServer, port, displayName, saveServer, tile, reconnect;
};

Places readPlaces(LayoutTwin& twin, const QString& user)
{
    Places places;
    places.quickConnect = twin.pointOf(QStringLiteral("quickConnect"));
    places.addServer = twin.pointOf(QStringLiteral("addServer"));
    twin.click(QStringLiteral("addServer"));
    places.port = twin.pointOf(QStringLiteral("portFieldInput"));
    places.displayName = twin.pointOf(QStringLiteral("displayNameFieldInput"));
    places.saveServer = twin.pointOf(QStringLiteral("hostFormSubmit"));
    twin.app().navigator().pop();
    // The same server, on a port nothing listens on: its tab goes offline at once.
    Host host{.id = QStringLiteral("00000000000000e2"),
              .endpoint = Endpoint(user, QStringLiteral("127.0.0.1"), 1)};
    host.label = QStringLiteral("Test box");
    await(twin.workspace().saveHost(host));
    places.tile = twin.pointOf(QStringLiteral("hostTileRow"), 24);
    twin.click(QStringLiteral("hostTileRow"), 24);
    places.reconnect = twin.pointOf(QStringLiteral("bannerReconnect"));
    return places;
}

// The dialog in the middle of the window, shown by its filled action button.
bool showsDialog(const QImage& picture, QRect window)
{
    const QRect middle(window.center() - QPoint(260, 220), QSize(520, 440));
    return mirun::testing::pixelsNear(picture, accent, 20, middle) > 400;
}

} // namespace

TEST(RealWindow, AddTrustLogInTypeReconnectQuitAndLogInWithTheSavedPassword)
{
    if (!mirun::testing::onWindowSystem())
        GTEST_SKIP() << "drives a real X11 window";
    SshdServer server;
    const QString user = SshdServer::passwordUser();
    const QString accepted = QStringLiteral("Accepted password for ") + user;
    // A folder the test account can write to: what it writes there proves the keys reached bash.
    QTemporaryDir drop;
    ASSERT_TRUE(drop.isValid());
    ::chmod(QFile::encodeName(drop.path()).constData(), 0777);
    const auto dropped = [&drop](int step) {
        return drop.path() + QStringLiteral("/typed-%1").arg(step);
    };
    const auto logins = [&server, &accepted] { return int(server.log().count(accepted)); };

    LayoutTwin twin;
    const Places at = readPlaces(twin, user);
    RealMirun mirun;
    ASSERT_TRUE(mirun.start());
    const QRect window = mirun.windowRect();
    ASSERT_FALSE(window.isEmpty());
    // The solid cursor after bash's prompt, elsewhere than `before`: the terminal has the
    // keys, takes them, and bash reads its line. Empty when it does not show.
    const auto promptCursor = [&](QRect before) {
        const QRect terminal = window.adjusted(0, 100, 0, -55);
        QRect found;
        screenShows([&](const QImage& picture) {
            const QRect cursor = solidCursor(picture, terminal);
            if (cursor.isNull() || cursor == before ||
                cursor.left() <= terminal.left() + 20 + 5 * cursor.width())
                return false;
            found = cursor;
            return true;
        });
        return found;
    };
    const auto typeCommand = [&](int step, QRect before) {
        if (promptCursor(before).isNull()) {
            screenAt(QStringLiteral("no-prompt-%1").arg(step));
            return false;
        }
        RealMirun::type(QStringLiteral("touch ") + dropped(step));
        RealMirun::key(QStringLiteral("Return"));
        return waitUntil([&] { return QFile::exists(dropped(step)); }, 20000);
    };
    ASSERT_TRUE(screenShows([&](const QImage& picture) {
        return mirun::testing::pixelsNear(
                   picture, accent, 20,
                   QRect(window.topLeft() + at.quickConnect - QPoint(40, 8), QSize(80, 16))) > 200;
    }));
    screenAt(QStringLiteral("1-home"));

    // 1. Add a server with the host form, typed by hand.
    mirun.click(at.addServer);
    // The form covers home: the orange Quick Connect button does not show through it.
    const QRect quickConnect(window.topLeft() + at.quickConnect - QPoint(40, 8), QSize(80, 16));
    ASSERT_TRUE(screenShows([&](const QImage& picture) {
        return mirun::testing::pixelsNear(picture, accent, 20, quickConnect) == 0;
    }));
    // The form has the keys in its address field: typing needs no click first.
    screenAt(QStringLiteral("2-host-form-opened"));
    RealMirun::type(user + QStringLiteral("@127.0.0.1"));
    mirun.click(at.port);
    RealMirun::type(QString::number(server.port()));
    mirun.click(at.displayName);
    RealMirun::type(QStringLiteral("Test box"));
    screenAt(QStringLiteral("2-host-form-filled"));
    mirun.click(at.saveServer);
    // Home again, with the saved server's tile (its orange server icon).
    const QRect tileIcon(window.topLeft() + at.tile - QPoint(10, 20), QSize(40, 40));
    ASSERT_TRUE(screenShows([&](const QImage& picture) {
        return mirun::testing::pixelsNear(picture, accent, 30, tileIcon) > 20;
    }));

    // 2. Tap the saved server; trust it from the keyboard: Tab to the action, Enter.
    mirun.click(at.tile);
    ASSERT_TRUE(screenShows([&](const QImage& picture) { return showsDialog(picture, window); }));
    screenAt(QStringLiteral("3-trust"));
    RealMirun::key(QStringLiteral("Tab"));
    RealMirun::key(QStringLiteral("Return"));

    // 3. The password dialog has the keys: type the password, tick "Save password on this
    // device", and Enter on the focused Connect. Authentication starts only once the server is
    // trusted, so the dialog shown after the first request is the password dialog.
    ASSERT_TRUE(waitUntil([&] { return server.authenticationRequests() > 0; }, 20000));
    ASSERT_TRUE(screenShows([&](const QImage& picture) { return showsDialog(picture, window); }));
    RealMirun::type(SshdServer::password(user));
    RealMirun::key(QStringLiteral("Tab"));
    RealMirun::key(QStringLiteral("space"));
    screenAt(QStringLiteral("4-password"));
    RealMirun::key(QStringLiteral("Tab"));
    RealMirun::key(QStringLiteral("Tab"));
    RealMirun::key(QStringLiteral("Return"));
    ASSERT_TRUE(waitUntil([&] { return logins() == 1; }, 20000)) << server.log().toStdString();

    // 4. The terminal has the keys without a click: a typed command leaves a file.
    ASSERT_TRUE(typeCommand(1, QRect()));
    screenAt(QStringLiteral("5-terminal"));

    // 5. The connection drops; Reconnect logs in again with the saved password, and typing
    // goes on without a click into the terminal, at the new shell's prompt.
    const QRect lastPrompt = promptCursor(QRect());
    ASSERT_FALSE(lastPrompt.isNull());
    server.dropConnections();
    const QRect reconnect(window.topLeft() + at.reconnect - QPoint(30, 8), QSize(60, 16));
    ASSERT_TRUE(screenShows([&](const QImage& picture) {
        return mirun::testing::pixelsNear(picture, textButton, 30, reconnect) > 20;
    }));
    screenAt(QStringLiteral("6-offline"));
    mirun.click(at.reconnect);
    ASSERT_TRUE(waitUntil([&] { return logins() == 2; }, 20000));
    ASSERT_TRUE(typeCommand(2, lastPrompt));

    // 6. Quit: the window closes and the program ends cleanly.
    EXPECT_EQ(mirun.quit(), 0);

    // 7. Start again: the saved server connects with the saved password, without a dialog.
    RealMirun again;
    ASSERT_TRUE(again.start());
    ASSERT_TRUE(screenShows([&](const QImage& picture) {
        return mirun::testing::pixelsNear(picture, accent, 20, quickConnect) > 200;
    }));
    ASSERT_TRUE(screenShows([&](const QImage& picture) {
        return mirun::testing::pixelsNear(picture, accent, 30, tileIcon) > 20;
    }));
    again.click(at.tile);
    ASSERT_TRUE(waitUntil([&] { return logins() == 3; }, 20000));
    EXPECT_FALSE(showsDialog(screen(), window));
    ASSERT_TRUE(typeCommand(3, QRect()));
    screenAt(QStringLiteral("7-again"));
    EXPECT_EQ(again.quit(), 0);
}
