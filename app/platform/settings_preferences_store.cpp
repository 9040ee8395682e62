#include "platform/settings_preferences_store.h"

#include "core/models/text_helpers.h"
#include "core/storage/store_keys.h"

#include <QFile>
#include <QLoggingCategory>

namespace mirun {

Q_LOGGING_CATEGORY(lcPreferences, "mirun.storage")

SettingsPreferencesStore::SettingsPreferencesStore(Opener open)
    : m_open(std::move(open))
{}

std::unique_ptr<SettingsPreferencesStore> SettingsPreferencesStore::openIni(const QString& path)
{
    return std::make_unique<SettingsPreferencesStore>(
        [path] { return std::make_unique<QSettings>(path, QSettings::IniFormat); });
}

std::unique_ptr<QSettings> SettingsPreferencesStore::open()
{
    auto settings = m_open();
    // Only this application's own values count, never system-wide or organisation-wide ones.
    settings->setFallbacksEnabled(false);
    if (settings->status() == QSettings::FormatError)
        m_damaged = true;
    return settings;
}

std::optional<QString> SettingsPreferencesStore::problem(QSettings& settings) const
{
    const QString where = settings.fileName();
    if (settings.status() == QSettings::AccessError)
        return QStringLiteral("The preferences at %1 cannot be accessed.").arg(where);
    // QSettings decodes the file leniently: stray bytes would load as U+FFFD and the next
    // save would write that back, so the file's own bytes are checked.
    bool blank = true;
    if (settings.format() == QSettings::IniFormat) {
        QFile file(where);
        if (file.exists()) {
            if (!file.open(QIODevice::ReadOnly))
                return QStringLiteral("The preferences at %1 cannot be accessed.").arg(where);
            const QByteArray bytes = file.readAll();
            if (!strictUtf8(bytes))
                return QStringLiteral("The preferences at %1 are not UTF-8 text.").arg(where);
            blank = bytes.trimmed().isEmpty();
        }
    }
    if (m_damaged)
        return QStringLiteral("The preferences at %1 are damaged.").arg(where);
    // Anything besides the workspace means the storage is not what this program wrote (a hand
    // edit, a damaged section or key name): loading it as an empty workspace would let the
    // first save drop whatever it holds.
    const QStringList keys = settings.allKeys();
    for (const QString& key : keys) {
        if (key != storeKeys::workspace)
            return QStringLiteral("The preferences at %1 hold \"%2\", which this program did "
                                  "not write.")
                .arg(where, key);
    }
    if (!blank && keys.isEmpty())
        return QStringLiteral("The preferences at %1 hold no workspace but are not empty.")
            .arg(where);
    return std::nullopt;
}

QCoro::Task<std::optional<QString>> SettingsPreferencesStore::read(QString key)
{
    const auto settings = open();
    if (const auto found = problem(*settings))
        throw PreferencesStoreError(*found);
    const QVariant value = settings->value(key);
    if (!value.isValid())
        co_return std::nullopt;
    if (value.typeId() != QMetaType::QString)
        throw PreferencesStoreError(QStringLiteral("The preference %1 at %2 is not a text.")
                                        .arg(key, settings->fileName()));
    co_return value.toString();
}

QCoro::Task<bool> SettingsPreferencesStore::write(QString key, QString value)
{
    const auto settings = open();
    // Storage that cannot be read as this program's own is never written over (QSettings
    // itself would rewrite the file from what it understood of it): what it holds may still
    // be recoverable by hand, and the caller learns that nothing was saved.
    if (const auto found = problem(*settings)) {
        qCWarning(lcPreferences) << "not writing over preferences:" << *found;
        co_return false;
    }
    settings->setValue(key, value);
    settings->sync();
    if (settings->status() != QSettings::NoError) {
        qCWarning(lcPreferences) << "preferences not saved at" << settings->fileName() << "status"
                                 << settings->status();
        co_return false;
    }
    co_return true;
}

} // namespace mirun
