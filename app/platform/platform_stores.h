#pragma once

#include "core/storage/preferences_store.h"
#include "core/storage/secure_store.h"

#include <QString>

#include <memory>

namespace mirun {

// The names the two stores file their data under. The application uses application();
// tests pass their own, so they never touch a user's real data.
struct StoreNames {
    QString organisation;
    QString application;

    static StoreNames mirun() { return {QStringLiteral("Mirun"), QStringLiteral("Mirun")}; }
};

// The two stores of this platform, as the application uses them.

// Windows: the registry under HKEY_CURRENT_USER\Software\<organisation>\<application>;
// elsewhere the ini file <organisation>/<application>.ini under the user's config folder.
std::unique_ptr<PreferencesStore>
openPreferencesStore(const StoreNames& names = StoreNames::mirun());

// Windows: the Credential Manager, credentials named <application>/<key>, large values split
// into parts. Elsewhere: the Secret Service through QtKeychain, service <application>.
std::shared_ptr<SecureStore> openSecureStore(const StoreNames& names = StoreNames::mirun());

} // namespace mirun
