// The Mirun program: creates the main window around the application library's view and runs
// the event loop until the window closes.

#include "command_line.h"
#include "host_window.h"
#include "platform_integration.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
    mirun::launcher::prepareProcess();
    int status = 0;
    {
        QApplication application(argc, argv);
        mirun::launcher::quitCleanlyOnTermination();
        const QByteArrayList arguments =
            mirun::launcher::utf8Arguments(mirun::launcher::processArguments());

        mirun::launcher::HostWindow window;
        if (!window.create(QStringLiteral("Mirun"), QPoint(10, 10), QSize(1280, 720), arguments)) {
            std::fputs("Failed to create view controller.\n", stderr);
            status = 1;
        } else {
            QApplication::setQuitOnLastWindowClosed(true);
            status = QApplication::exec() == 0 ? 0 : 1;
        }
    }
    mirun::launcher::finishProcess();
    return status;
}
