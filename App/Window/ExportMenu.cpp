#include "App/Window/ExportMenu.h"

#include "App/Studio/Studio.h"

#include "WexaCore/Meshes/MultiPlate.h"

#include <QGuiApplication>

ExportMenu::ExportMenu(Studio &studio, QWidget *parent)
    : QMenu(parent)
    , m_studio(studio)
{
    setObjectName(QStringLiteral("exportMenu"));
    setToolTipsVisible(true);
    connect(&studio.scriptModel(), &ScriptModel::schemaChanged, this, &ExportMenu::refresh);
    connect(&studio.builds(), &BuildsModel::coloursRevisionChanged, this, &ExportMenu::refresh);
    connect(&studio.builds(), &BuildsModel::meshRevisionChanged, this, &ExportMenu::refresh);
    refresh();
}

void ExportMenu::refresh()
{
    clear();
    const std::optional<MeshColours> &colours = m_studio.builds().colours();
    const bool coloured = colours && !colours->used().isEmpty();
    QAction *stl = addAction(
        coloured ? QStringLiteral("STL\u2026 (no colour)") : QStringLiteral("STL\u2026"));
    stl->setToolTip(QStringLiteral("STL carries geometry only. Export 3MF to keep the colour."));
    connect(stl, &QAction::triggered, this, [this] { exportBuild(QStringLiteral("stl")); });
    QAction *threeMF = addAction(QStringLiteral("3MF\u2026"));
    threeMF->setToolTip(
        QStringLiteral("Geometry, colour and print settings. Alt-click reuses the last settings."));
    connect(threeMF, &QAction::triggered, this, &ExportMenu::export3MF);

    const qsizetype plates = MultiPlate::plates(m_studio.scriptModel().schema()).size();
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
            if (!m_studio.batches().progress())
                m_studio.exports().exportPlates(format);
        });
    }
}

void ExportMenu::exportBuild(const QString &format)
{
    const std::optional<Run> &run = m_studio.builds().currentRun();
    if (m_studio.batches().progress() || !run)
        return;
    m_studio.exports().exportBuild(*run, format);
}

void ExportMenu::export3MF()
{
    // Alt held while choosing goes straight to the file with the settings last saved.
    const bool direct = QGuiApplication::keyboardModifiers().testFlag(Qt::AltModifier);
    if (direct || !m_studio.exports().bambuProfile())
        exportBuild(QStringLiteral("3mf"));
    else
        Q_EMIT exportSheetRequested();
}
