// Pictures of the files page for a person to look at: wide and narrow, during a transfer and
// offline. They land in the build folder's screenshots/.

#include "support/local_programs.h"
#include "support/qt_printers.h"
#include "ui/files_page/files_online_fixture.h"

#include <QCursor>
#include <QImage>

namespace mirun::ui {
namespace {

using mirun::testing::Frozen;
using mirun::testing::OnlineFiles;
using mirun::testing::settle;
using mirun::testing::waitUntil;

// Puts the widget into a PNG named after the given name. The folder is created first because
// QImage::save does not create missing directories, and failures are reported with EXPECT so that
// the remaining pictures are still taken.
void saveScreenshot(QWidget& widget, const QString& name)
{
    const QString dir = QString::fromUtf8(MIRUN_BUILD_DIR) + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    // The pointer is parked two pixels inside the bottom right corner, so a button clicked earlier
    // is not drawn as hovered.
    QCursor::setPos(widget.mapToGlobal(QPoint(widget.width() - 2, widget.height() - 2)));
    settle();
    const QImage image = widget.grab().toImage();
    EXPECT_FALSE(image.isNull());
    EXPECT_TRUE(image.save(dir + QLatin1Char('/') + name + QStringLiteral(".png")));
}

void fillFolder(OnlineFiles& files)
{
    files.remoteFolder(QStringLiteral("deploy"));
    files.remoteFolder(QStringLiteral("logs"));
    files.remoteFile(QStringLiteral(".env"), "KEY=1");
    files.remoteFile(QStringLiteral("app.tar.gz"), QByteArray(3 * 1024 * 1024 + 200 * 1024, 'a'));
    files.remoteFile(QStringLiteral("README.md"), QByteArray(1536, 'r'));
    files.remoteFile(QStringLiteral("a-rather-long-file-name-that-needs-room-to-show-in-full.txt"),
                     "x");
    QFile::link(files.remote.filePath("logs"), files.remote.filePath("current"));
}

TEST(FilesPageScreenshots, WideNarrowDuringATransferAndOffline)
{
    MIRUN_SKIP_WITHOUT_SHARED_FOLDER();
    OnlineFiles files;
    fillFolder(files);
    const QString source = files.local.filePath(QStringLiteral("backup-2026-12-17.tar"));
    test::writeRandomFile(source, 50 * 1024 * 1024);
    FilesPage* page = files.open();
    ASSERT_NE(page, nullptr);
    files.go(files.remote.path());
    saveScreenshot(*files.fixture.window, QStringLiteral("files_page_wide"));

    files.fixture.resizeWindow(400);
    saveScreenshot(*files.fixture.window, QStringLiteral("files_page_narrow"));
    files.fixture.resizeWindow(1280);

    {
        Frozen frozen(files);
        // The answer is set before the click, since the click is what asks for a file.
        files.dialogs->answerOpen(ChosenFile{source, QStringLiteral("backup-2026-12-17.tar")});
        page->uploadButton()->click();
        ASSERT_TRUE(waitUntil([&] { return frozen.frozen; }));
        saveScreenshot(*files.fixture.window, QStringLiteral("files_page_transfer"));
        files.fixture.resizeWindow(400);
        saveScreenshot(*files.fixture.window, QStringLiteral("files_page_transfer_narrow"));
        files.fixture.resizeWindow(1280);
        // Cancelled rather than finished, so the 50 MiB never have to arrive before the idle check
        // below.
        page->cancelTransfer();
    }
    ASSERT_TRUE(files.idle());

    // Only done once idle, so the offline picture shows a lost connection without a transfer in
    // it.
    files.server.dropConnections();
    ASSERT_TRUE(waitUntil([&] { return files.tab->status() == SessionStatus::offline; }));
    settle();
    saveScreenshot(*files.fixture.window, QStringLiteral("files_page_offline"));
}

} // namespace
} // namespace mirun::ui
