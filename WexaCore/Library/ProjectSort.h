#pragma once

#include "WexaCore/Library/Project.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

// The user's choice of order for the project list; its raw value is what the settings keep.
class ProjectSort
{
public:
    enum Case { name, created, edited };

    constexpr ProjectSort(Case value = name)
        : m_value(value)
    { }
    // nullopt for a raw value that is none of "name", "created", "edited".
    static std::optional<ProjectSort> fromRawValue(QStringView raw);
    static QList<ProjectSort> allCases() { return {name, created, edited}; }

    Case value() const { return m_value; }
    QString rawValue() const;
    QString id() const { return rawValue(); }
    // The menu text: "Name", "Date created", "Date last edit".
    QString title() const;

    // By name; or by date, newest first, projects without one last; ties by name, then by id.
    QList<Project> sorted(QList<Project> projects) const;

    friend bool operator==(ProjectSort, ProjectSort) = default;

private:
    Case m_value;
};
