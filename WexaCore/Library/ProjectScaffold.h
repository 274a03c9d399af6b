#pragma once

#include <QString>

// A new project folder for a model that does not exist yet: a starter script whose parameters
// become controls at once, the folders a project uses, a README, and notes for language-model
// agents ("AGENTS.md" and a skill under ".claude/skills/<slug>/").
namespace ProjectScaffold {

// Makes <folder>/<name> and returns the path of its "src/main.scad". Throws ModelError
// (refused): the name's own refusal, a folder that is missing or a file, a project of that name
// already there (also when it appears while the project is being made), or a failed write, in
// which case what the scaffold made is taken away again (what someone else put in its folder
// meanwhile stays).
QString create(const QString &name, const QString &folder);

// <folder>/<name>/src/main.scad, without touching the disk.
QString path(const QString &name, const QString &folder);

// Lower case, runs of anything but letters, marks and digits as one "-", no "-" at the ends,
// at most 40 characters; "model" when nothing is left.
QString slug(const QString &name);

QString starter(const QString &name);
QString readme(const QString &name);
QString agents(const QString &name, const QString &slug);
QString skill(const QString &name, const QString &slug);

} // namespace ProjectScaffold
