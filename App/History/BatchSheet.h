#pragma once

#include "WexaCore/Builds/BatchPlan.h"

#include <QDialog>
#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <optional>

class BatchModel;
class BatchRun;
class BuildsModel;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class ScriptParameters;
class SheetPresenter;

// The sheet that sets up a batch of the open script: up to four of its parameters to vary, the
// values of each as typed, and the count of builds they make. The rows are the sheet's own;
// parsing the values and the limits of a plan are the core's, whose sentences the sheet shows
// under its rows. Build hands the plan to the batch model and closes the sheet, after asking
// first for more than BatchValues::confirmAbove builds; a batch the model does not start while a
// build runs keeps the sheet open with the reason. Main thread only.
class BatchSheet : public QDialog
{
    Q_OBJECT

public:
    static inline const QString buildRunning
        = QStringLiteral("Cannot start the batch while a build runs. Start it again when the "
                         "build has finished.");

    // `batchRun` runs the batch the sheet plans.
    BatchSheet(BatchModel &batches, BatchRun &batchRun, const ScriptParameters &parameters,
        const BuildsModel &builds, QWidget *parent = nullptr);
    // Presents the sheet on the window while the batch model's `showBatch` is on.
    static SheetPresenter *present(BatchModel &batches, BatchRun &batchRun,
        const ScriptParameters &parameters, const BuildsModel &builds, QWidget *window);

    const std::optional<QString> &error() const { return m_error; }
    // The plan of the rows; throws the core's refusal.
    BatchPlan buildPlan() const;
    // Builds at once, or asks first for a large plan; nothing for rows that make no plan.
    void requestBuild();
    // The message of the question asked before a large batch.
    QString confirmation(const BatchPlan &plan) const;
    // The label of a parameter of the open script; "None" for any other name.
    QString label(const QString &name) const;
    // The question before a large batch while it is open.
    QMessageBox *question() const { return m_question; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    // One row as the user left it; an empty parameter means the row varies nothing.
    struct AxisDraft
    {
        QUuid id;
        QString parameter;
        QString text;
    };

    void start();
    // After a change of the rows: the error of the plan, then the rows and lines shown.
    void check();
    void rebuildRows();
    // Rows are replaced once the signal of the row that asked has returned.
    void rebuildLater();
    void follow();
    void choose(const QUuid &row, const QString &name);
    void edit(const QUuid &row, const QString &text);
    void remove(const QUuid &row);
    void add();
    void ask(const BatchPlan &plan);
    void runBatch(const BatchPlan &plan);
    std::optional<int> count() const;

    BatchModel &m_batches;
    BatchRun &m_batchRun;
    const ScriptParameters &m_parameters;
    const BuildsModel &m_builds;
    QList<AxisDraft> m_drafts;
    std::optional<QString> m_error;
    std::optional<BatchPlan> m_pending;
    QVBoxLayout *m_rows;
    QToolButton *m_add;
    QLabel *m_message;
    QPushButton *m_build;
    QPointer<QMessageBox> m_question;
};
