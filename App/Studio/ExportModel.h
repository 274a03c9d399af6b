#pragma once

#include "App/Studio/ExportPlace.h"
#include "App/Studio/StudioStatus.h"

#include "WexaCore/Library/Run.h"
#include "WexaCore/Library/RunStore.h"
#include "WexaCore/Meshes/BambuProfile.h"
#include "WexaCore/Meshes/Placement.h"
#include "WexaCore/Meshes/ThreeMFPlate.h"
#include "WexaCore/Printing/ExportSettings.h"
#include "WexaCore/Printing/Slicer.h"
#include "WexaCore/Support/TaskSlot.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>

class Studio;

// The exports of the open script's builds: one build as STL or 3MF (with the print settings in
// the current printer's slicer profile), a stack or every plate of a multi-plate script in one
// 3MF or one STL per plate, and the copy handed to a slicer. It keeps the script's print
// settings and remembers the folder each script was last exported to.
//
// Main thread only. Reading stored meshes and writing files run on the thread pool; the plate
// rebuilds run OpenSCAD in the build slot that builds use, so a build request stops them and
// they stop a running build. Failures show as the builds' status `failed`; a later successful
// export puts back the status the failure replaced. Every export is refused while a batch runs.
class ExportModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(ExportSettings exportSettings READ exportSettings WRITE setExportSettings NOTIFY
            exportSettingsChanged)
    Q_PROPERTY(bool showExportSheet READ showExportSheet WRITE setShowExportSheet NOTIFY
            showExportSheetChanged)
    Q_PROPERTY(std::optional<QString> exportNotice READ exportNotice NOTIFY exportNoticeChanged)

public:
    static inline const QString coarseRefusal
        = QStringLiteral("That card is coarse: a preview or a set from the script. Press Build "
                         "for the final piece, then export.");
    static inline const QString largeNotice
        = QStringLiteral("A build is larger than the plate. It is exported anyway: check the "
                         "plate in your slicer.");

    explicit ExportModel(Studio &studio);

    // --- Print settings
    // Read when a script is installed: its own settings, else the last saved ones, else the
    // defaults; vase mode only from the script's own flag.
    void install();
    const ExportSettings &exportSettings() const { return m_exportSettings; }
    void setExportSettings(const ExportSettings &settings);
    // Makes the settings current and stores them for the open script, and without vase mode as
    // the settings a script without its own starts from.
    void saveExportSettings(const ExportSettings &settings);
    bool showExportSheet() const { return m_showExportSheet; }
    void setShowExportSheet(bool on);
    // The current printer's slicer profile with the print settings applied; none when the
    // printer has none.
    std::optional<BambuProfile> bambuProfile() const;
    // The wall count of the current printer's own profile; 2 when it cannot be read.
    int profileWalls() const;

    // --- One build
    // Asks where to save the build as "stl" or "3mf" (any other format is written as STL) and
    // writes it with the part's placement. On success the folder is remembered for the script,
    // the export is recorded on the build, and a 3MF is offered for opening.
    QCoro::Task<> exportBuild(Run run, QString format);
    // Writes the build into the script's export folder under a free name, without asking, and
    // returns the file. Records nothing. Throws SlicerError without a script or for a coarse
    // build, and the file system's or writer's error.
    QString exportCopy(const Run &run, const QString &format);
    // Adds an export record to the build in the store and reads the history again; a failure
    // to store it is ignored. On the main thread, so the agent's host answers with the record
    // in the history; the window's own exports use keepRecords().
    void record(const Run &run, const QString &format, const QString &path);
    // Adds a record of the file, made now, to each build, on the pool (BuildHistory::addExports);
    // ends once they are stored.
    QCoro::Task<> keepRecords(QList<Run> builds, QString format, QStringList paths);
    // Where an export of the open script starts: its last export folder, else the folder under
    // "exportDir", else Documents/WexaExports in the home folder.
    QString exportFolder() const;
    // Every folder an export starts in: each script's last export folder, the one under
    // "exportDir" and Documents/WexaExports, each once.
    QStringList exportFolders() const;
    // Removes from the folders what exports that were killed left there: the temporary files of
    // the atomic writes of STL and 3MF files, once past the grace period. Reads the folders: call
    // off the main thread.
    static void sweep(const QStringList &folders, const QDateTime &now);

    // --- Stacks and plates
    // Writes the exportable builds of the stack, oldest first, as one 3MF: a plate per build,
    // or all on one plate. A multi-plate script's builds are built again plate by plate.
    QCoro::Task<> exportStack(QUuid stack, bool onOnePlate);
    // Builds every plate of the shown build again and writes them as one 3MF ("3mf") or one STL
    // per plate into a chosen folder ("stl"). Nothing for a script with fewer than two plates.
    QCoro::Task<> exportPlates(QString format);
    // The notice after a stack export whose parts did not fit the bed.
    const std::optional<QString> &exportNotice() const { return m_exportNotice; }

    // --- Slicers
    // The slicer of the current printer: the one it names, else the default slicer, else the
    // first; none when there is no slicer or the named one is gone.
    std::optional<Slicer> sendSlicer() const;
    // The name the current printer (or else the default) gives a slicer that no longer exists.
    std::optional<QString> missingSlicer() const;
    // Writes an STL copy of the shown build into the export folder and starts the slicer (none:
    // sendSlicer()) on it, without waiting for it; the copy is then recorded on the build.
    void sendToSlicer(const std::optional<Slicer> &slicer = std::nullopt);
    // The hand-off itself, for the window and the agent alike: the STL copy of the build, the
    // slicer started on it and the copy recorded. Returns the copy; throws the copy's or the
    // start's error, and a copy written before a failed start stays, unrecorded.
    QString handOff(const Run &run, const Slicer &slicer);

Q_SIGNALS:
    void exportSettingsChanged();
    void showExportSheetChanged();
    void exportNoticeChanged();

private:
    // The exports' settings, each kept here only: a script's print settings and vase mode and
    // the folder its exports go to, under a prefix and the script's path; the print settings of
    // scripts without their own; the folder of scripts without their own.
    static inline const QString settingsPrefix = QStringLiteral("exportSettings:");
    static inline const QString vasePrefix = QStringLiteral("vase:");
    static inline const QString folderPrefix = QStringLiteral("exportDir:");
    static inline const QString defaultSettingsKey = QStringLiteral("exportSettings:default");
    static inline const QString sharedFolderKey = QStringLiteral("exportDir");

    // What writing one build needs, taken on the main thread.
    struct BuildFile
    {
        RunStore store;
        Run run;
        QString format;
        QString path;
        Placement placement;
        QString name;
        std::optional<BambuProfile> profile;
    };
    // What writing several parts needs.
    struct PartsFile
    {
        QList<ThreeMFPlate> parts;
        QString path;
        std::optional<BambuProfile> profile;
        std::optional<QList<double>> bed;
        bool onOnePlate = false;
        QString title;
    };
    // One build of a plate rebuild: its defines and the label its parts are named by.
    struct PlateOrder
    {
        QStringList defines;
        QString label;
    };

    BuildFile buildFile(const Run &run, const QString &format, const QString &path) const;
    static void write(const BuildFile &file);
    // Whether the parts fit their plates.
    static bool write(const PartsFile &file);
    static StlMesh storedMesh(const RunStore &store, const Run &run);
    static QString buildLabel(const Run &run, qsizetype index);
    PartsFile partsFile(QList<ThreeMFPlate> parts, const QString &path, bool onOnePlate,
        const QString &title) const;
    // Asks the user through the window; none when they cancel.
    QCoro::Task<std::optional<QString>> ask(ExportPlace place);
    // A 3MF was written where the user chose: offers to open it, and tells the user when the
    // chosen application does not start.
    QCoro::Task<> offerOpen(QString file);
    // Writes the stack's parts and records the file on every build.
    QCoro::Task<bool> writeStack(QList<ThreeMFPlate> parts, QString script, QList<Run> builds,
        QString path, bool onOnePlate);
    // Writes rebuilt plates: one STL per plate into the folder `destination`, each under a free
    // name, or one 3MF at `destination` with the profile given. The files written. It reads the
    // model only before it first waits.
    QCoro::Task<QStringList> writePlates(QList<ThreeMFPlate> parts, QString destination, bool stl,
        std::optional<BambuProfile> profile);
    // Awaits a step of an export that runs off the main thread (reading the meshes, writing the
    // files); what it throws shows as the export's failure, "Export failed: " and the reason.
    // Its result; none when it failed or the model went away meanwhile.
    template <typename Result>
    QCoro::Task<std::optional<Result>> exportStep(QCoro::Task<Result> step);
    // The plates of every order built in turn in the build slot, with the progress of a stack
    // ("Build 1 of 2, plate 1 of 3") or of one build ("Plate 1 of 3"); none when the task was
    // cancelled or failed (which it shows).
    QCoro::Task<std::optional<QList<ThreeMFPlate>>> buildPlates(TaskSlot::Ticket ticket,
        QString openscad, QString script, QList<PlateOrder> orders, QList<qint64> plates,
        bool stack);
    std::optional<QString> locateForPlates();
    bool batchRuns() const;
    void remember(const QString &folder);
    // Shows an export's failure, keeping the status it replaces.
    void fail(const QString &message);
    // Shows that writing an export failed, and why.
    void failWriting(const QString &reason);
    // An export succeeded: its earlier failure, still shown, gives way to what it replaced.
    void succeeded();
    void setExportNotice(const std::optional<QString> &notice);
    // The status shows plates being built.
    TaskSlot::Ticket beginPlates();
    // Plates were written: the status shows it.
    void platesDone();

    Studio &m_studio;
    ExportSettings m_exportSettings;
    bool m_showExportSheet = false;
    std::optional<QString> m_exportNotice;
    // The failure an export showed and the status it replaced.
    std::optional<std::pair<StudioStatus, StudioStatus>> m_failure;
    // The build slot's generation of the last plate rebuild and the status its `building`
    // replaced, which a failure of the rebuild replaces in turn.
    std::optional<std::pair<quint64, StudioStatus>> m_beforePlates;
};

template <typename Result>
QCoro::Task<std::optional<Result>> ExportModel::exportStep(QCoro::Task<Result> step)
{
    QPointer<ExportModel> self(this);
    std::optional<Result> result;
    std::optional<QString> failure;
    try {
        result = co_await std::move(step);
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!self)
        co_return std::nullopt;
    if (failure)
        failWriting(*failure);
    co_return result;
}
