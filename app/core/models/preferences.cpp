#include "core/models/preferences.h"

#include "core/models/json_text.h"

#include <QLoggingCategory>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>

namespace mirun {

Q_LOGGING_CATEGORY(lcStoredSettings, "mirun.storage")

namespace {

// Documents written since the default font size became 20 carry this member; older ones
// stored 14 as their untouched default.
constexpr int desktopFontDefault = 20;
constexpr double oldDefaultFontSize = 14.0;

// The ranges the settings allow; a stored value outside them is pulled back in and logged.
constexpr int kMinKeepalive = 0;
constexpr int kMaxKeepalive = 600;
constexpr int kMinTimeout = 3;
constexpr int kMaxTimeout = 180;
constexpr double kMinFontSize = 10.0;
constexpr double kMaxFontSize = 28.0;

template <typename T> T clamped(const char* key, T value, T low, T high)
{
    const T repaired = std::clamp(value, low, high);
    if (repaired != value)
        qCWarning(lcStoredSettings) << "stored" << key << value << "is outside" << low << "to"
                                    << high << "- using" << repaired;
    return repaired;
}

// Any whole number is accepted and clamped: a huge or negative count of seconds must neither
// overflow a conversion to milliseconds nor make a timer that never fires.
int readSeconds(const json::ObjectReader& reader, const char* key, int fallback, int low, int high)
{
    if (!reader.has(key))
        return fallback;
    const json::Json& value = *reader.find(key);
    if (value.is_number_unsigned())
        return clamped<std::uint64_t>(key, value.get<std::uint64_t>(), std::uint64_t(low),
                                      std::uint64_t(high));
    if (value.is_number_integer())
        return int(clamped<std::int64_t>(key, value.get<std::int64_t>(), low, high));
    reader.fail(key, "a whole number of seconds");
}

} // namespace

QStringList Preferences::extraKeyNames()
{
    return {QStringLiteral("Esc"), QStringLiteral("Tab"), QStringLiteral("Ctrl"),
            QStringLiteral("Alt"), QStringLiteral("←"),   QStringLiteral("↓"),
            QStringLiteral("↑"),   QStringLiteral("→"),   QStringLiteral("/"),
            QStringLiteral("|")};
}

nlohmann::ordered_json Preferences::json() const
{
    json::Json keyNames = json::Json::array();
    for (const QString& key : keys)
        keyNames.push_back(json::utf8(key));

    json::Json object = json::Json::object();
    object["keepalive"] = keepalive;
    object["timeout"] = timeout;
    // A double is always written with a fractional part (20.0), as the format requires.
    object["fontSize"] = fontSize;
    object["desktopFontDefault"] = desktopFontDefault;
    object["commandColors"] = commandColors;
    object["preferredKey"] = preferredKey ? json::Json(json::utf8(*preferredKey)) : json::Json();
    object["keys"] = std::move(keyNames);
    return object;
}

Preferences Preferences::fromJson(const nlohmann::ordered_json& object)
{
    const json::ObjectReader reader(object, QStringLiteral("The settings"));
    Preferences preferences;

    preferences.keepalive =
        readSeconds(reader, "keepalive", preferences.keepalive, kMinKeepalive, kMaxKeepalive);
    preferences.timeout =
        readSeconds(reader, "timeout", preferences.timeout, kMinTimeout, kMaxTimeout);

    if (reader.has("fontSize")) {
        const json::Json& value = *reader.find("fontSize");
        if (!value.is_number())
            reader.fail("fontSize", "a number");
        const double size = value.get<double>();
        // Only presence matters: the member's value carries no setting.
        const bool currentFormat = reader.find("desktopFontDefault") != nullptr;
        if (!std::isfinite(size))
            reader.fail("fontSize", "a number");
        if (currentFormat || size != oldDefaultFontSize)
            preferences.fontSize = clamped("fontSize", size, kMinFontSize, kMaxFontSize);
    }

    const json::Json* colors = reader.find("commandColors");
    preferences.commandColors = !(colors && colors->is_boolean() && !colors->get<bool>());

    preferences.preferredKey = reader.nullableText("preferredKey");

    const json::Json* keys = reader.find("keys");
    if (keys && keys->is_array()) {
        const QStringList known = extraKeyNames();
        QStringList row;
        for (const json::Json& element : *keys) {
            if (!element.is_string())
                reader.fail("keys", "a list of key names");
            const QString name = json::fromUtf8(element.get_ref<const std::string&>());
            if (known.contains(name) && !row.contains(name))
                row.append(name);
        }
        preferences.keys = row;
    }
    return preferences;
}

} // namespace mirun
