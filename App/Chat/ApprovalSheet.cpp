/*
 * Builds a dialog that asks one question and passes a yes or no to a callback, which is left to
 * have the sheet closed. The constructor makes the heading, the question and an empty details
 * column; a subclass then fills that column with addLine and addPath and puts the buttons under it
 * with addAnswers. Both buttons and the destructor go through answer(). Coloured labels are listed
 * with their colour tokens, and recolour() walks that list when a label is added, the buttons are
 * made or the application's palette changes.
 */
#include "App/Chat/ApprovalSheet.h"

#include "App/Chat/CommandText.h"
#include "App/Chat/PathLines.h"
#include "App/Theme/Accent.h"
#include "App/Theme/SheetParts.h"
#include "App/Theme/Theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Marks of hidden characters in any text the sheet shows, not only in a command.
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

ApprovalSheet::ApprovalSheet(QUuid request, const QString &title, const QString &question,
    std::function<void(bool)> answer, QWidget *parent)
    : QDialog(parent)
    , m_request(request)
    , m_answer(std::move(answer))
{
    setWindowTitle(title);
    setFixedWidth(sheetWidth);

    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(edge, edge, edge, edge);
    m_column->setSpacing(16);
    // The dialog follows its layout's size hint, so rows added after this constructor still make
    // the sheet taller.
    m_column->setSizeConstraint(QLayout::SetFixedSize);

    auto *asking = new QVBoxLayout;
    asking->setSpacing(8);
    QLabel *heading = SheetParts::heading(shown(title), this);
    heading->setObjectName(QStringLiteral("title"));
    asking->addWidget(heading);
    QLabel *line = SheetParts::plainLabel(question, Theme::Fonts::base(), this);
    line->setObjectName(QStringLiteral("question"));
    line->setWordWrap(true);
    line->setFixedWidth(innerWidth());
    colour(line, Theme::Colors::textMuted);
    asking->addWidget(line);
    m_column->addLayout(asking);

    m_details = new QVBoxLayout;
    m_details->setSpacing(8);
    m_column->addLayout(m_details);
}

ApprovalSheet::~ApprovalSheet()
{
    // Runs after a button's answer too, so the callback can get true and then false. One made by
    // answerFor drops the second call once its request is no longer pending.
    answer(false);
}

QLabel *ApprovalSheet::addLine(const QString &text, const QFont &font, const Theme::Colour &token)
{
    QLabel *line = SheetParts::plainLabel(text, font, this);
    line->setWordWrap(true);
    line->setFixedWidth(innerWidth());
    colour(line, token);
    m_details->addWidget(line);
    return line;
}

QLabel *ApprovalSheet::addPath(const QString &label, const QString &path, const QString &name)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    QLabel *caption = SheetParts::plainLabel(label, Theme::Fonts::sm(), this);
    row->addWidget(caption, 0, Qt::AlignTop);
    QLabel *value = SheetParts::plainLabel(QString(), Theme::Fonts::mono(), this);
    value->setObjectName(name);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    colour(value, Theme::Colors::textMuted);
    // The path gets what the caption and the gap leave of the inner width: 520 - 2 * 20 is 480, so
    // a caption 60 wide leaves 480 - 60 - 8 = 412.
    const int width = innerWidth() - caption->sizeHint().width() - row->spacing();
    value->setText(PathLines::fit(shown(path), value->fontMetrics(), width, 2));
    value->setToolTip(path);
    row->addWidget(value, 1);
    m_details->addLayout(row);
    return value;
}

void ApprovalSheet::addAnswers(
    const QString &no, const QString &noName, const QString &yes, const QString &yesName)
{
    auto *row = new QHBoxLayout;
    QPushButton *safe = button(no, noName, this);
    QPushButton *confirm = button(yes, yesName, this);
    m_confirm = confirm;
    // Comes after m_confirm is set, since recolour() skips the button while that is null.
    recolour();
    row->addWidget(safe);
    row->addStretch(1);
    row->addWidget(confirm);
    m_column->addLayout(row);
    m_safe = safe;
    // The answer closes the sheet through the window model, which clears the request.
    connect(safe, &QPushButton::clicked, this, [this] { answer(false); });
    connect(confirm, &QPushButton::clicked, this, [this] { answer(true); });
}

void ApprovalSheet::answer(bool yes)
{
    // Calling an empty std::function throws, so a sheet without a callback ignores its answers.
    if (m_answer)
        m_answer(yes);
}

void ApprovalSheet::colour(QLabel *label, const Theme::Colour &token)
{
    // Only the token's address is kept, so the token must outlive the sheet, and the label must
    // not be deleted before it.
    m_coloured.append({label, &token});
    recolour();
}

void ApprovalSheet::recolour()
{
    for (const auto &[label, token] : std::as_const(m_coloured)) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, *token);
        label->setPalette(palette);
    }
    if (m_confirm) {
        const QColor tint = Theme::accent();
        QPalette palette = m_confirm->palette();
        palette.setColor(QPalette::Button, tint);
        palette.setColor(QPalette::ButtonText, Accent::fg(tint));
        m_confirm->setPalette(palette);
    }
}

// QDialog sends both Escape and its close event here. As the dialog is still visible afterwards,
// it ignores the close event and the sheet stays.
void ApprovalSheet::reject() { }

void ApprovalSheet::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The safe answer holds the focus, so Space on a sheet that appeared under the hands answers
    // nothing that acts.
    if (m_safe)
        m_safe->setFocus(Qt::OtherFocusReason);
}

void ApprovalSheet::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // The setPalette calls in recolour() raise PaletteChange on the labels, not this
    // application-wide event, so they cannot set off another pass.
    if (event->type() == QEvent::ApplicationPaletteChange)
        recolour();
}
