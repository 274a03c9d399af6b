/*
 * Builds the whole row once, in the constructor, from the look it is given, and has no method that
 * updates it later, so showing another parameter means making a new row. What the user does leaves
 * only through signals; the typed text has to be kept by the receiver if it is to outlive the row.
 */
#include "App/History/BatchAxisRow.h"

#include "App/Theme/Symbols.h"
#include "App/Theme/Theme.h"
#include "App/Theme/ThemedLabel.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

BatchAxisRow::BatchAxisRow(const Look &look, QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    auto *line = new QHBoxLayout;
    line->setSpacing(8);
    auto *lead = new ThemedLabel(Theme::Colors::textMuted, Theme::Fonts::sm(), this);
    lead->setText(look.first ? QStringLiteral("Vary") : QStringLiteral("and"));
    lead->setFixedWidth(32);
    line->addWidget(lead);

    m_menu = new QToolButton(this);
    m_menu->setObjectName(QStringLiteral("parameter"));
    m_menu->setAutoRaise(true);
    m_menu->setPopupMode(QToolButton::InstantPopup);
    m_menu->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_menu->setFont(Theme::Fonts::sm());
    m_menu->setText(look.label);
    m_menu->setToolTip(QStringLiteral("Which parameter to vary"));
    auto *menu = new QMenu(m_menu);
    connect(menu->addAction(QStringLiteral("None")), &QAction::triggered, this,
        [this] { Q_EMIT chosen(QString()); });
    menu->addSeparator();
    for (const Choice &choice : look.choices) {
        QString text = choice.label;
        // A single ampersand in an action's text marks a keyboard shortcut, so "a&b" is passed as
        // "a&&b" to show as "a&b". The replacement works in place, hence the copy of the label.
        QAction *action = menu->addAction(text.replace(QLatin1Char('&'), QStringLiteral("&&")));
        // The name is captured by value because the look need not outlive the constructor.
        connect(
            action, &QAction::triggered, this, [this, name = choice.name] { Q_EMIT chosen(name); });
    }
    m_menu->setMenu(menu);
    line->addWidget(m_menu);
    line->addStretch(1);

    if (look.removable) {
        auto *remove = new QToolButton(this);
        remove->setObjectName(QStringLiteral("remove"));
        remove->setAutoRaise(true);
        remove->setIcon(Symbols::icon(QStringLiteral("minus.circle")));
        remove->setToolTip(QStringLiteral("Remove this parameter"));
        connect(remove, &QToolButton::clicked, this, &BatchAxisRow::removeAsked);
        line->addWidget(remove);
    }
    column->addLayout(line);

    // Without a chosen parameter the field stays null, so callers of field() must check it.
    if (look.chosen) {
        m_field = new QLineEdit(look.text, this);
        m_field->setObjectName(QStringLiteral("values"));
        m_field->setFont(Theme::Fonts::sm());
        m_field->setPlaceholderText(QStringLiteral("10, 20, 30 or 10..60:5"));
        m_field->setAccessibleName(look.label + QStringLiteral(" values"));
        // Only typing is reported; the text set from the look emits nothing.
        connect(m_field, &QLineEdit::textEdited, this, &BatchAxisRow::textEdited);
        connect(m_field, &QLineEdit::returnPressed, this, &BatchAxisRow::returnPressed);
        column->addWidget(m_field);
    }
}
