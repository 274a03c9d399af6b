#pragma once

#include "WexaCore/Builds/OpenSCADInstall.h"
#include "WexaCore/Usage/Telemetry.h"

#include <QString>
#include <QUrl>

#include <optional>

class UserDefaults;
class UserPrompts;

// Where the window model finds the user's world. The application passes the real places; a test
// passes a temporary home, its own settings store and the OpenSCAD it wants, so nothing touches
// the user's data.
struct StudioEnvironment
{
    // The user's home folder: the base of "Documents/Tolvan" and its samples.
    QString home;
    // The settings store; not owned, must outlive the window model.
    UserDefaults *defaults = nullptr;
    // The product's data folder (the build history lives in its "runs").
    QString supportFolder;
    // Where builds dragged out of the window become files, pruned at start; empty for none, so
    // they leave the window only as text.
    QString dragFolder;
    // The OpenSCAD executable used while the "openscadPath" setting is empty; none searches the
    // standard places.
    std::optional<QString> openscad;
    // Where an OpenSCAD installation and the release check go.
    OpenSCADInstall::Options openscadInstall = OpenSCADInstall::Options::standard();
    // The window's questions to the user (where to save, whether to leave unsaved text, which
    // application opens an export); not owned, must outlive the window model. A command that
    // needs an answer fails when there are none.
    UserPrompts *prompts = nullptr;
    // Where usage counts go and whether this build may count at all: not in this build, and not
    // unless a test says so. A test may also give its own uploader.
    QUrl usageEndpoint;
    bool usageConfigured = false;
    Telemetry::Sender usageSender;

    // The user's own home, data folder and OpenSCAD search, with the given store.
    static StudioEnvironment standard(UserDefaults *defaults);
};
