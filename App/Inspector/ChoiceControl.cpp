/*
 * Shows the options either as a row of checkable buttons or as a combo box, a choice made once in
 * the constructor. In both, an item's position is its index in m_options, which links clicks to
 * values and values to items. Clicks emit edited(), while display() moves the selection without
 * emitting it.
 */
#include "App/Inspector/ChoiceControl.h"

#include "App/Theme/Theme.h"

#include "WexaCore/Support/PerceivedText.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>

ChoiceControl::ChoiceControl(QList<ParamOption> options, QWidget *parent)
    : ParamControl(parent)
    , m_options(std::move(options))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    if (segmented(m_options)) {
        m_segments = new QButtonGroup(this);
        for (qsizetype i = 0; i < m_options.size(); ++i) {
            auto *segment = new QPushButton(this);
            QString label = m_options.at(i).label;
            // A lone ampersand in button text marks a shortcut key, so it is doubled: "A&B" is set
            // as "A&&B" and reads "A&B". The label is a copy, so the option keeps its text.
            segment->setText(label.replace(QLatin1Char('&'), QStringLiteral("&&")));
            segment->setCheckable(true);
            segment->setFont(Theme::Fonts::sm());
            segment->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            // The option's index serves as the button's id, which idClicked hands back and
            // display() looks up.
            m_segments->addButton(segment, int(i));
            row->addWidget(segment);
        }
        // An empty list counts as segmented and makes no buttons, so there may be none to take the
        // focus.
        if (!m_segments->buttons().isEmpty())
            setFocusProxy(m_segments->buttons().first());
        connect(m_segments, &QButtonGroup::idClicked, this,
            [this](int index) { Q_EMIT edited(m_options.at(index).value); });
    } else {
        m_menu = new QComboBox(this);
        m_menu->setFont(Theme::Fonts::base());
        for (const ParamOption &option : std::as_const(m_options))
            m_menu->addItem(option.label);
        row->addWidget(m_menu);
        setFocusProxy(m_menu);
        // activated is sent only for the user's choice, not when display() sets the index.
        connect(m_menu, &QComboBox::activated, this,
            [this](int index) { Q_EMIT edited(m_options.at(index).value); });
    }
}

bool ChoiceControl::segmented(const QList<ParamOption> &options)
{
    if (options.size() > mostSegments)
        return false;
    for (const ParamOption &option : options) {
        if (PerceivedText::length(option.label) > longestSegmentLabel)
            return false;
    }
    return true;
}

void ChoiceControl::display(const ParamValue &value)
{
    // The first option equal to the value wins if several match; -1 means none does, and the combo
    // box takes that as no selection.
    int shown = -1;
    for (qsizetype i = 0; i < m_options.size() && shown < 0; ++i) {
        if (m_options.at(i).value == value)
            shown = int(i);
    }
    if (m_menu) {
        const QSignalBlocker quiet(m_menu);
        m_menu->setCurrentIndex(shown);
        return;
    }
    const QSignalBlocker quiet(m_segments);
    if (shown >= 0) {
        m_segments->button(shown)->setChecked(true);
        return;
    }
    // An exclusive group cannot uncheck its last checked button.
    m_segments->setExclusive(false);
    for (QAbstractButton *segment : m_segments->buttons())
        segment->setChecked(false);
    // Exclusivity must come back, or later clicks could leave several segments checked.
    m_segments->setExclusive(true);
}
