/*
 * Lays out the two buttons and keeps them in step with the models. Each model signal leads to
 * follow(), which gathers the whole state anew, has BuildBarLook::of() decide and copies the
 * result onto the buttons. Presses go the other way: the build button calls the builds model,
 * while the batch button only emits a signal for the owner to act on.
 */
#include "App/Inspector/BuildBar.h"

#include "App/Inspector/BuildBarLook.h"
#include "App/Inspector/BuildButton.h"
#include "App/Studio/BuildsModel.h"
#include "App/Studio/ScriptModel.h"
#include "App/Studio/ScriptParameters.h"
#include "App/Theme/Symbols.h"

#include <QHBoxLayout>
#include <QPushButton>

#include <algorithm>

BuildBar::BuildBar(BuildsModel &builds, const ScriptModel &script,
    const ScriptParameters &parameters, QWidget *parent)
    : QWidget(parent)
    , m_builds(builds)
    , m_script(script)
    , m_parameters(parameters)
    , m_build(new BuildButton(this))
    , m_batch(new QPushButton(QStringLiteral("Batch…"), this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(8);
    // The stretch of 1 gives the build button all the spare width; the batch button, at 0, keeps
    // its own.
    row->addWidget(m_build, 1, Qt::AlignVCenter);
    row->addWidget(m_batch, 0, Qt::AlignVCenter);
    m_build->setIcon(Symbols::icon(QStringLiteral("hammer.fill")));
    m_build->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_batch->setMinimumHeight(BuildButton::largeHeight);
    connect(m_build, &QPushButton::clicked, this, &BuildBar::build);
    connect(m_batch, &QPushButton::clicked, this, &BuildBar::batchSheetRequested);

    connect(&builds, &BuildsModel::statusChanged, this, &BuildBar::follow);
    connect(&builds, &BuildsModel::currentRunChanged, this, &BuildBar::follow);
    connect(&parameters, &ScriptParameters::valuesChanged, this, &BuildBar::follow);
    connect(&script, &ScriptModel::sessionChanged, this, &BuildBar::follow);
    connect(&parameters, &ScriptParameters::schemaChanged, this, &BuildBar::follow);
    // No signal has fired yet, so the first look is set by hand.
    follow();
}

void BuildBar::follow()
{
    // With no parameters, or with vectors alone, batchable below comes out false; a single
    // parameter of another kind makes it true.
    const QList<Parameter> &parameters = m_parameters.schema().parameters;
    BuildBarLook::State state;
    state.status = m_builds.status();
    state.valuesDirty = m_builds.valuesDirty();
    state.sourceDirty = m_script.sourceDirty();
    // A batch varies every kind of parameter but vectors.
    state.batchable = std::any_of(parameters.cbegin(), parameters.cend(),
        [](const Parameter &p) { return p.kind.type() != ParamKind::Type::vector; });
    const BuildBarLook look = BuildBarLook::of(state);
    m_build->setText(look.buildTitle);
    m_build->setProminent(look.prominent);
    m_build->setToolTip(look.buildHelp);
    m_build->setEnabled(look.buildEnabled);
    m_batch->setToolTip(look.batchHelp);
    m_batch->setEnabled(look.batchEnabled);
}

// Build and Rebuild are only titles: both come here and ask for the same final build.
void BuildBar::build()
{
    m_builds.buildFinal();
}
