#include "platform_integration.h"

#ifdef _WIN32

#include "title_bar_theme.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <windows.h>

#include <cstdio>
#include <dwmapi.h>
#include <fcntl.h>
#include <io.h>
#include <iostream>
#include <objbase.h>
#include <shellapi.h>

namespace mirun::launcher {
namespace {

constexpr int iconResource = 101;

bool comInitialised = false;

// A GUI program starts without usable standard streams; a stream the parent redirected (a
// file, a pipe) is kept as it is.
bool streamUsable(FILE* stream)
{
    const int descriptor = _fileno(stream);
    return descriptor >= 0 && _get_osfhandle(descriptor) >= 0;
}

void reopenOnConsole(FILE* stream, int descriptor)
{
    if (streamUsable(stream))
        return;
    FILE* reopened = nullptr;
    if (freopen_s(&reopened, "CONOUT$", "w", stream) == 0)
        return;
    const int output = _fileno(stdout);
    if (output >= 0)
        _dup2(output, descriptor);
}

void useConsole()
{
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) {
        if (!IsDebuggerPresent() || !AllocConsole())
            return; // no console: output is discarded
    }
    reopenOnConsole(stdout, 1);
    reopenOnConsole(stderr, 2);
    std::ios::sync_with_stdio();
}

bool highContrastOn()
{
    HIGHCONTRASTW contrast = {};
    contrast.cbSize = sizeof(contrast);
    return SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof(contrast), &contrast, 0) &&
           (contrast.dwFlags & HCF_HIGHCONTRASTON);
}

void applyTheme(HWND window)
{
    applyTitleBarTheme(highContrastOn(), [window](TitleBarAttribute setting) {
        // Older Windows versions refuse the attributes they do not know; the caption then
        // simply keeps the system look.
        DwmSetWindowAttribute(window, setting.attribute, &setting.value, sizeof(setting.value));
    });
}

void setIcon(HWND window)
{
    const HINSTANCE program = GetModuleHandleW(nullptr);
    for (const auto& [which, metric] :
         {std::pair{ICON_BIG, SM_CXICON}, {ICON_SMALL, SM_CXSMICON}}) {
        const int size = GetSystemMetrics(metric);
        const auto icon = static_cast<HICON>(LoadImageW(program, MAKEINTRESOURCEW(iconResource),
                                                        IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
        if (icon)
            SendMessageW(window, WM_SETICON, which, reinterpret_cast<LPARAM>(icon));
    }
}

// The main window's messages that Qt leaves to the program: high contrast being switched and
// the accent colour changing while the program runs, and Windows ending the session, which
// closes the window as its close button would, so the sessions end cleanly.
class WindowMessages : public QAbstractNativeEventFilter {
public:
    explicit WindowMessages(QWidget& window)
        : m_window(&window)
    {}

    bool nativeEventFilter(const QByteArray&, void* message, qintptr*) override
    {
        const auto* msg = static_cast<const MSG*>(message);
        if (!m_window || msg->hwnd != reinterpret_cast<HWND>(m_window->winId()))
            return false;
        if (msg->message == WM_SETTINGCHANGE || msg->message == WM_DWMCOLORIZATIONCOLORCHANGED)
            applyTheme(msg->hwnd);
        if (msg->message == WM_ENDSESSION && msg->wParam) {
            QApplication::closeAllWindows();
            QApplication::quit();
        }
        return false;
    }

private:
    QPointer<QWidget> m_window;
};

BOOL WINAPI onConsoleEvent(DWORD)
{
    QMetaObject::invokeMethod(
        qApp,
        [] {
            QApplication::closeAllWindows();
            QApplication::quit();
        },
        Qt::QueuedConnection);
    return TRUE;
}

} // namespace

void prepareProcess()
{
    useConsole();
    comInitialised = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
}

void finishProcess()
{
    if (comInitialised)
        CoUninitialize();
}

QStringList splitWindowsCommandLine(const QString& commandLine)
{
    QStringList arguments;
    int count = 0;
    const std::wstring wide = commandLine.toStdWString();
    LPWSTR* split = CommandLineToArgvW(wide.c_str(), &count);
    if (!split)
        return arguments;
    for (int i = 0; i < count; ++i)
        arguments.append(QString::fromWCharArray(split[i]));
    LocalFree(split);
    return arguments;
}

QStringList processArguments()
{
    return splitWindowsCommandLine(QString::fromWCharArray(GetCommandLineW()));
}

void decorateWindow(QWidget& window)
{
    const auto handle = reinterpret_cast<HWND>(window.winId());
    setIcon(handle);
    applyTheme(handle);
    static WindowMessages* messages = nullptr;
    if (!messages) {
        messages = new WindowMessages(window);
        qApp->installNativeEventFilter(messages);
    }
}

void quitCleanlyOnTermination()
{
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

} // namespace mirun::launcher

#endif
