#pragma once

#include <QMenu>

class BatchModel;
class BuildExport;
class BuildsModel;
class ExportModel;
class PlatesExport;
class ScriptParameters;

// The toolbar's Export menu: the build on the stage as STL or 3MF and, for a script of two plates
// or more, every plate at once. Its items follow the window model: the STL item warns while the
// mesh carries colour, and the plate items come and go with the script's plates.
class ExportMenu : public QMenu
{
    Q_OBJECT

public:
    ExportMenu(const ScriptParameters &parameters, const BuildsModel &builds,
        const BatchModel &batches, const ExportModel &exports, BuildExport &buildExport,
        PlatesExport &platesExport, QWidget *parent = nullptr);

Q_SIGNALS:
    // "3MF…" for a printer that keeps print settings: the export sheet should open.
    void exportSheetRequested();

private:
    void refresh();
    void exportBuild(const QString &format);
    void export3MF();

    const ScriptParameters &m_parameters;
    const BuildsModel &m_builds;
    const BatchModel &m_batches;
    const ExportModel &m_exports;
    BuildExport &m_buildExport;
    PlatesExport &m_platesExport;
};
