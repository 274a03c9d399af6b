#pragma once

#include "WexaCore/Library/RenamedScript.h"

#include <QList>
#include <QString>

// The result of a rename: the folder, the preferred script and every script after it; `scripts`
// is empty when nothing was renamed.
struct RenamedProject
{
    QString folder;
    QString script;
    QList<RenamedScript> scripts;

    friend bool operator==(const RenamedProject &, const RenamedProject &) = default;
};
