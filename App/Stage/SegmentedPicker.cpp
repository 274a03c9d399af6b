/*
 * Builds one checkable button per option in a button group, where the button's id is the option's
 * index. That id is what the callback, follow(), current() and option() all speak in.
 */
#include "App/Stage/SegmentedPicker.h"

#include "App/Theme/Theme.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QToolButton>

SegmentedPicker::SegmentedPicker(
    const QStringList &options, int width, std::function<void(int)> picked, QWidget *parent)
    : QWidget(parent)
    , m_group(new QButtonGroup(this))
{
    setFixedWidth(width);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (int i = 0; i < options.size(); ++i) {
        auto *button = new QToolButton(this);
        button->setText(options[i]);
        button->setCheckable(true);
        button->setAutoRaise(false);
        button->setFont(Theme::Fonts::sm());
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        m_group->addButton(button, i);
        row->addWidget(button);
    }
    // idClicked comes from clicks only, including one on the button that is already checked.
    connect(m_group, &QButtonGroup::idClicked, this, [picked](int id) { picked(id); });
}

void SegmentedPicker::follow(int index)
{
    // Silences the group's signals while the model's choice is shown. An index without a button
    // leaves the present choice as it is.
    const QSignalBlocker quiet(m_group);
    if (QAbstractButton *button = m_group->button(index))
        button->setChecked(true);
}

int SegmentedPicker::current() const
{
    // Is -1 while no button is checked, as before the first follow() or click.
    return m_group->checkedId();
}

QToolButton *SegmentedPicker::option(int index) const
{
    return qobject_cast<QToolButton *>(m_group->button(index));
}
