/*
 * Drives the real Qt file dialogs and checks which URLs the opener refuses. Each dialog test
 * starts the task first, finds the window it put up, acts on that window, and only then awaits the
 * answer. Awaiting earlier would leave nobody to close the dialog.
 */
#include "platform/desktop_url_opener.h"
#include "platform/qt_file_dialogs.h"
#include "support/await.h"
#include "support/qt_printers.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace mirun {
namespace {

using mirun::testing::await;

// Null when no file dialog is showing, so callers assert on the result before using it.
QFileDialog* shownFileDialog()
{
    // Several rounds, since handling one event can post others that are needed before the dialog
    // shows.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

TEST(QtFileDialogs, OpenFileGivesThePathAndNameOfTheChosenFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("id_ed25519"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The empty file has to exist: a dialog in ExistingFile mode does not accept a name that is
    // not there.
    file.close();
    QtFileDialogs dialogs;

    auto task = dialogs.openFile();
    QFileDialog* dialog = shownFileDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
    // Typed into the dialog's own name field, as a user would.
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    name->setText(path);
    QTest::keyClick(name, Qt::Key_Return);
    const std::optional<ChosenFile> chosen = await(std::move(task));

    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(chosen->path, path);
    EXPECT_EQ(chosen->name, QStringLiteral("id_ed25519"));
}

TEST(QtFileDialogs, ACancelledDialogGivesNone)
{
    QtFileDialogs dialogs;

    auto task = dialogs.saveFile(QStringLiteral("report.txt"));
    QFileDialog* dialog = shownFileDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    dialog->reject();

    EXPECT_EQ(await(std::move(task)), std::nullopt);
}

// "not a url" parses as a relative URL without a scheme and "" as an empty URL, so a missing
// scheme must be refused as well as a wrong one.
TEST(DesktopUrlOpener, RefusesAnythingButWebPages)
{
    DesktopUrlOpener opener;

    for (const char* url :
         {"file:///etc/passwd", "javascript:alert(1)", "ssh://host", "not a url", ""})
        EXPECT_FALSE(await(opener.open(QUrl(QString::fromUtf8(url))))) << url;
}

} // namespace
} // namespace mirun
