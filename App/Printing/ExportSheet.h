#pragma once

#include "WexaCore/Printing/ExportSettings.h"

#include <QDialog>
#include <QList>
#include <QString>

class BatchModel;
class BuildExport;
class BuildsModel;
class ChipRow;
class ColourSwatches;
class ExportModel;
class QCheckBox;
class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;
class SheetPresenter;

// The sheet that sets the twelve print settings of the open script just before a 3MF export.
// It edits a copy of the exports' settings, filled when the sheet is made; nothing reaches the
// exports until Export, which saves the copy and exports the build on the stage of `builds`. An
// export that cannot start (no build on the stage, a batch running) keeps the sheet open with the
// reason, the settings saved all the same. Cancel and Escape drop the copy. Main thread only.
class ExportSheet : public QDialog
{
    Q_OBJECT

public:
    static inline const QString noBuild
        = QStringLiteral("Cannot export yet. There is no build on the stage: build the model "
                         "first. The print settings are saved.");
    static inline const QString batchRunning
        = QStringLiteral("Cannot export while a batch runs. The print settings are saved.");

    // `batches` tells whether a batch runs, which keeps the export from starting;
    // `buildExport` exports the build.
    ExportSheet(ExportModel &exports, BuildExport &buildExport, const BatchModel &batches,
        const BuildsModel &builds, QWidget *parent = nullptr);
    // Presents the sheet on the window while the exports' `showExportSheet` is on.
    static SheetPresenter *present(ExportModel &exports, BuildExport &buildExport,
        const BatchModel &batches, const BuildsModel &builds, QWidget *window);

    // The working copy.
    const ExportSettings &settings() const { return m_e; }
    // The row of a setting by its title ("Vase mode", "Walls", …): its label and control.
    QWidget *row(const QString &title) const;
    // The titles of the rows, top to bottom.
    static const QStringList &titles();

    void reset();
    void exportBuild();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QWidget *addRow(
        const QString &title, const QString &symbol, const QString &help, QWidget *control);
    QSpinBox *stepper(qint64 ExportSettings::*field);
    QWidget *infill();
    // Shows the copy in every control.
    void follow();
    void change(const std::function<void(ExportSettings &)> &edit);

    ExportModel &m_exports;
    BuildExport &m_buildExport;
    const BatchModel &m_batches;
    const BuildsModel &m_builds;
    ExportSettings m_e;
    QList<QWidget *> m_rows;
    QCheckBox *m_vase;
    ColourSwatches *m_colour;
    ChipRow *m_layer;
    ChipRow *m_walls;
    ChipRow *m_infillPresets;
    QSlider *m_infill;
    QLabel *m_infillText;
    ChipRow *m_pattern;
    ChipRow *m_supports;
    QSpinBox *m_top;
    QSpinBox *m_bottom;
    ChipRow *m_seam;
    QCheckBox *m_brim;
    ChipRow *m_filament;
    QLabel *m_message;
};
