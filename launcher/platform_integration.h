#pragma once

#include <QStringList>

class QWidget;

namespace mirun::launcher {

// Process set-up before the QApplication exists (on Windows: the parent's console, COM).
void prepareProcess();
// Undoes prepareProcess after the event loop has ended.
void finishProcess();
// The process's command line split into arguments, the program path first (on Windows by
// CommandLineToArgvW, the system's own rules).
QStringList processArguments();
// The main window's native dressing (on Windows: the icon resource, the dark caption or the
// system colours under high contrast, followed again whenever the settings change).
void decorateWindow(QWidget& window);
// Makes termination requests (SIGTERM, SIGINT, SIGHUP; on Windows the console's close and
// break events) close the window and end the event loop normally, so the application root is
// disposed and the process exits with 0.
void quitCleanlyOnTermination();

#ifdef _WIN32
// Splits a command line as CommandLineToArgvW does.
QStringList splitWindowsCommandLine(const QString& commandLine);
#endif

} // namespace mirun::launcher
