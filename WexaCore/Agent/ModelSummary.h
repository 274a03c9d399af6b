#pragma once

#include <QHash>
#include <QString>

// One library script as the agent sees it: its path as the library spells it, display name,
// project name, whether the file was there when the library was listed, and how many customizer
// parameters it has (0 when it cannot be read).
struct ModelSummary
{
    QString path;
    QString name;
    QString project;
    bool exists = false;
    qint64 parameters = 0;

    friend bool operator==(const ModelSummary &, const ModelSummary &) = default;
};

inline size_t qHash(const ModelSummary &summary, size_t seed = 0)
{
    return qHashMulti(
        seed, summary.path, summary.name, summary.project, summary.exists, summary.parameters);
}
