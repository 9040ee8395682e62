#include "platform/platform_stores.h"

#include "platform/chunked_secure_store.h"
#include "platform/settings_preferences_store.h"

#ifdef Q_OS_WIN
#include "platform/windows_credential_store.h"
#else
#include "platform/keychain_secure_store.h"
#endif

#include <QSettings>

namespace mirun {

std::unique_ptr<PreferencesStore> openPreferencesStore(const StoreNames& names)
{
#ifdef Q_OS_WIN
    const auto format = QSettings::NativeFormat;
#else
    const auto format = QSettings::IniFormat;
#endif
    return std::make_unique<SettingsPreferencesStore>([format, names] {
        return std::make_unique<QSettings>(format, QSettings::UserScope, names.organisation,
                                           names.application);
    });
}

std::shared_ptr<SecureStore> openSecureStore(const StoreNames& names)
{
#ifdef Q_OS_WIN
    // A credential is small (an RSA private key is not), so values are split into parts.
    return std::make_shared<ChunkedSecureStore>(
        std::make_shared<WindowsCredentialStore>(names.application),
        WindowsCredentialStore::maxValueBytes);
#else
    // Secret Service holds values of any size.
    return std::make_shared<KeychainSecureStore>(names.application);
#endif
}

} // namespace mirun
