#include "App/Chat/CommandApprovalSheet.h"

#include "App/Chat/CommandSheets.h"
#include "App/Chat/CommandText.h"
#include "App/Chat/CommandView.h"
#include "App/Chat/PathLines.h"
#include "App/Studio/Approvals.h"
#include "App/Studio/Studio.h"
#include "App/Theme/Accent.h"
#include "App/Theme/SheetParts.h"
#include "App/Theme/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int edge = 20;

void setTextColour(QWidget *widget, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

QLabel *plainLabel(const QString &text, const QFont &font, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(font);
    return label;
}

// Marks of hidden characters in any text the sheet shows, not only in the command.
QString shown(const QString &text)
{
    QString result;
    for (const CommandText::Piece &piece : CommandText::visible(text))
        result += piece.text;
    return result;
}

QPushButton *button(const QString &text, const QString &name, QWidget *parent)
{
    auto *made = new QPushButton(text, parent);
    made->setObjectName(name);
    // Neither is ever the default button, so Return presses neither.
    made->setAutoDefault(false);
    made->setDefault(false);
    return made;
}

} // namespace

CommandApprovalSheet::CommandApprovalSheet(
    Approvals &approvals, CommandRequest request, QWidget *parent)
    : QDialog(parent)
    , m_approvals(&approvals)
    , m_request(std::move(request))
{
    setWindowTitle(QStringLiteral("Run this command?"));
    setFixedWidth(sheetWidth);
    const int inner = sheetWidth - 2 * edge;

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(edge, edge, edge, edge);
    column->setSpacing(16);
    column->setSizeConstraint(QLayout::SetFixedSize);

    auto *asking = new QVBoxLayout;
    asking->setSpacing(8);
    asking->addWidget(SheetParts::heading(windowTitle(), this));
    QLabel *question
        = plainLabel(CommandApprovalSheet::question(m_request), Theme::Fonts::base(), this);
    question->setObjectName(QStringLiteral("question"));
    question->setWordWrap(true);
    question->setFixedWidth(inner);
    setTextColour(question, Theme::Colors::textMuted);
    asking->addWidget(question);
    column->addLayout(asking);

    auto *details = new QVBoxLayout;
    details->setSpacing(8);
    details->addWidget(new CommandView(m_request.command, inner, this));
    const QString note = hiddenNote(m_request.command);
    if (!note.isEmpty()) {
        QLabel *warning = plainLabel(note, Theme::Fonts::sm(), this);
        warning->setObjectName(QStringLiteral("hidden"));
        warning->setWordWrap(true);
        warning->setFixedWidth(inner);
        setTextColour(warning, Theme::Colors::warningText);
        details->addWidget(warning);
    }
    auto *folderRow = new QHBoxLayout;
    folderRow->setSpacing(8);
    QLabel *folderLabel = plainLabel(QStringLiteral("Folder"), Theme::Fonts::sm(), this);
    folderRow->addWidget(folderLabel, 0, Qt::AlignTop);
    QLabel *folder = plainLabel(QString(), Theme::Fonts::mono(), this);
    folder->setObjectName(QStringLiteral("folder"));
    folder->setTextInteractionFlags(Qt::TextSelectableByMouse);
    setTextColour(folder, Theme::Colors::textMuted);
    const int folderWidth = inner - folderLabel->sizeHint().width() - folderRow->spacing();
    folder->setText(PathLines::fit(shown(m_request.folder), folder->fontMetrics(), folderWidth, 2));
    folder->setToolTip(m_request.folder);
    folderRow->addWidget(folder, 1);
    details->addLayout(folderRow);
    column->addLayout(details);

    auto *buttons = new QHBoxLayout;
    QPushButton *dontRun = button(QStringLiteral("Don't run"), QStringLiteral("dontRun"), this);
    QPushButton *run = button(QStringLiteral("Run"), QStringLiteral("run"), this);
    const QColor tint = Theme::accent();
    QPalette palette = run->palette();
    palette.setColor(QPalette::Button, tint);
    palette.setColor(QPalette::ButtonText, Accent::fg(tint));
    run->setPalette(palette);
    buttons->addWidget(dontRun);
    buttons->addStretch(1);
    buttons->addWidget(run);
    column->addLayout(buttons);
    m_dontRun = dontRun;

    // The answer closes the sheet through the window model, which clears the request.
    connect(dontRun, &QPushButton::clicked, this, [this] { answer(false); });
    connect(run, &QPushButton::clicked, this, [this] { answer(true); });
}

CommandApprovalSheet::~CommandApprovalSheet()
{
    answer(false);
}

void CommandApprovalSheet::answer(bool run)
{
    // Only this sheet's own request, never the one that waits after it.
    if (m_approvals && m_approvals->pendingCommand()
        && m_approvals->pendingCommand()->id == m_request.id)
        m_approvals->answerCommand(run);
}

QString CommandApprovalSheet::question(const CommandRequest &request)
{
    switch (request.asker) {
    case ToolCaller::Kind::chat:
        break;
    case ToolCaller::Kind::mcpClient:
        return QStringLiteral("An outside agent, connected through the MCP server, asked to run a "
                              "shell command in your project. Nothing has run yet.");
    }
    return QStringLiteral(
        "The agent in the chat asked to run a shell command in your project. Nothing has run yet.");
}

QString CommandApprovalSheet::hiddenNote(const QString &command)
{
    const int count = CommandText::hiddenCount(command);
    if (count == 0)
        return {};
    return count == 1
        ? QStringLiteral("This command holds a character that does not show as itself; it is "
                         "marked \u27E8U+\u2026\u27E9 where it stands. Read it with care.")
        : QStringLiteral("This command holds %1 characters that do not show as themselves; each "
                         "is marked \u27E8U+\u2026\u27E9 where it stands. Read it with care.")
              .arg(count);
}

void CommandApprovalSheet::reject() { }

void CommandApprovalSheet::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The safe answer holds the focus, so Space on a sheet that appeared under the hands runs
    // nothing.
    m_dontRun->setFocus(Qt::OtherFocusReason);
}

CommandSheets *CommandApprovalSheet::present(Studio &studio, QWidget *window)
{
    return new CommandSheets(studio.approvals(), window);
}
