/*
 * Shows findings as a popup list of clickable rows, with a button to request a fix when there are
 * errors. The constructor does all the work: it builds the rows while noting the widest, then
 * settles one width for the popup and a height for each row. A click closes the popup first and
 * then emits the signal that carries the choice.
 */
#include "App/Editor/FindingsPopup.h"

#include "App/Theme/Symbols.h"
#include "App/Theme/Theme.h"

#include "WexaCore/Support/NumberText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The widest the list grows; longer messages wrap.
constexpr int widestList = 360;

QString colourSheet(const QColor &colour)
{
    return QStringLiteral("color: %1;").arg(colour.name());
}

} // namespace

FindingsPopup::FindingsPopup(const QList<ScadFinding> &findings, QWidget *parent)
    : QFrame(parent, Qt::Popup)
{
    setObjectName(QStringLiteral("findings"));
    // Closing deletes the popup, so it must be created with new and not used after it closes. The
    // deletion waits for the event loop, which is why the click handlers can still emit after
    // close().
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameShape(QFrame::StyledPanel);
    auto *list = new QVBoxLayout(this);
    list->setContentsMargins(12, 12, 12, 12);
    list->setSpacing(4);
    // A wrapped label sizes itself for a width it guesses, which cuts its lines in a row of
    // another width: the rows are measured on one line, the popup takes the widest (up to its
    // limit) and each row the height its message wraps to at that width.
    QList<QWidget *> rows;
    int widest = 0;
    for (const ScadFinding &finding : findings) {
        auto *row = new QPushButton(this);
        row->setFlat(true);
        // A finding without a line has nowhere to lead, so its row is shown but cannot be clicked.
        row->setEnabled(finding.line.has_value());
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(4, 2, 4, 2);
        rowLayout->setSpacing(8);
        rowLayout->addWidget(
            dot(finding.severity == ScadFinding::Severity::error ? Theme::Colors::danger
                                                                 : Theme::Colors::warning,
                row));
        if (finding.line) {
            auto *number = new QLabel(NumberText::format(*finding.line), row);
            number->setFont(Theme::Fonts::mono());
            number->setStyleSheet(colourSheet(Theme::Colors::textMuted));
            rowLayout->addWidget(number);
        }
        auto *message = new QLabel(finding.message, row);
        message->setTextFormat(Qt::PlainText);
        message->setFont(Theme::Fonts::sm());
        message->setStyleSheet(colourSheet(Theme::Colors::text));
        rowLayout->addWidget(message, 1);
        // Measured before word wrap is turned on below: the hint must be that of the message on
        // one line.
        widest = std::max(widest, rowLayout->sizeHint().width());
        message->setWordWrap(true);
        rows.append(row);
        const std::optional<int> line = finding.line;
        connect(row, &QPushButton::clicked, this, [this, line] {
            close();
            if (line)
                Q_EMIT lineChosen(*line);
        });
        list->addWidget(row);
    }
    if (anyError(findings)) {
        auto *divider = new QFrame(this);
        divider->setFrameShape(QFrame::HLine);
        list->addWidget(divider);
        auto *fix = new QPushButton(Symbols::icon(QStringLiteral("wand.and.stars")),
            QStringLiteral("Fix with agent"), this);
        fix->setObjectName(QStringLiteral("fixWithAgent"));
        fix->setFlat(true);
        fix->setFont(Theme::Fonts::sm());
        fix->setStyleSheet(colourSheet(Theme::accent()));
        // The findings are captured by value, since the caller's list may be gone by the time of
        // the click.
        connect(fix, &QPushButton::clicked, this, [this, findings] {
            close();
            Q_EMIT fixRequested(findings);
        });
        list->addWidget(fix);
        widest = std::max(widest, fix->sizeHint().width());
    }
    const QMargins margins = list->contentsMargins();
    const int around = margins.left() + margins.right() + 2 * frameWidth();
    // With a frame of 1, `around` is 12 + 12 + 2 = 26. Rows at most 200 wide give a popup of 226;
    // rows of 500 would give 526, which is cut to 360 and leaves 334 for each row, so the long
    // messages wrap.
    const int width = std::min(widestList, widest + around);
    for (QWidget *row : std::as_const(rows))
        row->setFixedHeight(row->layout()->totalHeightForWidth(width - around));
    setFixedWidth(width);
    // Comes last, since the popup's height follows from the row heights and the width fixed above.
    adjustSize();
}

// A radius of half the side makes the 6 by 6 square a round dot. The parent owns the label.
QLabel *FindingsPopup::dot(const QColor &colour, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setFixedSize(6, 6);
    label->setStyleSheet(QStringLiteral("background: %1; border-radius: 3px;").arg(colour.name()));
    return label;
}
