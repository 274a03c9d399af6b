#include "App/Inspector/InspectorView.h"

#include "App/Inspector/BuildBar.h"
#include "App/Inspector/InspectorSection.h"
#include "App/Inspector/PresetRow.h"
#include "App/Inspector/Rule.h"
#include "App/Studio/ScriptModel.h"
#include "App/Studio/ScriptParameters.h"
#include "App/Theme/SymbolLabel.h"
#include "App/Theme/Symbols.h"
#include "App/Theme/Theme.h"
#include "App/Theme/ThemedLabel.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A part of the pane below a line along its top edge.
QWidget *ruled(QWidget *content, QWidget *parent)
{
    auto *part = new QWidget(parent);
    auto *column = new QVBoxLayout(part);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new Rule(part));
    column->addWidget(content);
    return part;
}

} // namespace

InspectorView::InspectorView(
    const ScriptModel &script, ScriptParameters &parameters, BuildsModel &builds, QWidget *parent)
    : QWidget(parent)
    , m_script(script)
    , m_parameters(parameters)
    , m_changed(new ThemedLabel(Theme::Colors::textMuted, Theme::Fonts::sm()))
    , m_resetAll(new QToolButton)
    , m_scroll(new QScrollArea(this))
    , m_presets(new PresetRow(parameters))
    , m_blocks(new QVBoxLayout)
    , m_buildBar(new BuildBar(builds, script, parameters))
    , m_empty(new SymbolLabel(QStringLiteral("slider.horizontal.3"), Theme::Colors::textSubtle,
          Theme::Fonts::xl2(), this))
{
    auto *pane = new QVBoxLayout(this);
    pane->setContentsMargins(0, 0, 0, 0);
    pane->setSpacing(0);

    auto *counts = new QWidget;
    auto *countRow = new QHBoxLayout(counts);
    countRow->setContentsMargins(12, 12, 12, 12);
    countRow->addWidget(m_changed);
    countRow->addStretch(1);
    countRow->addWidget(m_resetAll);
    m_resetAll->setAutoRaise(true);
    m_resetAll->setIcon(Symbols::icon(QStringLiteral("arrow.counterclockwise")));
    m_resetAll->setToolTip(QStringLiteral("Reset all to defaults"));
    m_header = ruled(counts, this);
    pane->addWidget(m_header);

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(12, 8, 12, 8);
    column->setSpacing(4);
    column->addWidget(m_presets);
    column->addSpacing(8);
    column->addLayout(m_blocks);
    column->addStretch(1);
    m_blocks->setSpacing(0);
    m_scroll->setWidget(content);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    pane->addWidget(m_scroll, 1);

    m_footer = ruled(m_buildBar, this);
    pane->addWidget(m_footer);

    m_empty->setToolTip(QStringLiteral("No customizer parameters in this script"));

    connect(m_resetAll, &QToolButton::clicked, this, [this] { m_parameters.resetAll(); });
    connect(m_buildBar, &BuildBar::batchSheetRequested, this, &InspectorView::batchSheetRequested);
    connect(&script, &ScriptModel::scriptChanged, this, &InspectorView::scheduleLayout);
    connect(&parameters, &ScriptParameters::schemaChanged, this, &InspectorView::scheduleLayout);
    connect(&parameters, &ScriptParameters::valuesChanged, this, &InspectorView::followValues);
    connect(&parameters, &ScriptParameters::schemaChanged, this, &InspectorView::followValues);
    layOut();
    followValues();
}

void InspectorView::scheduleLayout()
{
    if (m_layoutDue)
        return;
    m_layoutDue = true;
    QTimer::singleShot(0, this, &InspectorView::layOut);
}

void InspectorView::layOut()
{
    m_layoutDue = false;
    const std::optional<QString> &script = m_script.script();
    const QList<InspectorGroup> groups = InspectorGroup::of(m_parameters.schema());
    if (!m_loaded || *m_loaded != script)
        resetOpen(groups);

    qDeleteAll(m_blockWidgets);
    m_blockWidgets.clear();
    m_sections.clear();
    for (qsizetype i = 0; i < groups.size(); ++i) {
        if (i > 0) {
            auto *line = new Rule;
            m_blocks->addWidget(line);
            m_blockWidgets.append(line);
        }
        auto *block = new QWidget;
        auto *column = new QVBoxLayout(block);
        column->setContentsMargins(0, 8, 0, 8);
        auto *section = new InspectorSection(m_parameters, groups.at(i), script, block);
        section->setOpen(m_open.contains(section->name()));
        connect(section, &InspectorSection::toggleRequested, this, &InspectorView::toggle);
        column->addWidget(section);
        m_blocks->addWidget(block);
        m_blockWidgets.append(block);
        m_sections.append(section);
    }

    const bool open = script.has_value();
    m_presets->setVisible(open);
    m_footer->setVisible(open);
    m_empty->setVisible(open && m_parameters.schema().parameters.isEmpty());
    placeEmptySymbol();
}

void InspectorView::resetOpen(const QList<InspectorGroup> &groups)
{
    m_loaded.emplace(m_script.script());
    m_open.clear();
    if (!groups.isEmpty())
        m_open.insert(groups.first().name);
}

void InspectorView::toggle(const QString &name)
{
    if (!m_open.remove(name))
        m_open.insert(name);
    for (InspectorSection *section : std::as_const(m_sections)) {
        if (section->name() == name)
            section->setOpen(m_open.contains(name));
    }
}

void InspectorView::followValues()
{
    const int changed = m_parameters.changedCount();
    m_changed->setText(QString::number(changed) + QStringLiteral(" changed"));
    m_header->setVisible(changed > 0);
}

void InspectorView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeEmptySymbol();
}

void InspectorView::placeEmptySymbol()
{
    const QSize size = m_empty->sizeHint();
    m_empty->setGeometry(
        QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size));
    m_empty->raise();
}
