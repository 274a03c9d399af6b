#include "App/Printing/ExportSheet.h"

#include "App/Printing/ChipRow.h"
#include "App/Printing/ColourSwatches.h"
#include "App/Studio/BatchModel.h"
#include "App/Studio/BuildExport.h"
#include "App/Studio/BuildsModel.h"
#include "App/Studio/ExportModel.h"
#include "App/Theme/SheetParts.h"
#include "App/Theme/SheetPresenter.h"
#include "App/Theme/SymbolLabel.h"
#include "App/Theme/Symbols.h"
#include "App/Theme/Theme.h"
#include "App/Theme/ThemedLabel.h"

#include "WexaCore/Support/NumberText.h"

#include <QCheckBox>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QList<double> layerHeights {0.08, 0.12, 0.16, 0.2, 0.28};
const QList<qint64> wallCounts {1, 2, 3, 4, 5, 6};
const QList<qint64> infillPresets {10, 15, 25};
// Wide enough for "Vase mode" and "Supports" beside their symbols.
constexpr int labelWidth = 100;
constexpr int stepsTo = 12;

template <typename Value> std::optional<qsizetype> indexOf(const QList<Value> &list, Value value)
{
    const qsizetype at = list.indexOf(value);
    return at < 0 ? std::nullopt : std::optional<qsizetype>(at);
}

QString capitalised(const QString &text)
{
    return text.isEmpty() ? text : text.front().toUpper() + text.mid(1);
}

// The texts of a choice's cases, in declaration order.
template <typename Choice> QStringList texts(bool capitals)
{
    QStringList all;
    for (const Choice value : ExportSettings::allCases<Choice>()) {
        const QString raw = ExportSettings::rawValue(value);
        all.append(capitals ? capitalised(raw) : raw);
    }
    return all;
}

template <typename Choice> std::optional<qsizetype> caseIndex(Choice value)
{
    return indexOf(ExportSettings::allCases<Choice>(), value);
}

QCheckBox *toggle(QWidget *parent)
{
    auto *box = new QCheckBox(parent);
    QPalette palette = box->palette();
    palette.setColor(QPalette::Highlight, Theme::accent());
    box->setPalette(palette);
    return box;
}

} // namespace

const QStringList &ExportSheet::titles()
{
    static const QStringList all {QStringLiteral("Vase mode"), QStringLiteral("Colour"),
        QStringLiteral("Layer"), QStringLiteral("Walls"), QStringLiteral("Infill"),
        QStringLiteral("Pattern"), QStringLiteral("Supports"), QStringLiteral("Top"),
        QStringLiteral("Bottom"), QStringLiteral("Seam"), QStringLiteral("Brim"),
        QStringLiteral("Filament")};
    return all;
}

ExportSheet::ExportSheet(ExportModel &exports, BuildExport &buildExport, const BatchModel &batches,
    const BuildsModel &builds, QWidget *parent)
    : QDialog(parent)
    , m_exports(exports)
    , m_buildExport(buildExport)
    , m_batches(batches)
    , m_builds(builds)
    , m_e(exports.exportSettings())
{
    setWindowTitle(QStringLiteral("Export 3MF"));
    setFixedWidth(560);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);

    auto *header = new QHBoxLayout;
    header->addWidget(SheetParts::heading(QStringLiteral("Export 3MF"), this));
    header->addStretch(1);
    auto *resetButton = new QToolButton(this);
    resetButton->setObjectName(QStringLiteral("reset"));
    resetButton->setAutoRaise(true);
    resetButton->setIcon(Symbols::icon(QStringLiteral("arrow.counterclockwise")));
    resetButton->setToolTip(QStringLiteral("Reset to the defaults"));
    connect(resetButton, &QToolButton::clicked, this, &ExportSheet::reset);
    header->addWidget(resetButton);
    column->addLayout(header);

    auto *rows = new QVBoxLayout;
    rows->setSpacing(12);
    column->addLayout(rows);

    m_vase = toggle(this);
    connect(m_vase, &QCheckBox::toggled, this,
        [this](bool on) { change([on](ExportSettings &e) { e.vase = on; }); });
    m_colour = new ColourSwatches(this);
    connect(m_colour, &ColourSwatches::picked, this,
        [this](const QString &hex) { change([hex](ExportSettings &e) { e.colour = hex; }); });
    QStringList layerTexts;
    for (const double height : layerHeights)
        layerTexts.append(NumberText::format(height));
    m_layer = new ChipRow(layerTexts, this);
    connect(m_layer, &ChipRow::picked, this, [this](qsizetype at) {
        change([at](ExportSettings &e) { e.layerHeight = layerHeights.at(at); });
    });
    QStringList wallTexts;
    for (const qint64 count : wallCounts)
        wallTexts.append(QString::number(count));
    m_walls = new ChipRow(wallTexts, this);
    connect(m_walls, &ChipRow::picked, this,
        [this](qsizetype at) { change([at](ExportSettings &e) { e.walls = wallCounts.at(at); }); });
    m_pattern = new ChipRow(texts<ExportSettings::Pattern>(true), this);
    connect(m_pattern, &ChipRow::picked, this, [this](qsizetype at) {
        change([at](ExportSettings &e) {
            e.pattern = ExportSettings::allCases<ExportSettings::Pattern>().at(at);
        });
    });
    m_supports = new ChipRow(texts<ExportSettings::Supports>(true), this);
    connect(m_supports, &ChipRow::picked, this, [this](qsizetype at) {
        change([at](ExportSettings &e) {
            e.supports = ExportSettings::allCases<ExportSettings::Supports>().at(at);
        });
    });
    m_seam = new ChipRow(texts<ExportSettings::Seam>(true), this);
    connect(m_seam, &ChipRow::picked, this, [this](qsizetype at) {
        change([at](ExportSettings &e) {
            e.seam = ExportSettings::allCases<ExportSettings::Seam>().at(at);
        });
    });
    m_brim = toggle(this);
    connect(m_brim, &QCheckBox::toggled, this,
        [this](bool on) { change([on](ExportSettings &e) { e.brim = on; }); });
    m_filament = new ChipRow(texts<ExportSettings::Filament>(false), this);
    connect(m_filament, &ChipRow::picked, this, [this](qsizetype at) {
        change([at](ExportSettings &e) {
            e.filament = ExportSettings::allCases<ExportSettings::Filament>().at(at);
        });
    });

    m_top = stepper(&ExportSettings::topLayers);
    m_bottom = stepper(&ExportSettings::bottomLayers);
    const QList<QWidget *> controls {m_vase, m_colour, m_layer, m_walls, infill(), m_pattern,
        m_supports, m_top, m_bottom, m_seam, m_brim, m_filament};
    static const QStringList symbols {QStringLiteral("cylinder"), QStringLiteral("paintpalette"),
        QStringLiteral("square.stack.3d.up"), QStringLiteral("rectangle.split.3x3"),
        QStringLiteral("circle.grid.cross"), QStringLiteral("hexagon"), QStringLiteral("triangle"),
        QStringLiteral("arrow.up.to.line"), QStringLiteral("arrow.down.to.line"),
        QStringLiteral("scope"), QStringLiteral("square.dashed"), QStringLiteral("spool")};
    static const QStringList helps {
        QStringLiteral("One wall climbing, no top, no infill, no supports"),
        QStringLiteral("Main filament colour"), QStringLiteral("Layer height in mm"),
        QStringLiteral("Wall loops"), QStringLiteral("Infill density in percent"),
        QStringLiteral("Infill pattern"), QStringLiteral("Support structures"),
        QStringLiteral("Top layers"), QStringLiteral("Bottom layers"),
        QStringLiteral("Where each layer starts"),
        QStringLiteral("A thin skirt that holds the first layer down"),
        QStringLiteral("Filament type")};
    for (qsizetype at = 0; at < controls.size(); ++at)
        rows->addWidget(addRow(titles().at(at), symbols.at(at), helps.at(at), controls.at(at)));

    m_message = SheetParts::error(this);
    column->addWidget(m_message);
    QPushButton *exportButton = SheetParts::buttons(this, column, QStringLiteral("Export"));
    connect(exportButton, &QPushButton::clicked, this, &ExportSheet::exportBuild);
    follow();
}

SheetPresenter *ExportSheet::present(ExportModel &exports, BuildExport &buildExport,
    const BatchModel &batches, const BuildsModel &builds, QWidget *window)
{
    auto *presenter = new SheetPresenter(window,
        {[&exports] { return exports.showExportSheet(); },
            [&exports] { exports.setShowExportSheet(false); },
            [&exports, &buildExport, &batches, &builds](QWidget *parent) {
                return new ExportSheet(exports, buildExport, batches, builds, parent);
            }});
    connect(&exports, &ExportModel::showExportSheetChanged, presenter, &SheetPresenter::follow);
    return presenter;
}

QWidget *ExportSheet::addRow(
    const QString &title, const QString &symbol, const QString &help, QWidget *control)
{
    auto *row = new QWidget(this);
    row->setObjectName(title);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    auto *label = new QWidget(row);
    label->setFixedWidth(labelWidth);
    label->setToolTip(help);
    auto *labelLine = new QHBoxLayout(label);
    labelLine->setContentsMargins(0, 0, 0, 0);
    labelLine->setSpacing(4);
    labelLine->addWidget(
        new SymbolLabel(symbol, Theme::Colors::textMuted, Theme::Fonts::sm(), label));
    auto *text = new ThemedLabel(Theme::Colors::textMuted, Theme::Fonts::sm(), label);
    text->setText(title);
    labelLine->addWidget(text);
    labelLine->addStretch(1);
    line->addWidget(label);
    control->setParent(row);
    control->setAccessibleName(title);
    line->addWidget(control);
    line->addStretch(1);
    m_rows.append(row);
    return row;
}

QSpinBox *ExportSheet::stepper(qint64 ExportSettings::*field)
{
    auto *box = new QSpinBox(this);
    box->setRange(0, stepsTo);
    box->setFont(Theme::Fonts::mono());
    box->setAlignment(Qt::AlignCenter);
    box->setFixedWidth(64);
    connect(box, &QSpinBox::valueChanged, this, [this, field](int value) {
        change([field, value](ExportSettings &e) { e.*field = value; });
    });
    return box;
}

QWidget *ExportSheet::infill()
{
    auto *control = new QWidget(this);
    auto *line = new QHBoxLayout(control);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    QStringList presetTexts;
    for (const qint64 preset : infillPresets)
        presetTexts.append(QString::number(preset) + QLatin1Char('%'));
    m_infillPresets = new ChipRow(presetTexts, control);
    connect(m_infillPresets, &ChipRow::picked, this, [this](qsizetype at) {
        change([at](ExportSettings &e) { e.infill = infillPresets.at(at); });
    });
    line->addWidget(m_infillPresets);
    m_infill = new QSlider(Qt::Horizontal, control);
    m_infill->setObjectName(QStringLiteral("infillSlider"));
    m_infill->setRange(0, 100);
    m_infill->setFixedWidth(120);
    QPalette palette = m_infill->palette();
    palette.setColor(QPalette::Highlight, Theme::accent());
    m_infill->setPalette(palette);
    connect(m_infill, &QSlider::valueChanged, this,
        [this](int value) { change([value](ExportSettings &e) { e.infill = value; }); });
    line->addWidget(m_infill);
    m_infillText = new ThemedLabel(Theme::Colors::text, Theme::Fonts::mono(), control);
    m_infillText->setObjectName(QStringLiteral("infillText"));
    m_infillText->setFixedWidth(42);
    m_infillText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    line->addWidget(m_infillText);
    return control;
}

QWidget *ExportSheet::row(const QString &title) const
{
    for (QWidget *row : m_rows) {
        if (row->objectName() == title)
            return row;
    }
    return nullptr;
}

void ExportSheet::change(const std::function<void(ExportSettings &)> &edit)
{
    edit(m_e);
    follow();
}

void ExportSheet::follow()
{
    const QSignalBlocker blocks[] {QSignalBlocker(m_vase), QSignalBlocker(m_brim),
        QSignalBlocker(m_infill), QSignalBlocker(m_top), QSignalBlocker(m_bottom)};
    m_vase->setChecked(m_e.vase);
    m_colour->setColour(m_e.colour);
    m_layer->setSelected(indexOf(layerHeights, m_e.layerHeight));
    // Without a count of its own the profile's count stands, and shows as chosen.
    m_walls->setSelected(indexOf(wallCounts, m_e.walls.value_or(qint64(m_exports.profileWalls()))));
    m_infillPresets->setSelected(indexOf(infillPresets, m_e.infill));
    m_infill->setValue(int(m_e.infill));
    m_infillText->setText(QString::number(m_e.infill) + QLatin1Char('%'));
    m_pattern->setSelected(caseIndex(m_e.pattern));
    m_supports->setSelected(caseIndex(m_e.supports));
    m_top->setValue(int(m_e.topLayers));
    m_bottom->setValue(int(m_e.bottomLayers));
    m_seam->setSelected(caseIndex(m_e.seam));
    m_brim->setChecked(m_e.brim);
    m_filament->setSelected(caseIndex(m_e.filament));
    // Vase mode prints one wall and nothing inside; the rows it overrides keep their values.
    for (const char *title : {"Walls", "Infill", "Pattern", "Supports", "Top"}) {
        QWidget *overridden = row(QString::fromLatin1(title));
        overridden->setEnabled(!m_e.vase);
        // The themed labels keep their colours; the whole row fades instead.
        if (m_e.vase && !overridden->graphicsEffect()) {
            auto *fade = new QGraphicsOpacityEffect(overridden);
            fade->setOpacity(0.45);
            overridden->setGraphicsEffect(fade);
        } else if (!m_e.vase) {
            overridden->setGraphicsEffect(nullptr);
        }
    }
}

void ExportSheet::reset()
{
    m_e = ExportSettings();
    follow();
}

void ExportSheet::exportBuild()
{
    m_exports.saveExportSettings(m_e);
    if (m_batches.isRunning()) {
        SheetParts::showError(m_message, batchRunning);
        return;
    }
    const std::optional<Run> run = m_builds.currentRun();
    if (!run) {
        SheetParts::showError(m_message, noBuild);
        return;
    }
    accept();
    m_buildExport.exportBuild(*run, QStringLiteral("3mf"));
}

void ExportSheet::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        exportBuild();
        return;
    }
    QDialog::keyPressEvent(event);
}
