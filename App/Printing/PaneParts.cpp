/*
 * Makes the small widgets the panes share, each owned by the parent it is given.
 */
#include "App/Printing/PaneParts.h"

#include "App/Theme/Symbols.h"
#include "App/Theme/Theme.h"
#include "App/Theme/ThemedLabel.h"

#include <QToolButton>

namespace PaneParts {

QLabel *title(const QString &text, QWidget *parent)
{
    auto *label = new ThemedLabel(Theme::Colors::text, Theme::Headings::h4(), parent);
    label->setText(text);
    return label;
}

QToolButton *removeButton(const QString &help, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("remove"));
    button->setAutoRaise(true);
    button->setIcon(Symbols::icon(QStringLiteral("minus.circle")));
    button->setToolTip(help);
    // The button shows only an icon, so the help text also serves as the name a screen reader
    // speaks.
    button->setAccessibleName(help);
    return button;
}

} // namespace PaneParts
