#pragma once

class BuildsModel;
class LibraryModel;
class MCPServer;
class OpenSCADInstaller;
class OpenSCADLocation;
class ProvidersModel;
class ScriptModel;
class ServiceSettings;
class ThemeSettings;

// The members of the window model that the settings window's panes show and change, handed by
// the application to the window, which makes each pane when it is first chosen.
struct SettingsModels
{
    ThemeSettings &theme;
    ScriptModel &script;
    BuildsModel &builds;
    LibraryModel &library;
    ServiceSettings &services;
    MCPServer &mcp;
    OpenSCADLocation &openscad;
    OpenSCADInstaller &installer;
    ProvidersModel &providers;
};
