#pragma once

#include "core/storage/preferences_store.h"

#include <QSettings>

#include <functional>
#include <memory>

namespace mirun {

// The preferences store over QSettings: the registry on Windows, an ini file under the user's
// config folder elsewhere (the factory in platform_stores picks). QSettings answers at once;
// the interface is asynchronous because other platforms' stores are not.
class SettingsPreferencesStore : public PreferencesStore {
public:
    // open makes a QSettings on the storage. Every operation opens a fresh one: a QSettings
    // keeps reporting an old failure even after later saves succeed, and a fresh one sees
    // the storage as it is now.
    using Opener = std::function<std::unique_ptr<QSettings>()>;
    explicit SettingsPreferencesStore(Opener open);

    // An ini file at a given path.
    static std::unique_ptr<SettingsPreferencesStore> openIni(const QString& path);

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<bool> write(QString key, QString value) override;

private:
    std::unique_ptr<QSettings> open();
    // Why the storage cannot be used as this program's own, or none when it can.
    std::optional<QString> problem(QSettings& settings) const;

    Opener m_open;
    // Set once the storage was found damaged. QSettings only reports that when it parses the
    // file, not when another instance has it cached, so the finding is kept here.
    bool m_damaged = false;
};

} // namespace mirun
