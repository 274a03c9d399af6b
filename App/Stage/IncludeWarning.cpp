/*
 * Shows the number of missing includes as a pill button and opens a popup that names them. The
 * popup is built anew at each opening and deleted when closed, so the pointer to it is also the
 * record of whether it is open.
 */
#include "App/Stage/IncludeWarning.h"

#include "App/Stage/Notice.h"
#include "App/Theme/ThemedLabel.h"
#include "WexaCore/Scripts/IncludeCheck.h"

#include <QFrame>
#include <QVBoxLayout>

IncludeWarning::IncludeWarning(const QStringList &files, QWidget *parent)
    : PillButton(Notice::face(Notice::Level::warning, QStringLiteral("puzzlepiece.extension"),
                     text(files.size())),
        0, parent)
    , m_files(files)
{
    connect(this, &QAbstractButton::clicked, this, &IncludeWarning::toggle);
}

// Only a count of exactly 1 takes the singular, so 0 reads "0 includes missing".
QString IncludeWarning::text(qsizetype count)
{
    return QString::number(count) + QStringLiteral(" include")
        + (count == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" missing");
}

void IncludeWarning::toggle()
{
    // The QPointer turns null once the closed list is deleted, however it was closed, so the next
    // click builds a new one.
    if (m_list) {
        m_list->close();
        return;
    }
    auto *list = new QFrame(this, Qt::Popup);
    list->setAttribute(Qt::WA_DeleteOnClose);
    // A click on the notice that closes the list must not open it again.
    list->setAttribute(Qt::WA_NoMouseReplay);
    list->setObjectName(QStringLiteral("includeList"));
    list->setFrameShape(QFrame::StyledPanel);
    // The fixed width gives the wrapped hint a line length to break at.
    list->setFixedWidth(520);
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    auto *lead = new ThemedLabel(Theme::Colors::textMuted, Theme::Fonts::sm(), list);
    lead->setText(QStringLiteral("Not next to the script, nor in a library folder:"));
    column->addWidget(lead);
    for (const QString &file : m_files) {
        auto *line = new ThemedLabel(Theme::Colors::text, Theme::Fonts::mono(), list);
        line->setText(file);
        line->setTextInteractionFlags(Qt::TextSelectableByMouse);
        column->addWidget(line);
    }
    auto *hint = new ThemedLabel(Theme::Colors::textSubtle, Theme::Fonts::xs(), list);
    hint->setText(IncludeCheck::whereToInstall());
    hint->setWordWrap(true);
    column->addWidget(hint);
    m_list = list;
    // Sized after all the labels are in. A popup is a window of its own, so its place, 4 below the
    // button, is given in screen coordinates.
    list->adjustSize();
    list->move(mapToGlobal(QPoint(0, height() + 4)));
    list->show();
}
