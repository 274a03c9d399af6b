#pragma once

#include <QString>

// What the window asks the user before an export writes: a file to save (the save panel) or a
// folder to fill (the folder panel), with the name and folder it starts with.
struct ExportPlace
{
    enum class Kind { file, folder };

    Kind kind = Kind::file;
    // The folder the panel opens in.
    QString folder;
    // For a file: the suggested file name, its extension ("stl", "3mf") limiting the choice.
    QString fileName;
    QString extension;
    // For a folder: the confirm button's text and the panel's message.
    QString prompt;
    QString message;

    friend bool operator==(const ExportPlace &, const ExportPlace &) = default;
};
