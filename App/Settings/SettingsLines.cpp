/*
 * Makes the red message lines and the buttons used in the settings, and fills or hides such a
 * line.
 */
#include "App/Settings/SettingsLines.h"

#include "App/Theme/Theme.h"
#include "App/Theme/ThemedLabel.h"

#include <QPushButton>

namespace SettingsLines {

QLabel *danger(const QString &name, QWidget *parent)
{
    auto *line = new ThemedLabel(Theme::Colors::dangerText, Theme::Fonts::sm(), parent);
    line->setObjectName(name);
    line->setWordWrap(true);
    line->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Hidden until show() is given a text.
    line->hide();
    return line;
}

QPushButton *button(const QString &text, const QString &name, QWidget *parent)
{
    auto *made = new QPushButton(text, parent);
    made->setObjectName(name);
    made->setAutoDefault(false);
    return made;
}

void show(QLabel *line, const std::optional<QString> &text)
{
    line->setText(text.value_or(QString()));
    // Only a missing value hides the line; an empty string still leaves it visible.
    line->setVisible(text.has_value());
}

} // namespace SettingsLines
