#pragma once

#include "App/Studio/ExportPlace.h"

#include "WexaCore/Meshes/BambuProfile.h"
#include "WexaCore/Printing/ExportSettings.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class ScriptModel;
class ServiceSettings;
class SettingsWriter;
class UserPrompts;

// What the exports of the open script's builds share: the script's print settings (applied to
// the current printer's slicer profile for a 3MF), the folder each script was last exported to,
// the questions an export asks the user, and the notice a stack export leaves. The exports
// themselves are BuildExport's (one build as STL or 3MF), PlatesExport's (a stack or every plate
// of a multi-plate script) and SlicerHandOff's (the copy handed to a slicer); how they show in
// the builds' status is ExportStatus's. Every export is refused while a batch runs.
//
// Main thread only.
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

    // `home`: the user's home folder, where the exports start when no folder is set.
    // `prompts`: the window's questions; none for a model made without them.
    ExportModel(SettingsWriter &settings, const ScriptModel &script,
        const ServiceSettings &services, QString home, std::function<UserPrompts *()> prompts,
        QObject *parent = nullptr);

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

    // --- Folders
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
    // An export of the open script went to the folder: the next one starts there.
    void remember(const QString &folder);

    // --- Questions
    // Asks the user through the window where an export goes; none when they cancel.
    QCoro::Task<std::optional<QString>> ask(ExportPlace place);
    // A 3MF was written where the user chose: offers to open it, and tells the user when the
    // chosen application does not start.
    QCoro::Task<> offerOpen(QString file);

    // The notice after a stack export whose parts did not fit the bed.
    const std::optional<QString> &exportNotice() const { return m_exportNotice; }
    void setExportNotice(const std::optional<QString> &notice);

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

    SettingsWriter &m_settings;
    const ScriptModel &m_script;
    const ServiceSettings &m_services;
    QString m_home;
    std::function<UserPrompts *()> m_prompts;
    ExportSettings m_exportSettings;
    bool m_showExportSheet = false;
    std::optional<QString> m_exportNotice;
};
