#include "WexaCore/Library/ProjectSort.h"

#include "WexaCore/Library/Library.h"
#include "WexaCore/Support/NaturalOrder.h"

#include <algorithm>

std::optional<ProjectSort> ProjectSort::fromRawValue(QStringView raw)
{
    for (const ProjectSort sort : allCases()) {
        if (sort.rawValue() == raw)
            return sort;
    }
    return std::nullopt;
}

QString ProjectSort::rawValue() const
{
    switch (m_value) {
    case name:
        return QStringLiteral("name");
    case created:
        return QStringLiteral("created");
    case edited:
        return QStringLiteral("edited");
    }
    return {};
}

QString ProjectSort::title() const
{
    switch (m_value) {
    case name:
        return QStringLiteral("Name");
    case created:
        return QStringLiteral("Date created");
    case edited:
        return QStringLiteral("Date last edit");
    }
    return {};
}

QList<Project> ProjectSort::sorted(QList<Project> projects) const
{
    const auto byName = [](const Project &a, const Project &b) {
        const int order = NaturalOrder::compare(a.name, b.name);
        return order != 0 ? order < 0 : Library::plainLess(a.id, b.id);
    };
    if (m_value == name) {
        std::stable_sort(projects.begin(), projects.end(), byName);
        return projects;
    }
    const auto dateOf = [this](const Project &project) {
        return m_value == created ? project.created : project.edited;
    };
    std::stable_sort(projects.begin(), projects.end(), [&](const Project &a, const Project &b) {
        const std::optional<QDateTime> left = dateOf(a);
        const std::optional<QDateTime> right = dateOf(b);
        if (left.has_value() != right.has_value())
            return left.has_value();
        if (left && *left != *right)
            return *left > *right;
        return byName(a, b);
    });
    return projects;
}
