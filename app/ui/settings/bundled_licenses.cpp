/*
 * Hands the licence registry a source function that lists the shared and platform-specific
 * libraries, pairing each name with a function that reads its licence text.
 */
#include "ui/settings/bundled_licenses.h"

#include "platform/linked_libraries.h"
#include "ui/common/license_registry.h"

namespace mirun::ui {

void registerLibraryLicenses()
{
    LicenseRegistry::addSource([] {
        QList<LicenseEntry> entries;
        // Linked on every platform; the platform adds what only it ships.
        QList<LinkedLibrary> packages = {
            {QStringLiteral("Qt"), QStringLiteral("Qt")},
            {QStringLiteral("libssh"), QStringLiteral("libssh")},
            {QStringLiteral("Botan"), QStringLiteral("Botan")},
            {QStringLiteral("QCoro"), QStringLiteral("QCoro")},
            {QStringLiteral("utf8proc"), QStringLiteral("utf8proc")},
            {QStringLiteral("nlohmann-json"), QStringLiteral("nlohmann-json")},
        };
        packages += platformLibraries();
        for (const LinkedLibrary& package : packages) {
            // The display name and the file name are separate fields; "libssh" gives
            // assets/licenses/libssh.txt.
            const QString path = QStringLiteral("assets/licenses/%1.txt").arg(package.licenseFile);
            // The path is captured by value because the reader can outlive this loop; the file is
            // read only when that function is called.
            entries.append({package.name, [path] { return readAssetText(path); }});
        }
        return entries;
    });
}

} // namespace mirun::ui
