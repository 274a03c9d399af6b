#pragma once

#include <QString>

#include <optional>

// The panes of the settings window, in the order its sidebar lists them. The raw value of a
// section is its case name.
enum class SettingsSection { general, openscad, library, printers, slicers, providers, mcp };

namespace SettingsSections {

inline constexpr SettingsSection all[] = {SettingsSection::general, SettingsSection::openscad,
    SettingsSection::library, SettingsSection::printers, SettingsSection::slicers,
    SettingsSection::providers, SettingsSection::mcp};

QString raw(SettingsSection section);
// The section a raw value names; none for any other text.
std::optional<SettingsSection> fromRaw(const QString &text);
QString title(SettingsSection section);
// The symbol the sidebar shows beside the title.
QString icon(SettingsSection section);

} // namespace SettingsSections
