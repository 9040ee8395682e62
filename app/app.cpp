#include "app.h"

#include "core/ssh/connection_threads.h"
#include "core/storage/workspace.h"
#include "platform/platform_services.h"
#include "platform/platform_stores.h"
#include "platform/system_text_scale.h"
#include "ui/appearance/app_theme.h"
#include "ui/appearance/text_scale.h"
#include "ui/common/license_registry.h"
#include "ui/root/bootstrap.h"
#include "ui/root/mirun_app.h"
#include "ui/settings/bundled_licenses.h"

#include <QApplication>

namespace mirun {
namespace {

// Loads the workspace from the device's stores; a failure reaches Bootstrap, which shows the
// storage error face with "Retry".
QCoro::Task<std::unique_ptr<QWidget>> loadRoot(PlatformServices services)
{
    std::unique_ptr<Workspace> loaded = co_await Workspace::load(
        [] { return std::shared_ptr<PreferencesStore>(openPreferencesStore()); },
        DeviceVault(openSecureStore()));
    std::shared_ptr<Workspace> workspace(std::move(loaded));
    co_return std::make_unique<ui::MirunApp>(std::move(workspace), std::move(services));
}

} // namespace

std::unique_ptr<QWidget> createApplicationView(const QByteArrayList& arguments)
{
    Q_UNUSED(arguments);
    auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!application)
        return nullptr;
    static const bool licensesRegistered = [] {
        ui::registerFontLicenses();
        ui::registerLibraryLicenses();
        return true;
    }();
    Q_UNUSED(licensesRegistered);
    // The operating system's text size, read before the first font is made and followed while
    // the program runs; the reader lives as long as the application.
    static SystemTextScale* const textScale = [application] {
        SystemTextScale* reader = SystemTextScale::createNative().release();
        reader->setParent(application);
        QObject::connect(reader, &SystemTextScale::changed, application,
                         [application](qreal factor) { ui::applyTextScale(*application, factor); });
        return reader;
    }();
    ui::setSystemTextScale(textScale->factor());
    // Connection threads end before the application does, whichever way it quits; a window
    // closed first has already disposed its sessions.
    static const bool joinOnQuit = [application] {
        QObject::connect(application, &QCoreApplication::aboutToQuit,
                         [] { ConnectionThreads::joinAll(ConnectionThreads::quitDeadline()); });
        return true;
    }();
    Q_UNUSED(joinOnQuit);
    ui::applyAppTheme(*application);
    // Windows and Linux desktops have no system bars to style.

    const PlatformServices services = PlatformServices::createNative();
    return std::make_unique<ui::Bootstrap>([services] { return loadRoot(services); });
}

} // namespace mirun
