/*
 * Keeps one draft per row and derives what the sheet shows from those drafts. rebuildRows() makes
 * the row widgets, check() tries the plan and stores its refusal, and follow() sets the count, the
 * message and the buttons. Row signals find their draft by id and change it; typing then runs
 * check() alone, while changes to the set of rows or their parameters rebuild the widgets first. A
 * plan is built afresh whenever it is needed, and a build request carries it to runBatch(),
 * directly or through the question of ask().
 */
#include "App/History/BatchSheet.h"

#include "App/History/BatchAxisRow.h"
#include "App/Studio/BatchModel.h"
#include "App/Studio/BatchRun.h"
#include "App/Studio/BuildsModel.h"
#include "App/Studio/ScriptParameters.h"
#include "App/Theme/SheetParts.h"
#include "App/Theme/SheetPresenter.h"
#include "App/Theme/Symbols.h"
#include "App/Theme/Theme.h"

#include "WexaCore/Builds/BatchFormat.h"
#include "WexaCore/Builds/BatchValues.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

BatchSheet::BatchSheet(BatchModel &batches, BatchRun &batchRun, const ScriptParameters &parameters,
    const BuildsModel &builds, QWidget *parent)
    : QDialog(parent)
    , m_batches(batches)
    , m_batchRun(batchRun)
    , m_parameters(parameters)
    , m_builds(builds)
    , m_drafts {{QUuid::createUuid(), QString(), QString()}}
{
    setWindowTitle(QStringLiteral("Batch"));
    setFixedWidth(420);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);

    auto *heading = new QVBoxLayout;
    heading->setSpacing(4);
    heading->addWidget(SheetParts::heading(QStringLiteral("Batch"), this));
    heading->addWidget(
        SheetParts::note(QStringLiteral("Build every combination into one stack."), this));
    column->addLayout(heading);

    auto *block = new QVBoxLayout;
    block->setSpacing(12);
    m_rows = new QVBoxLayout;
    m_rows->setSpacing(12);
    block->addLayout(m_rows);
    m_add = new QToolButton(this);
    m_add->setObjectName(QStringLiteral("add"));
    m_add->setAutoRaise(true);
    m_add->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_add->setIcon(Symbols::icon(QStringLiteral("plus")));
    m_add->setText(QStringLiteral("Add parameter"));
    m_add->setFont(Theme::Fonts::sm());
    SheetParts::setTextColour(m_add, Theme::Colors::textMuted);
    connect(m_add, &QToolButton::clicked, this, &BatchSheet::add);
    block->addWidget(m_add, 0, Qt::AlignLeft);
    column->addLayout(block);

    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("message"));
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    m_message->setFont(Theme::Fonts::sm());
    column->addWidget(m_message);

    // The button gets no text here because follow() writes it together with the count.
    m_build = SheetParts::buttons(this, column, QString());
    m_build->setMinimumWidth(80);
    connect(m_build, &QPushButton::clicked, this, &BatchSheet::requestBuild);

    // These calls need every widget above to exist. start() may return without doing anything, so
    // the rows and the lines are set up before it.
    rebuildRows();
    follow();
    start();
}

SheetPresenter *BatchSheet::present(BatchModel &batches, BatchRun &batchRun,
    const ScriptParameters &parameters, const BuildsModel &builds, QWidget *window)
{
    // The callbacks hold references, so the models and the parameters must outlive the presenter.
    // The first reads the switch that asks for the sheet, the second turns it off and the third
    // makes a new sheet, so drafts do not carry over from one sheet to the next.
    auto *presenter = new SheetPresenter(window,
        {[&batches] { return batches.showBatch(); }, [&batches] { batches.setShowBatch(false); },
            [&batches, &batchRun, &parameters, &builds](QWidget *parent) {
                return new BatchSheet(batches, batchRun, parameters, builds, parent);
            }});
    connect(&batches, &BatchModel::showBatchChanged, presenter, &SheetPresenter::follow);
    return presenter;
}

BatchPlan BatchSheet::buildPlan() const
{
    const QList<Parameter> parameters = m_batches.parameters();
    QList<BatchPlan::Axis> axes;
    // Rows that vary nothing, and rows whose parameter the script no longer has, are left out and
    // are no error. A row with "10, 20" beside a row on "None" gives a plan with one axis.
    for (const AxisDraft &draft : m_drafts) {
        if (draft.parameter.isEmpty())
            continue;
        const auto parameter = std::find_if(parameters.cbegin(), parameters.cend(),
            [&draft](const Parameter &p) { return p.name == draft.parameter; });
        if (parameter == parameters.cend())
            continue;
        axes.append({draft.parameter, BatchValues::parse(draft.text, *parameter)});
    }
    // The current values of the script's parameters go in beside the axes.
    return BatchPlan(std::move(axes), m_parameters.values());
}

std::optional<int> BatchSheet::count() const
{
    // A refusal becomes an empty count and its sentence is dropped; check() is what keeps the
    // sentence.
    try {
        return buildPlan().count();
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

void BatchSheet::start()
{
    const bool chosen = std::any_of(m_drafts.cbegin(), m_drafts.cend(),
        [](const AxisDraft &draft) { return !draft.parameter.isEmpty(); });
    const QList<Parameter> parameters = m_batches.parameters();
    // Fills the first row only while no row has a parameter, so a choice is not overwritten. A
    // script without parameters leaves the row at "None".
    if (chosen || parameters.isEmpty())
        return;
    m_drafts.first().parameter = parameters.first().name;
    m_drafts.first().text = BatchValues::suggestion(parameters.first());
    rebuildRows();
    check();
}

void BatchSheet::check()
{
    // The plan is built only to learn whether it is refused. Success also clears an older error,
    // including the one runBatch() sets.
    try {
        (void)buildPlan();
        m_error.reset();
    } catch (const std::exception &error) {
        m_error = QString::fromUtf8(error.what());
    }
    follow();
}

void BatchSheet::follow()
{
    const std::optional<int> builds = count();
    // A refused plan reads "Build 0" on a disabled button.
    m_build->setText(QStringLiteral("Build ") + QString::number(builds.value_or(0)));
    m_build->setEnabled(builds.has_value());
    const qsizetype offered = m_batches.parameters().size();
    // Each row needs a parameter of its own, so a script with two parameters hides the button once
    // there are two rows, even below the limit on axes.
    m_add->setVisible(m_drafts.size() < BatchValues::maxAxes && m_drafts.size() < offered);

    std::optional<QString> message;
    // A stored error goes before the count. After a refused start the plan itself is still valid,
    // so the error shows while Build stays enabled for another try.
    if (m_error) {
        message = *m_error;
        SheetParts::setTextColour(m_message, Theme::Colors::dangerText);
    } else if (builds) {
        // The plan can be built again for its name because count() has just built it from the same
        // drafts.
        message = *builds == 1 ? QStringLiteral("1 build")
                               : QString::number(*builds) + QStringLiteral(" builds in “")
                + buildPlan().name() + QStringLiteral("”");
        SheetParts::setTextColour(m_message, Theme::Colors::textMuted);
    }
    m_message->setText(message.value_or(QString()));
    m_message->setVisible(message.has_value());
    // The width is fixed; the height follows the rows and the message.
    layout()->activate();
    adjustSize();
}

void BatchSheet::rebuildRows()
{
    // The old rows are deleted at once, so a slot called by a row's own signal must not come here
    // directly but through rebuildLater().
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QList<Parameter> parameters = m_batches.parameters();
    for (qsizetype index = 0; index < m_drafts.size(); ++index) {
        const AxisDraft &draft = m_drafts.at(index);
        BatchAxisRow::Look look;
        look.first = index == 0;
        look.label = label(draft.parameter);
        look.chosen = !draft.parameter.isEmpty();
        look.text = draft.text;
        // The last remaining row cannot be removed, so the sheet keeps at least one draft.
        look.removable = m_drafts.size() >= 2;
        for (const Parameter &parameter : parameters) {
            // A parameter used by another row is withheld, but a row's own stays in its menu. With
            // rows on width and height in a script that also has depth, the first menu offers
            // width and depth.
            const bool taken
                = std::any_of(m_drafts.cbegin(), m_drafts.cend(), [&](const AxisDraft &other) {
                      return other.id != draft.id && other.parameter == parameter.name;
                  });
            if (!taken)
                look.choices.append({parameter.name, parameter.label()});
        }
        auto *row = new BatchAxisRow(look, this);
        row->setObjectName(QStringLiteral("axis") + QString::number(index));
        // The handlers capture a copy of the id. An index would point to another row after a
        // removal, and a reference into the list would not survive its changes.
        const QUuid id = draft.id;
        connect(row, &BatchAxisRow::chosen, this,
            [this, id](const QString &name) { choose(id, name); });
        connect(row, &BatchAxisRow::textEdited, this,
            [this, id](const QString &text) { edit(id, text); });
        connect(row, &BatchAxisRow::removeAsked, this, [this, id] { remove(id); });
        connect(row, &BatchAxisRow::returnPressed, this, &BatchSheet::requestBuild);
        m_rows->addWidget(row);
        // A row added to a shown sheet would otherwise appear only after the next event round.
        row->show();
    }
}

void BatchSheet::choose(const QUuid &row, const QString &name)
{
    for (AxisDraft &draft : m_drafts) {
        if (draft.id != row)
            continue;
        draft.parameter = name;
        // Any choice discards the typed values, even when the same parameter is chosen again. The
        // empty name of "None" matches no parameter, so its text stays empty.
        draft.text.clear();
        const QList<Parameter> parameters = m_batches.parameters();
        const auto parameter = std::find_if(parameters.cbegin(), parameters.cend(),
            [&name](const Parameter &p) { return p.name == name; });
        if (parameter != parameters.cend())
            draft.text = BatchValues::suggestion(*parameter);
    }
    // The menu that asked is among the rows replaced; it goes once its signal has returned.
    rebuildLater();
}

void BatchSheet::rebuildLater()
{
    // The queued call runs from the event loop, after the signal's handlers have returned, and is
    // dropped if the sheet is destroyed first. It reads the drafts only then, so it shows their
    // latest state.
    QMetaObject::invokeMethod(
        this,
        [this] {
            rebuildRows();
            check();
        },
        Qt::QueuedConnection);
}

void BatchSheet::edit(const QUuid &row, const QString &text)
{
    // Until a queued rebuild runs, a removed row still exists; its id then matches no draft and
    // its text is ignored. The rows are not rebuilt for typing, which would replace the field
    // under the caret.
    for (AxisDraft &draft : m_drafts) {
        if (draft.id == row)
            draft.text = text;
    }
    check();
}

void BatchSheet::remove(const QUuid &row)
{
    m_drafts.removeIf([&row](const AxisDraft &draft) { return draft.id == row; });
    rebuildLater();
}

void BatchSheet::add()
{
    if (m_drafts.size() >= BatchValues::maxAxes)
        return;
    m_drafts.append({QUuid::createUuid(), QString(), QString()});
    // The button is not one of the rows, so they can be replaced directly here. The new row starts
    // at "None" and adds no axis until a parameter is chosen.
    rebuildRows();
    check();
}

QString BatchSheet::label(const QString &name) const
{
    for (const Parameter &parameter : m_batches.parameters()) {
        if (parameter.name == name)
            return parameter.label();
    }
    return QStringLiteral("None");
}

void BatchSheet::requestBuild()
{
    // The Return key gets here even while the Build button is disabled, so the plan is tried again
    // and a refusal ends the request.
    std::optional<BatchPlan> plan;
    try {
        plan = buildPlan();
    } catch (const std::exception &) {
        return;
    }
    // A plan of exactly confirmAbove builds still runs without a question.
    if (plan->count() <= BatchValues::confirmAbove)
        runBatch(*plan);
    else
        ask(*plan);
}

QString BatchSheet::confirmation(const BatchPlan &plan) const
{
    const QString count = QString::number(plan.count());
    const QString opening = QStringLiteral("Every piece is a full build, one after another. ");
    const std::optional<double> average = m_batches.averageBuildSeconds();
    if (!average)
        return opening + QStringLiteral("This one has ") + count
            + QStringLiteral(" pieces and can take a while.");
    // The clock counts whole seconds: a time it would show as 0:00 is said in words.
    const auto about = [](double seconds) {
        const QString clock = BatchFormat::clock(seconds);
        return clock == QLatin1String("0:00") ? QStringLiteral("under a second")
                                              : QStringLiteral("about ") + clock;
    };
    // The total is worked out from the unrounded average: at 0.4 seconds a piece reads "under a
    // second", yet 50 pieces are counted as 20 seconds.
    return opening + QStringLiteral("At ") + about(*average) + QStringLiteral(" per piece, ")
        + count + QStringLiteral(" pieces is ") + about(*average * plan.count())
        + QStringLiteral(".");
}

void BatchSheet::ask(const BatchPlan &plan)
{
    // open() returns before the user answers, so the plan waits in a member. It is the plan as it
    // was when the question was asked.
    m_pending = plan;
    auto *question = new QMessageBox(this);
    // The box deletes itself when closed, and the guarded pointer in m_question then becomes null
    // by itself.
    question->setAttribute(Qt::WA_DeleteOnClose);
    question->setWindowModality(Qt::WindowModal);
    question->setTextFormat(Qt::PlainText);
    question->setText(
        QStringLiteral("Build ") + QString::number(plan.count()) + QStringLiteral(" pieces?"));
    question->setInformativeText(confirmation(plan));
    question->addButton(QMessageBox::Cancel);
    QPushButton *build = question->addButton(QStringLiteral("Build"), QMessageBox::AcceptRole);
    question->setDefaultButton(build);
    connect(question, &QMessageBox::finished, this, [this, question, build] {
        // The waiting plan is taken out whatever the answer, so a cancelled one does not stay
        // behind.
        std::optional<BatchPlan> pending = std::exchange(m_pending, std::nullopt);
        // The clicked button decides; leaving the question by Cancel or Escape builds nothing.
        if (question->clickedButton() == build && pending)
            runBatch(*pending);
    });
    m_question = question;
    question->open();
}

void BatchSheet::runBatch(const BatchPlan &plan)
{
    // The plan is handed over first and the outcome read afterwards. Only the absence of progress
    // together with a status of building keeps the sheet open.
    m_batchRun.run(plan);
    // The model starts a batch, or refuses it, before it returns.
    if (!m_batches.progress() && m_builds.status().is(StudioStatus::Case::building)) {
        // The message is set directly and shown with follow(); check() would find the plan valid
        // and clear it. It stays until the next change of a row.
        m_error = buildRunning;
        follow();
        return;
    }
    accept();
}

void BatchSheet::keyPressEvent(QKeyEvent *event)
{
    // Return and the keypad's Enter are handled here because QDialog would click its default
    // button for them. Other keys, such as Escape, keep the dialog's own handling.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        requestBuild();
        return;
    }
    QDialog::keyPressEvent(event);
}
