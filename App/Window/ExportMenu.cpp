#include "App/Window/ExportMenu.h"

#include "App/Studio/BatchModel.h"
#include "App/Studio/BuildExport.h"
#include "App/Studio/BuildsModel.h"
#include "App/Studio/ExportModel.h"
#include "App/Studio/PlatesExport.h"
#include "App/Studio/ScriptParameters.h"

#include "WexaCore/Meshes/MultiPlate.h"

#include <QGuiApplication>

ExportMenu::ExportMenu(const ScriptParameters &parameters, const BuildsModel &builds,
    const BatchModel &batches, const ExportModel &exports, BuildExport &buildExport,
    PlatesExport &platesExport, QWidget *parent)
    : QMenu(parent)
    , m_parameters(parameters)
    , m_builds(builds)
    , m_batches(batches)
    , m_exports(exports)
    , m_buildExport(buildExport)
    , m_platesExport(platesExport)
{
    setObjectName(QStringLiteral("exportMenu"));
    setToolTipsVisible(true);
    connect(&parameters, &ScriptParameters::schemaChanged, this, &ExportMenu::refresh);
    connect(&builds, &BuildsModel::coloursRevisionChanged, this, &ExportMenu::refresh);
    connect(&builds, &BuildsModel::meshRevisionChanged, this, &ExportMenu::refresh);
    refresh();
}

void ExportMenu::refresh()
{
    clear();
    const std::optional<MeshColours> &colours = m_builds.colours();
    const bool coloured = colours && !colours->used().isEmpty();
    QAction *stl = addAction(
        coloured ? QStringLiteral("STL\u2026 (no colour)") : QStringLiteral("STL\u2026"));
    stl->setToolTip(QStringLiteral("STL carries geometry only. Export 3MF to keep the colour."));
    connect(stl, &QAction::triggered, this, [this] { exportBuild(QStringLiteral("stl")); });
    QAction *threeMF = addAction(QStringLiteral("3MF\u2026"));
    threeMF->setToolTip(
        QStringLiteral("Geometry, colour and print settings. Alt-click reuses the last settings."));
    connect(threeMF, &QAction::triggered, this, &ExportMenu::export3MF);

    const qsizetype plates = MultiPlate::plates(m_parameters.schema()).size();
    if (plates < 2)
        return;
    addSeparator();
    const QString count = QString::number(plates);
    const std::pair<QString, QString> items[] = {
        {QStringLiteral("All %1 Plates as 3MF\u2026").arg(count), QStringLiteral("3mf")},
        {QStringLiteral("All %1 Plates as STLs\u2026").arg(count), QStringLiteral("stl")},
    };
    for (const auto &item : items) {
        QAction *all = addAction(item.first);
        connect(all, &QAction::triggered, this, [this, format = item.second] {
            if (!m_batches.progress())
                m_platesExport.exportPlates(format);
        });
    }
}

void ExportMenu::exportBuild(const QString &format)
{
    const std::optional<Run> &run = m_builds.currentRun();
    if (m_batches.progress() || !run)
        return;
    m_buildExport.exportBuild(*run, format);
}

void ExportMenu::export3MF()
{
    // Alt held while choosing goes straight to the file with the settings last saved.
    const bool direct = QGuiApplication::keyboardModifiers().testFlag(Qt::AltModifier);
    if (direct || !m_exports.bambuProfile())
        exportBuild(QStringLiteral("3mf"));
    else
        Q_EMIT exportSheetRequested();
}
