#include "ui/settings/bundled_licenses.h"

#include "ui/common/license_registry.h"

namespace mirun::ui {

void registerLibraryLicenses()
{
    LicenseRegistry::addSource([] {
        QList<LicenseEntry> entries;
        // The package name as shown, and its text's file under assets/licenses.
        const QList<std::pair<QString, QString>> packages = {
            {QStringLiteral("Qt"), QStringLiteral("Qt")},
            {QStringLiteral("libssh"), QStringLiteral("libssh")},
            {QStringLiteral("OpenSSL (used by libssh)"), QStringLiteral("OpenSSL")},
            {QStringLiteral("zlib (used by libssh)"), QStringLiteral("zlib")},
            {QStringLiteral("Botan"), QStringLiteral("Botan")},
            {QStringLiteral("QtKeychain"), QStringLiteral("QtKeychain")},
            {QStringLiteral("QCoro"), QStringLiteral("QCoro")},
            {QStringLiteral("utf8proc"), QStringLiteral("utf8proc")},
            {QStringLiteral("nlohmann-json"), QStringLiteral("nlohmann-json")},
            {QStringLiteral("Linux-PAM"), QStringLiteral("Linux-PAM")},
        };
        for (const auto& [package, file] : packages) {
            const QString path = QStringLiteral("assets/licenses/%1.txt").arg(file);
            entries.append({package, [path] { return readAssetText(path); }});
        }
        return entries;
    });
}

} // namespace mirun::ui
