/*
 * Keeps the raw value, title and symbol of each settings section in one table, from which the
 * public functions each pick a field. Reading a raw value back searches the same table, so both
 * directions agree.
 */
#include "App/Settings/SettingsSection.h"

namespace SettingsSections {

namespace {

struct Names
{
    const char *raw;
    const char *title;
    const char *icon;
};

Names names(SettingsSection section)
{
    switch (section) {
    // Leaves the switch for the return at the end, which also serves a value outside the enum.
    // With no default label, compilers can warn about a section that was added but not handled.
    case SettingsSection::general:
        break;
    case SettingsSection::openscad:
        return {"openscad", "OpenSCAD", "cube"};
    case SettingsSection::library:
        return {"library", "Library", "books.vertical"};
    case SettingsSection::printers:
        return {"printers", "Printers", "printer"};
    case SettingsSection::slicers:
        return {"slicers", "Slicers", "square.stack.3d.up"};
    case SettingsSection::providers:
        return {"providers", "Providers", "sparkles"};
    case SettingsSection::mcp:
        return {"mcp", "External MCP", "point.3.connected.trianglepath.dotted"};
    }
    return {"general", "General", "paintpalette"};
}

} // namespace

QString raw(SettingsSection section)
{
    return QString::fromLatin1(names(section).raw);
}

std::optional<SettingsSection> fromRaw(const QString &text)
{
    for (SettingsSection section : all) {
        // The match is exact and case-sensitive: "mcp" gives a section, "MCP" gives none.
        if (text == raw(section))
            return section;
    }
    return std::nullopt;
}

QString title(SettingsSection section)
{
    return QString::fromLatin1(names(section).title);
}

QString icon(SettingsSection section)
{
    return QString::fromLatin1(names(section).icon);
}

} // namespace SettingsSections
