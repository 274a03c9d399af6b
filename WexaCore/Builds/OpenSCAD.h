#pragma once

#include "WexaCore/Builds/BuildResult.h"
#include "WexaCore/Builds/OpenSCADAbilities.h"
#include "WexaCore/Support/CancelFlag.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

struct ScadFinding;

// The OpenSCAD executable and how it is called: where it is found, a build into a mesh file
// with a time limit and a cancel, a plate build, the parse check, the version and abilities
// query, and the reading of its log. A plain value; every run starts its own Job.
//
// The asynchronous operations run on the calling thread's event loop and never block it; the
// version query runs on the thread pool. A cancelled run throws TaskCancelled, every other
// failure BuildError.
class OpenSCAD
{
public:
    // Where the log names an error.
    struct LogSpot
    {
        std::optional<QString> file;
        int line = 0;
        friend bool operator==(const LogSpot &, const LogSpot &) = default;
    };

    // Time limits in seconds of the callers.
    static constexpr double buildTimeout = 300;
    static constexpr double checkTimeout = 10;
    static constexpr double versionTimeout = 8;

    explicit OpenSCAD(QString binary)
        : m_binary(std::move(binary))
    { }
    const QString &binary() const { return m_binary; }

    // The places searched when no path is set, in order: the system's packages, then the copies
    // the installer makes for this user (Flatpak launcher, AppImage in the data folder).
    static QStringList candidates();
    // A set, non-empty path alone, else the first candidate that resolves. Only file tests.
    static std::optional<QString> locate(const std::optional<QString> &custom);
    // The path when it is an existing file (not a folder) the user may execute. Not trimmed.
    static std::optional<QString> resolve(const QString &path);
    // The trimmed text to store as the setting: empty for blanks, the path for an executable,
    // none for anything else (the caller keeps the old setting).
    static std::optional<QString> committablePath(const QString &typed);
    static QString notFoundMessage(const std::optional<QString> &custom);

    // Builds the script into `output` with the defines ("name=literal" each), each after its
    // own -D; those too long for one argument go as a parameter set (DefineSetFile). The format
    // is "3mf" for a .3mf output (any case), else "binstl"; "--backend Manifold" is passed only
    // to an executable that offers it. The output file is left to the caller.
    QCoro::Task<BuildResult> build(QString script, QStringList defines, QString output,
        double timeout, std::shared_ptr<CancelFlag> cancel) const;
    // One plate of a script with plate modules, through a hidden wrapper beside the script that
    // is deleted again on every way out; defines too long for one argument end a hidden copy of
    // the script that the wrapper uses (PlateWrapper).
    QCoro::Task<BuildResult> build(int plate, QString script, QStringList defines, QString output,
        double timeout, std::shared_ptr<CancelFlag> cancel) const;
    // OpenSCAD's own opinion of unsaved text: errors and warnings by line, naming the script.
    // The text goes to a hidden copy beside the script (so includes resolve alike), removed with
    // its echo file on every way out. Throws FileError when the copy cannot be written. Runs on
    // the background pool (BackgroundWork), OpenSCAD's start included.
    QCoro::Task<QList<ScadFinding>> parseCheck(
        QString text, QString script, double timeout, std::shared_ptr<CancelFlag> cancel) const;

    // Asked once per executable (see VersionMemo), on the thread pool.
    QCoro::Task<OpenSCADAbilities> abilities() const;
    // Blocking: asks the executable for its version, then, unless that release predates
    // Manifold, for its help, each within the time limit. Call off the main thread.
    static OpenSCADAbilities query(const QString &binary, double timeout);
    // Blocking on the first call for an executable (a second caller meanwhile waits for the
    // same ask), a look-up afterwards.
    static OpenSCADAbilities cachedAbilities(const QString &binary);
    // A look-up only; none when the executable has not been asked yet.
    static std::optional<OpenSCADAbilities> knownAbilities(const QString &binary);
    // Asks the executable for its version afresh (the memo is neither read nor filled), as
    // query() does, on the thread pool; a run past the limit is stopped. None when it cannot
    // start or printed no version.
    static QCoro::Task<std::optional<QString>> askVersion(QString binary, double timeout);
    // The version word after "OpenSCAD version" on the first line that says so.
    static std::optional<QString> parseVersion(const QString &output);

    // The log's lines, split at every kind of line break, empty ones dropped.
    static QStringList logLines(const QString &log);
    // The first line that mentions an error and names a line.
    static std::optional<LogSpot> errorSpot(const QString &log);
    static std::optional<int> lineNumber(QStringView logLine);
    // The name after "in file ", up to a comma, without its double quotes.
    static std::optional<QString> fileName(QStringView logLine);

private:
    QString m_binary;
};
