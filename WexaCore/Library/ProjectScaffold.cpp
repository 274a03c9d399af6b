#include "WexaCore/Library/ProjectScaffold.h"

#include "WexaCore/Library/ProjectName.h"
#include "WexaCore/Support/AtomicFile.h"
#include "WexaCore/Support/FileError.h"
#include "WexaCore/Support/ModelError.h"
#include "WexaCore/Support/PerceivedText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace ProjectScaffold {

namespace {

QString lines(const QStringList &text)
{
    return text.join(QLatin1Char('\n'));
}

bool isAlphanumeric(char32_t scalar)
{
    return QChar::isLetterOrNumber(scalar) || QChar::isMark(scalar);
}

// What a scaffold made inside its new project folder, so a scaffold that fails takes away that
// and nothing else: files first, then folders from the deepest, each folder only when empty, so
// anything someone else put in one meanwhile stays, and the folder with it.
class Made
{
public:
    explicit Made(QString project)
        : m_project(std::move(project))
        , m_folders {m_project}
    { }

    // Makes the folders of `relative` below the project that are missing.
    void folder(const QString &relative)
    {
        QString folder = m_project;
        for (const QString &part : relative.split(QLatin1Char('/'))) {
            folder += QLatin1Char('/') + part;
            if (::mkdir(QFile::encodeName(folder).constData(), 0777) == 0) {
                m_folders.append(folder);
                continue;
            }
            const int error = errno;
            if (error != EEXIST || !QFileInfo(folder).isDir())
                throw FileError(QStringLiteral("Cannot create the folder “%1”. %2.")
                                    .arg(QDir::toNativeSeparators(folder),
                                        QString::fromLocal8Bit(std::strerror(error))));
        }
    }

    void file(const QString &relative, const QString &text)
    {
        const QString path = m_project + QLatin1Char('/') + relative;
        AtomicFile::write(path, text.toUtf8());
        m_files.append(path);
    }

    void takeAway() const
    {
        for (const QString &file : m_files)
            QFile::remove(file);
        std::for_each(m_folders.crbegin(), m_folders.crend(),
            [](const QString &folder) { ::rmdir(QFile::encodeName(folder).constData()); });
    }

private:
    QString m_project;
    QStringList m_folders;
    QStringList m_files;
};

} // namespace

QString path(const QString &name, const QString &folder)
{
    return folder + QLatin1Char('/') + name + QStringLiteral("/src/main.scad");
}

QString slug(const QString &name)
{
    QString dashed;
    for (const char32_t scalar : name.toLower().toUcs4()) {
        if (isAlphanumeric(scalar))
            dashed.append(QString::fromUcs4(&scalar, 1));
        else if (!dashed.endsWith(QLatin1Char('-')))
            dashed.append(QLatin1Char('-'));
    }
    qsizetype first = 0;
    qsizetype last = dashed.size();
    while (first < last && dashed.at(first) == QLatin1Char('-'))
        ++first;
    while (last > first && dashed.at(last - 1) == QLatin1Char('-'))
        --last;
    const QString trimmed = dashed.mid(first, last - first);
    if (trimmed.isEmpty())
        return QStringLiteral("model");
    return PerceivedText::left(trimmed, 40);
}

QString create(const QString &typed, const QString &folder)
{
    const QString name = ProjectName::validate(typed);
    const QString parent = QDir::cleanPath(QDir(folder).absolutePath());
    const QFileInfo parentInfo(parent);
    if (!parentInfo.exists())
        throw ModelError::refused(
            QStringLiteral("%1 does not exist. Pick a folder that does.").arg(parent));
    if (!parentInfo.isDir())
        throw ModelError::refused(QStringLiteral("%1 is a file, not a folder.").arg(parent));

    const QString project = parent + QLatin1Char('/') + name;
    const QString taken = QStringLiteral("A project called %1 is already in that folder. "
                                         "Pick another name.")
                              .arg(name);
    // mkdir claims the name in one step: a folder or file that appeared since anyone looked is
    // never written into.
    if (::mkdir(QFile::encodeName(project).constData(), 0777) != 0) {
        const int error = errno;
        if (error == EEXIST)
            throw ModelError::refused(taken);
        throw ModelError::refused(QStringLiteral("Could not write the project in %1: %2.")
                                      .arg(project, QString::fromLocal8Bit(std::strerror(error))));
    }

    const QString projectSlug = slug(name);
    Made made(project);
    try {
        for (const char *sub : {"src", "docs", "pics", "exports"})
            made.folder(QLatin1String(sub));
        made.file(QStringLiteral("src/main.scad"), starter(name));
        made.file(QStringLiteral("README.md"), readme(name));
        made.file(QStringLiteral("AGENTS.md"), agents(name, projectSlug));
        const QString skillFolder = QStringLiteral(".claude/skills/") + projectSlug;
        made.folder(skillFolder);
        made.file(skillFolder + QStringLiteral("/SKILL.md"), skill(name, projectSlug));
    } catch (const FileError &error) {
        made.takeAway();
        throw ModelError::refused(
            QStringLiteral("Could not write the project in %1: %2").arg(project, error.message()));
    }
    return project + QStringLiteral("/src/main.scad");
}

QString starter(const QString &name)
{
    return lines({
        QStringLiteral("// ") + name,
        QStringLiteral("// Generated by Tolvan. Every commented parameter below becomes a"),
        QStringLiteral("// control in the inspector; the ranges are in millimetres."),
        QString(),
        QStringLiteral("// width of the part"),
        QStringLiteral("width = 40; // [10:200]"),
        QStringLiteral("// depth of the part"),
        QStringLiteral("depth = 40; // [10:200]"),
        QStringLiteral("// height of the part"),
        QStringLiteral("height = 20; // [2:200]"),
        QStringLiteral("// rounded corners"),
        QStringLiteral("radius = 3; // [0:20]"),
        QString(),
        QStringLiteral("module rounded_box(w, d, h, r) {"),
        QStringLiteral("    hull() for (x = [r, w - r], y = [r, d - r])"),
        QStringLiteral("        translate([x, y, 0]) cylinder(h = h, r = r);"),
        QStringLiteral("}"),
        QString(),
        QStringLiteral(
            "rounded_box(width, depth, height, min(radius, min(width, depth) / 2 - 0.1));"),
    });
}

QString readme(const QString &name)
{
    return lines({
        QStringLiteral("# ") + name,
        QString(),
        QStringLiteral(
            "A parametric OpenSCAD model, edited in Tolvan. Change the values at the top of"),
        QStringLiteral("the script and the part follows."),
        QString(),
        QStringLiteral("- Model: `src/main.scad`"),
        QStringLiteral("- Exports: `exports/`, written by Tolvan and named from the values"),
        QStringLiteral("- Pictures: `pics/`"),
        QStringLiteral("- Build history: kept by Tolvan outside this folder, keyed by the path of "
                       "`src/main.scad`"),
        QString(),
        QStringLiteral("## Parameters"),
        QString(),
        QStringLiteral("| Name | What it changes | Range |"),
        QStringLiteral("| --- | --- | --- |"),
        QStringLiteral("| `width` | width of the part | 10 to 200 mm |"),
        QStringLiteral("| `depth` | depth of the part | 10 to 200 mm |"),
        QStringLiteral("| `height` | height of the part | 2 to 200 mm |"),
        QStringLiteral("| `radius` | rounded corners | 0 to 20 mm |"),
        QString(),
        QStringLiteral("## Building"),
        QString(),
        QStringLiteral(
            "Open this folder in Tolvan and press Build (Ctrl+B), or build the STL from the"),
        QStringLiteral("command line: `openscad -o /tmp/") + slug(name)
            + QStringLiteral(".stl src/main.scad`."),
        QString(),
        QStringLiteral("## Publishing"),
        QString(),
        QStringLiteral(
            "MakerWorld's Parametric Model Maker takes one flattened `.scad` file, not this"),
        QStringLiteral(
            "folder. The print profile is a 3MF exported from Tolvan. Notes for the listing"),
        QStringLiteral("belong in `MAKERWORLD.md`."),
        QString(),
    });
}

QString agents(const QString &name, const QString &slug)
{
    return lines({
        QStringLiteral("# Working on ") + name,
        QString(),
        QStringLiteral("This folder is a Tolvan project: one parametric OpenSCAD model and what"),
        QStringLiteral("surrounds it. Read this before changing anything."),
        QString(),
        QStringLiteral("## The model"),
        QString(),
        QStringLiteral("- `src/main.scad` is the source."),
        QStringLiteral(
            "- Parameters sit at the top, above the first module or function: the reader"),
        QStringLiteral("  stops at the first `{`."),
        QStringLiteral("- Customizer comments give each parameter its control:"),
        QStringLiteral("  - `x = 10; // [0:100]` is a slider from 0 to 100;"),
        QStringLiteral("  - `x = 10; // [0:0.5:100]` is a slider with a step of 0.5;"),
        QStringLiteral(
            "  - `x = 2; // [1, 2, 4]` and `s = \"a\"; // [a, b, c]` are menus of values;"),
        QStringLiteral("  - `x = 2; // [1:Small, 2:Large]` is a menu with labels;"),
        QStringLiteral(
            "  - `/* [Size] */` starts a group, and `/* [Hidden] */` holds constants that"),
        QStringLiteral("    get no control;"),
        QStringLiteral(
            "  - `c = \"#ff8800\"; // color` is a colour picker and `f = \"Liberation Sans\"; "
            "// font`"),
        QStringLiteral("    a font picker;"),
        QStringLiteral("  - a comment line directly above a parameter is its description."),
        QStringLiteral("- A parameter inside a module gets no control."),
        QStringLiteral("- The defaults must build with no errors."),
        QString(),
        QStringLiteral("## Rules"),
        QString(),
        QStringLiteral("- Do not edit `exports/`."),
        QStringLiteral("- Pictures go in `pics/`, as JPEG without location metadata."),
        QStringLiteral("- Do not move or rename `src/main.scad`: builds are stored by that path."),
        QStringLiteral("- Prefer a parameter over a second file."),
        QStringLiteral(
            "- Design decisions go in `docs/DECISIONS.md`, newest first, with the date and"),
        QStringLiteral("  the reason."),
        QStringLiteral("- Report a build's size in millimetres and its triangle count."),
        QString(),
        QStringLiteral("## Checking"),
        QString(),
        QStringLiteral(
            "Build in Tolvan. Before publishing, the mesh must be watertight, one body, and"),
        QStringLiteral("fit the bed of the target printer."),
        QString(),
        QStringLiteral("## Publishing"),
        QString(),
        QStringLiteral("- The flattened `.scad` file for MakerWorld's Parametric Model Maker."),
        QStringLiteral(
            "- The 3MF print profile, which opens in Bambu Studio with process and filament"),
        QStringLiteral("  set."),
        QString(),
        QStringLiteral("The skill in `.claude/skills/") + slug
            + QStringLiteral("/SKILL.md` has the short version of"),
        QStringLiteral("this for an agent that starts in the folder."),
        QString(),
    });
}

QString skill(const QString &name, const QString &slug)
{
    return lines({
        QStringLiteral("---"),
        QStringLiteral("name: ") + slug,
        QStringLiteral("description: Work on the ") + name
            + QStringLiteral(" OpenSCAD model in this folder: change parameters, add one, build, "
                             "export, and prepare the MakerWorld upload. Use when editing "
                             "`src/main.scad`, changing the geometry, or preparing a release of ")
            + name + QStringLiteral("."),
        QStringLiteral("---"),
        QString(),
        QStringLiteral("# ") + name,
        QString(),
        QStringLiteral(
            "The model is `src/main.scad`. Its parameters sit in a block at the top, each"),
        QStringLiteral("with a customizer comment that gives its control."),
        QString(),
        QStringLiteral("## Changing the shape"),
        QString(),
        QStringLiteral("1. Read the parameter block first."),
        QStringLiteral("2. Prefer changing or adding a parameter to rewriting the geometry."),
        QStringLiteral("3. Build, then report the size in millimetres and the triangle count."),
        QString(),
        QStringLiteral("## Adding a parameter"),
        QString(),
        QStringLiteral("```openscad"),
        QStringLiteral("/* [Section] */"),
        QStringLiteral("// what it changes, in the user's words"),
        QStringLiteral("thickness = 2; // [0.8:0.1:6]"),
        QStringLiteral("// which shape"),
        QStringLiteral("style = \"tray\"; // [tray, box, round:Round tray]"),
        QStringLiteral("```"),
        QString(),
        QStringLiteral("- Ranges are in millimetres; the step is optional."),
        QStringLiteral("- A list of values makes a menu; a label follows a colon."),
        QStringLiteral("- Constants go in the `/* [Hidden] */` group."),
        QStringLiteral("- Everything stays above the first `{`."),
        QString(),
        QStringLiteral("## Building and exporting"),
        QString(),
        QStringLiteral("- Build with OpenSCAD on this computer, or with Build in Tolvan."),
        QStringLiteral(
            "- A 3MF for a Bambu printer opens in Bambu Studio with printer, process and"),
        QStringLiteral("  filament set."),
        QStringLiteral("- Exports land in `exports/`, named from the values."),
        QString(),
        QStringLiteral("## Before publishing"),
        QString(),
        QStringLiteral("- The mesh is watertight, one body, and inside the bed."),
        QStringLiteral("- The flattened `.scad` goes in `dist/`, never in `src/`."),
        QString(),
        QStringLiteral("## Rules"),
        QString(),
        QStringLiteral("- Do not edit `exports/`."),
        QStringLiteral("- Do not move `src/main.scad`."),
        QStringLiteral("- Record decisions in `docs/DECISIONS.md`."),
        QString(),
    });
}

} // namespace ProjectScaffold
