#pragma once

// The files page on a real session: the sshd fixture on 127.0.0.1 with the password account, a
// terminal page on a tab of it, and the page opened from the terminal's files action. The file
// dialogs are answered by the test. The server runs on this machine, so a folder made here
// (open to the server's account) is the same folder on the server: tests prepare and inspect
// it directly.

#include "core/ssh/ssh_connection.h"
#include "support/platform/fake_file_dialogs.h"
#include "support/sessions/session_waits.h"
#include "support/sessions/test_dialers.h"
#include "support/sftp/sftp_site.h"
#include "support/sshd/sshd_server.h"
#include "ui/common/confirm_dialog.h"
#include "ui/common/form_dialog.h"
#include "ui/common/message_bar.h"
#include "ui/files_page/files_page.h"
#include "ui/files_page/transfer_row.h"
#include "ui/terminal_screen/chrome_button.h"
#include "ui/terminal_screen/connection_header.h"
#include "ui/terminal_screen/session_screen_fixture.h"

#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace mirun::testing {

inline Host filesHost(const test::SshdServer& server)
{
    Host host{.id = newId(),
              .endpoint = Endpoint(test::SshdServer::passwordUser(), test::SshdServer::host(),
                                   server.port()),
              .label = QStringLiteral("files")};
    host.environment = QStringLiteral("Staging");
    return host;
}

struct OnlineFiles {
    explicit OnlineFiles(QSize size = QSize(1280, 720))
        : fixture(dialer, size, PlatformServices{nullptr, dialogs, nullptr})
        , tab(fixture.book.add(filesHost(server)))
        , screen(fixture.open())
    {
        QFile::setPermissions(remote.path(), QFile::Permissions(0x7777));
    }

    // Opens the page from the terminal's files action and waits for its first listing.
    ui::FilesPage* open()
    {
        EXPECT_TRUE(waitUntil([this] { return tab->status() == SessionStatus::online; }));
        settle();
        screen->header()->filesButton()->click();
        settle();
        page = qobject_cast<ui::FilesPage*>(fixture.navigator->currentPage());
        EXPECT_NE(page, nullptr);
        if (page) {
            EXPECT_TRUE(idle());
        }
        return page;
    }

    // Lists a folder and waits until it is shown.
    void go(const QString& path)
    {
        page->list(path);
        EXPECT_TRUE(idle());
        EXPECT_EQ(page->currentPath(), QDir(path).canonicalPath());
    }

    bool idle()
    {
        const bool done =
            waitUntil([this] { return page && !page->isLoading() && !page->isBusy(); });
        settle();
        return done;
    }

    // A file in the shared folder, readable and writable by the server's account.
    QString remoteFile(const QString& name, const QByteArray& content)
    {
        const QString path = remote.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        QFile::setPermissions(path, QFile::Permissions(0x6666));
        return path;
    }

    QString remoteFolder(const QString& name)
    {
        const QString path = remote.filePath(name);
        EXPECT_TRUE(QDir().mkpath(path));
        QFile::setPermissions(path, QFile::Permissions(0x7777));
        return path;
    }

    QString localFile(const QString& name, const QByteArray& content)
    {
        const QString path = local.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }

    QStringList remoteNames() const
    {
        return QDir(remote.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    QString message() const { return ui::MessageBar::of(fixture.navigator)->text(); }

    template <typename Dialog> Dialog* waitForDialog()
    {
        Dialog* found = nullptr;
        waitUntil([&] { return (found = fixture.dialog<Dialog>()) != nullptr; });
        settle();
        return found;
    }

    test::SshdServer server;
    test::PasswordDialer dialer{server};
    std::shared_ptr<FakeFileDialogs> dialogs = std::make_shared<FakeFileDialogs>();
    ScreenFixture fixture;
    SessionTab* tab;
    ui::TerminalScreen* screen;
    ui::FilesPage* page = nullptr;
    QTemporaryDir remote;
    QTemporaryDir local;
};

// Holds a transfer still in the middle: the server stops at the first progress past zero.
struct Frozen {
    Frozen(OnlineFiles& files)
        : m_files(files)
    {
        m_watch = QObject::connect(files.page->transferRow()->bar(), &QProgressBar::valueChanged,
                                   [this](int value) {
                                       if (value > 0 && !frozen) {
                                           frozen = true;
                                           m_files.server.freeze();
                                       }
                                   });
    }
    ~Frozen()
    {
        QObject::disconnect(m_watch);
        if (frozen)
            m_files.server.thaw();
    }

    bool frozen = false;

private:
    OnlineFiles& m_files;
    QMetaObject::Connection m_watch;
};

} // namespace mirun::testing
