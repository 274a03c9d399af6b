#include "WexaCore/Scripts/IncludeCheck.h"

#include "WexaCore/Scripts/ScadPatterns.h"
#include "WexaCore/Support/RegularFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QStringDecoder>

namespace IncludeCheck {

namespace {

QString joined(const QString &folder, const QString &name)
{
    return QDir::cleanPath(QDir::isAbsolutePath(name) ? name : folder + QLatin1Char('/') + name);
}

// Where an include or use name may be, in the order OpenSCAD tries them.
QStringList candidates(const QString &name, const QString &folder, const QStringList &libraries)
{
    if (QDir::isAbsolutePath(name))
        return {QDir::cleanPath(name)};
    QStringList paths {joined(folder, name)};
    for (const QString &library : libraries)
        paths.append(joined(library, name));
    return paths;
}

std::optional<QString> includeName(const QString &line)
{
    return ScadPatterns::mayInclude(line) ? ScadPatterns::includeName(line) : std::nullopt;
}

QString shown(const QString &path)
{
    return QStringLiteral("“") + QDir::toNativeSeparators(path) + QStringLiteral("”");
}

class Walk
{
public:
    Walk(const QString &script, const QStringList &libraries, QStringList *problems)
        : m_root(QFileInfo(script).absolutePath())
        , m_libraries(libraries)
        , m_problems(problems)
    {
        m_open.append(QDir::cleanPath(QFileInfo(script).absoluteFilePath()));
    }

    void visit(const QString &text, const QString &folder)
    {
        for (const QString &line : text.split(QLatin1Char('\n'))) {
            if (const std::optional<QString> name = includeName(line))
                include(*name, folder);
            for (const QString &name : ScadPatterns::importNames(line))
                import(name, folder);
        }
    }

    QList<IncludedFile> files;

private:
    void note(const QString &sentence)
    {
        if (m_problems)
            m_problems->append(sentence);
    }

    // The first candidate that is a regular file; a candidate that is something else is
    // passed over, as OpenSCAD passes over folders.
    std::optional<QString> resolve(const QString &name, const QStringList &paths)
    {
        for (const QString &path : paths) {
            if (RegularFile::isRegular(path))
                return path;
            if (QFileInfo::exists(path))
                note(shown(path) + QStringLiteral(" is not a regular file, so “") + name
                    + QStringLiteral("” was not read from there."));
        }
        return std::nullopt;
    }

    void include(const QString &name, const QString &folder)
    {
        const std::optional<QString> path = resolve(name, candidates(name, folder, m_libraries));
        if (!path)
            return;
        if (m_open.contains(*path))
            note(shown(m_open.last()) + QStringLiteral(" includes ") + shown(*path)
                + QStringLiteral(", which leads back to it; each file is read once."));
        if (m_visited.contains(*path))
            return;
        m_visited.insert(*path);

        const RegularFile::Read file = RegularFile::read(*path, maxFileSize);
        if (file.status == RegularFile::Read::Status::tooLarge) {
            note(shown(*path)
                + QStringLiteral(" is larger than %1 MB, so it was not read.")
                      .arg(maxFileSize / (1024 * 1024)));
            return;
        }
        if (!file.ok())
            return;
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = decoder.decode(file.bytes);
        if (decoder.hasError()) {
            note(shown(*path) + QStringLiteral(" is not UTF-8 text, so it was not read."));
            return;
        }
        files.append({*path, text, IncludedFile::Kind::script});
        m_open.append(*path);
        visit(text, QFileInfo(*path).absolutePath());
        m_open.removeLast();
    }

    void import(const QString &name, const QString &folder)
    {
        QStringList paths {joined(folder, name)};
        if (!QDir::isAbsolutePath(name) && folder != m_root)
            paths.append(joined(m_root, name));
        const std::optional<QString> path = resolve(name, paths);
        if (!path || m_visited.contains(*path))
            return;
        m_visited.insert(*path);
        if (const std::optional<QString> digest = RegularFile::sha256(*path))
            files.append({*path, *digest, IncludedFile::Kind::imported});
    }

    QString m_root;
    QStringList m_libraries;
    QStringList *m_problems;
    QSet<QString> m_visited;
    // The chain of files being read, the script first.
    QStringList m_open;
};

} // namespace

QStringList libraryPaths(
    const QProcessEnvironment &environment, const QString &home, const QString &openscadExecutable)
{
    QStringList paths;
    const QString variable = environment.value(QStringLiteral("OPENSCADPATH"));
    for (const QString &piece : variable.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        paths.append(QDir::cleanPath(QDir::current().absoluteFilePath(piece)));
    paths.append(QDir::cleanPath(home + QStringLiteral("/.local/share/OpenSCAD/libraries")));
    if (!openscadExecutable.isEmpty()) {
        // OpenSCAD finds its resources from its own resolved location.
        const QFileInfo executable(openscadExecutable);
        const QString real = executable.canonicalFilePath();
        const QString folder
            = QFileInfo(real.isEmpty() ? executable.absoluteFilePath() : real).absolutePath();
        paths.append(QDir::cleanPath(folder + QStringLiteral("/../share/openscad/libraries")));
    }
    return paths;
}

QString whereToInstall()
{
    return QStringLiteral("Install them in a folder of OPENSCADPATH, in "
                          "~/.local/share/OpenSCAD/libraries or in the libraries folder installed "
                          "with OpenSCAD, or keep them next to the script.");
}

QStringList includeNames(const QString &text)
{
    QStringList names;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        if (const std::optional<QString> name = includeName(line))
            names.append(*name);
    }
    return names;
}

QList<IncludedFile> closure(const QString &scriptPath, const QString &text,
    const QStringList &libraryPaths, QStringList *problems)
{
    Walk walk(scriptPath, libraryPaths, problems);
    walk.visit(text, QFileInfo(scriptPath).absolutePath());
    return walk.files;
}

QStringList unresolved(const QStringList &names, const QString &scriptPath,
    const QStringList &libraryPaths, const std::function<bool(const QString &)> &exists)
{
    const QString folder = QFileInfo(scriptPath).absolutePath();
    QStringList missing;
    for (const QString &name : names) {
        const QStringList paths = candidates(name, folder, libraryPaths);
        const bool found = std::any_of(paths.begin(), paths.end(), [&](const QString &path) {
            return exists ? exists(path) : RegularFile::isRegular(path);
        });
        if (!found)
            missing.append(name);
    }
    return missing;
}

} // namespace IncludeCheck
