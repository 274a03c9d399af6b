#pragma once

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QUuid>

#include <functional>
#include <optional>
#include <utility>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace Theme {
struct Colour;
}

// The frame the agent's approval sheets share: 520 wide, the question at the top (a heading and
// a muted line that wraps), the request's details, and the two answers, the safe one at the
// leading edge, the other at the trailing edge filled with the window's accent. It closes only
// by an answer: Escape and the window's close button do nothing, no button is the default one
// and none has a shortcut, so a key meant for another window answers nothing. The safe answer
// holds the focus. Every text is plain, its hidden characters marked; the colours follow the
// appearance and the accent while the sheet is shown.
class ApprovalSheet : public QDialog
{
    Q_OBJECT

public:
    static constexpr int sheetWidth = 520;
    static constexpr int edge = 20;

    // The request the sheet answers.
    const QUuid &requestId() const { return m_request; }

public Q_SLOTS:
    // Only an answer closes the sheet.
    void reject() override;

protected:
    // `answer` hands the user's answer to the window model, for this request only. A sheet that
    // goes with its window unanswered answers false, so nothing is left waiting and nothing
    // happens unasked.
    ApprovalSheet(QUuid request, const QString &title, const QString &question,
        std::function<void(bool)> answer, QWidget *parent);
    ~ApprovalSheet() override;

    // The answer for the request of that id only, never for the one that waits after it: the
    // model's `answer` while `pending` still gives that request.
    template <typename Model, typename Request>
    static std::function<void(bool)> answerFor(Model &model, QUuid id,
        std::optional<Request> (Model::*pending)() const, void (Model::*answer)(bool))
    {
        return [guard = QPointer<Model>(&model), id, pending, answer](bool yes) {
            if (!guard)
                return;
            const std::optional<Request> shown = (guard.data()->*pending)();
            if (shown && shown->id == id)
                (guard.data()->*answer)(yes);
        };
    }

    // The width inside the margins.
    static constexpr int innerWidth() { return sheetWidth - 2 * edge; }
    // The column of the request's details, 8 apart, under the question.
    QVBoxLayout *details() const { return m_details; }
    // A line of the inner width in the details that wraps onto as many lines as it needs.
    QLabel *addLine(const QString &text, const QFont &font, const Theme::Colour &colour);
    // A labelled row of a path in the details: the label in the small font, the path in the
    // monospaced font, muted and selectable, in at most two lines shortened in its middle, whole
    // in its tooltip.
    QLabel *addPath(const QString &label, const QString &path, const QString &name);
    // The row of the answers under the details; the buttons are named for tests and views.
    void addAnswers(
        const QString &no, const QString &noName, const QString &yes, const QString &yesName);

    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void answer(bool yes);
    // Gives the label its text colour now and again whenever the appearance changes.
    void colour(QLabel *label, const Theme::Colour &token);
    void recolour();

    QUuid m_request;
    std::function<void(bool)> m_answer;
    QVBoxLayout *m_column = nullptr;
    QVBoxLayout *m_details = nullptr;
    QWidget *m_safe = nullptr;
    QPushButton *m_confirm = nullptr;
    QList<std::pair<QLabel *, const Theme::Colour *>> m_coloured;
};
