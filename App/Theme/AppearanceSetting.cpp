#include "App/Theme/AppearanceSetting.h"

namespace AppearanceSettings {

QString raw(AppearanceSetting setting)
{
    switch (setting) {
    case AppearanceSetting::light:
        return QStringLiteral("light");
    case AppearanceSetting::dark:
        return QStringLiteral("dark");
    case AppearanceSetting::system:
        break;
    }
    return QStringLiteral("system");
}

AppearanceSetting fromRaw(const std::optional<QString> &text)
{
    for (AppearanceSetting setting : all) {
        if (text == raw(setting))
            return setting;
    }
    return AppearanceSetting::system;
}

std::optional<bool> forcesDark(AppearanceSetting setting)
{
    switch (setting) {
    case AppearanceSetting::light:
        return false;
    case AppearanceSetting::dark:
        return true;
    case AppearanceSetting::system:
        break;
    }
    return std::nullopt;
}

QString icon(AppearanceSetting setting)
{
    switch (setting) {
    case AppearanceSetting::light:
        return QStringLiteral("sun.max");
    case AppearanceSetting::dark:
        return QStringLiteral("moon");
    case AppearanceSetting::system:
        break;
    }
    return QStringLiteral("circle.lefthalf.filled");
}

} // namespace AppearanceSettings
