/*
 * Builds the conflict dialog in its constructor and leads both of its buttons into one exit. The
 * explanation, the diff and the notes are laid out once from the conflict handed in; nothing
 * refreshes them afterwards, so what is shown stays what it was when the sheet was made. A click
 * goes to answer(), which closes the dialog and then passes the choice to the model. reject() and
 * closeEvent() are overridden to do nothing else, which leaves accept() as the way out.
 */
#include "App/Editor/ConflictSheet.h"

#include "App/Studio/ScriptModel.h"
#include "App/Theme/Accent.h"
#include "App/Theme/Theme.h"

#include "WexaCore/Scripts/SourceAnswer.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Makes a small wrapped label owned by the parent. Plain text is set because a label otherwise
// guesses the format and could take characters of its text for markup.
QLabel *note(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(Theme::Fonts::xs());
    label->setStyleSheet(
        QStringLiteral("color: %1;").arg(QColor(Theme::Colors::textSubtle).name()));
    return label;
}

} // namespace

// The conflict is copied, so the sheet keeps its own even if the model drops its one while
// handling the answer. The model is held by reference and must outlive the sheet.
ConflictSheet::ConflictSheet(const SourceConflict &conflict, ScriptModel &model, QWidget *parent)
    : QDialog(parent)
    , m_conflict(conflict)
    , m_model(model)
{
    setWindowModality(Qt::WindowModal);
    setFixedSize(560, 420);
    setWindowTitle(QFileInfo(conflict.path).fileName());

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);

    auto *heading = new QVBoxLayout;
    heading->setSpacing(4);
    auto *title = new QLabel(
        QFileInfo(conflict.path).fileName() + QStringLiteral(" changed on disk"), this);
    title->setObjectName(QStringLiteral("title"));
    // A file name may hold characters that look like markup, such as "<b>"; as plain text they
    // show as they are.
    title->setTextFormat(Qt::PlainText);
    QFont titleFont = Theme::Fonts::xl();
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    heading->addWidget(title);
    auto *explanation = new QLabel(QStringLiteral("Another program saved this file while your text "
                                                  "had unsaved changes. Choose the text to keep."),
        this);
    explanation->setTextFormat(Qt::PlainText);
    explanation->setWordWrap(true);
    explanation->setFont(Theme::Fonts::sm());
    explanation->setStyleSheet(
        QStringLiteral("color: %1;").arg(QColor(Theme::Colors::textMuted).name()));
    heading->addWidget(explanation);
    layout->addLayout(heading);

    auto *diff = new QPlainTextEdit(this);
    diff->setObjectName(QStringLiteral("diff"));
    diff->setReadOnly(true);
    // setReadOnly() sets the interaction flags itself, so this has to come after it. It adds
    // selecting with the keyboard, for copying from the diff.
    diff->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    const QString changes = conflict.diskDiff();
    // Lines of a diff keep their columns; texts too long to diff give one sentence, which wraps.
    if (changes.contains(QLatin1Char('\n'))) {
        diff->setLineWrapMode(QPlainTextEdit::NoWrap);
    } else {
        diff->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        diff->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    diff->setFont(Theme::Fonts::mono());
    diff->document()->setDocumentMargin(8);
    diff->setPlainText(changes);
    diff->setStyleSheet(
        QStringLiteral("QPlainTextEdit { background: %1; color: %2; border: 1px "
                       "solid %3; border-radius: 8px; }")
            .arg(QColor(Theme::Colors::surface).name(), QColor(Theme::Colors::text).name(),
                QColor(Theme::Colors::borderSubtle).name()));
    // The stretch of 1 gives the diff the height that the other rows of the fixed-size window
    // leave over.
    layout->addWidget(diff, 1);

    auto *answers = new QHBoxLayout;
    answers->setSpacing(12);
    answers->addWidget(
        note(QStringLiteral("This is what changed on disk, not your own edits."), this));
    answers->addStretch(1);
    auto *theirs = new QPushButton(QStringLiteral("Take Theirs"), this);
    theirs->setObjectName(QStringLiteral("takeTheirs"));
    // Buttons in a dialog are auto-default, so one that gains the focus becomes the default.
    // Turning that off here leaves the role with Keep Mine, the answer that discards nothing.
    theirs->setAutoDefault(false);
    auto *mine = new QPushButton(QStringLiteral("Keep Mine"), this);
    mine->setObjectName(QStringLiteral("keepMine"));
    mine->setDefault(true);
    const QColor accent = Theme::accent();
    mine->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; "
                                       "border-radius: 5px; padding: 4px 12px; }")
                            .arg(accent.name(), Accent::fg(accent).name()));
    answers->addWidget(theirs);
    answers->addWidget(mine);
    layout->addLayout(answers);
    layout->addWidget(note(QStringLiteral("Keep Mine keeps your unsaved text in the pane. Press "
                                          "Ctrl+S to write it over the disk."),
        this));

    connect(theirs, &QPushButton::clicked, this, [this] { answer(int(SourceAnswer::takeTheirs)); });
    connect(mine, &QPushButton::clicked, this, [this] { answer(int(SourceAnswer::keepMine)); });
}

// Takes the answer as an int, so the header need not name SourceAnswer. The sheet is closed before
// the model is told, so whatever the model does in reply happens with this dialog already out of
// the way.
void ConflictSheet::answer(int answer)
{
    accept();
    m_model.resolveSourceConflict(SourceAnswer(answer));
}

void ConflictSheet::reject()
{
    // Neither Escape nor the window's close button may leave the question unanswered.
}

// An ignored close event keeps the window open. A call of close() from other code is turned down
// the same way, so code that means to end the sheet has to go through accept(), as answer() does.
void ConflictSheet::closeEvent(QCloseEvent *event)
{
    event->ignore();
}
