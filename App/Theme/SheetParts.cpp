#include "App/Theme/SheetParts.h"

#include "App/Theme/Theme.h"

#include <QBoxLayout>
#include <QDialog>
#include <QLabel>
#include <QPushButton>

namespace SheetParts {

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

QLabel *heading(const QString &text, QWidget *parent)
{
    QFont font = Theme::Fonts::xl();
    font.setWeight(QFont::DemiBold);
    return plainLabel(text, font, parent);
}

QLabel *note(const QString &text, QWidget *parent)
{
    QLabel *label = plainLabel(text, Theme::Fonts::sm(), parent);
    setTextColour(label, Theme::Colors::textMuted);
    return label;
}

QLabel *error(QWidget *parent)
{
    QLabel *label = plainLabel(QString(), Theme::Fonts::sm(), parent);
    label->setObjectName(QStringLiteral("error"));
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    setTextColour(label, Theme::Colors::dangerText);
    label->hide();
    return label;
}

void showError(QLabel *label, const std::optional<QString> &message)
{
    label->setText(message.value_or(QString()));
    label->setVisible(message.has_value());
    // The sheet's width is fixed; its height follows the message's lines.
    label->window()->adjustSize();
}

static QPushButton *confirm(const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QStringLiteral("confirm"));
    button->setAutoDefault(false);
    QPalette palette = button->palette();
    palette.setColor(QPalette::Button, Theme::Colors::accent);
    palette.setColor(QPalette::ButtonText, Theme::Colors::accentFg);
    // Disabled, it reads as such instead of keeping the accent.
    palette.setColor(QPalette::Disabled, QPalette::Button, Theme::Colors::surfaceActive);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, Theme::Colors::textSubtle);
    button->setPalette(palette);
    return button;
}

QPushButton *buttons(QDialog *sheet, QBoxLayout *column, const QString &confirmText)
{
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), sheet);
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->setAutoDefault(false);
    QObject::connect(cancel, &QPushButton::clicked, sheet, &QDialog::reject);
    QPushButton *confirming = confirm(confirmText, sheet);
    auto *row = new QHBoxLayout;
    row->addWidget(cancel);
    row->addStretch(1);
    row->addWidget(confirming);
    column->addLayout(row);
    return confirming;
}

} // namespace SheetParts
