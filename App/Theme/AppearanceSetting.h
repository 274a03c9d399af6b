#pragma once

#include <QString>

#include <optional>

// The user's colour-scheme choice, stored as its raw value (ThemeSettings keeps it). `system`
// leaves the choice to the desktop; the other two force a scheme.
enum class AppearanceSetting { system, light, dark };

namespace AppearanceSettings {

// Every case, in the order a picker offers them.
inline constexpr AppearanceSetting all[]
    = {AppearanceSetting::system, AppearanceSetting::light, AppearanceSetting::dark};

QString raw(AppearanceSetting setting);
// A stored text; anything but the three raw values (none included) reads as `system`.
AppearanceSetting fromRaw(const std::optional<QString> &text);
// Whether the case forces a dark scheme; none for `system`, whose scheme the desktop gives.
std::optional<bool> forcesDark(AppearanceSetting setting);
// The symbol a picker shows beside the case.
QString icon(AppearanceSetting setting);

} // namespace AppearanceSettings
