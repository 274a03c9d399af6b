#pragma once

#include "WexaCore/Library/Project.h"

#include <QList>
#include <QString>

// One section of the sidebar: a group's name, its visible projects, whether it is collapsed.
// Its identity is the lower-cased name.
struct GroupSection
{
    QString name;
    QList<Project> projects;
    bool collapsed = false;

    QString id() const { return name.toLower(); }

    friend bool operator==(const GroupSection &, const GroupSection &) = default;
};
