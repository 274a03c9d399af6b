#include "App/Inspector/SavePopover.h"

#include "App/Studio/ScriptParameters.h"
#include "App/Theme/PopoverPlace.h"
#include "App/Theme/Symbols.h"
#include "App/Theme/Theme.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Only spaces and tabs make a name blank; the window model trims the rest.
bool blankName(const QString &name)
{
    return std::all_of(name.cbegin(), name.cend(),
        [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); });
}

} // namespace

SavePopover::SavePopover(ScriptParameters &model, QWidget *parent)
    : QFrame(parent, Qt::Popup)
    , m_model(model)
    , m_name(new QLineEdit(this))
    , m_note(new QLineEdit(this))
    , m_pin(new QToolButton(this))
    , m_save(new QToolButton(this))
{
    setFrameShape(QFrame::StyledPanel);
    setFixedWidth(popoverWidth);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    m_name->setPlaceholderText(QStringLiteral("Name"));
    m_name->setAccessibleName(QStringLiteral("Name"));
    m_note->setPlaceholderText(QStringLiteral("Note"));
    m_note->setAccessibleName(QStringLiteral("Note"));
    column->addWidget(m_name);
    column->addWidget(m_note);
    auto *row = new QHBoxLayout;
    column->addLayout(row);
    m_pin->setCheckable(true);
    m_pin->setAutoRaise(true);
    m_pin->setIcon(Symbols::icon(QStringLiteral("pin")));
    m_pin->setToolTip(QStringLiteral("Pin as a chip"));
    m_save->setAutoRaise(true);
    m_save->setIcon(Symbols::icon(QStringLiteral("checkmark")));
    m_save->setToolTip(QStringLiteral("Save preset"));
    row->addWidget(m_pin);
    row->addStretch(1);
    row->addWidget(m_save);

    connect(m_name, &QLineEdit::textChanged, this, &SavePopover::followName);
    connect(m_save, &QToolButton::clicked, this, &SavePopover::save);
    // Return in either field is the popup's default action.
    for (QLineEdit *field : {m_name, m_note}) {
        connect(field, &QLineEdit::returnPressed, this, [this] {
            if (m_save->isEnabled())
                m_save->click();
        });
    }
    followName();
}

void SavePopover::openBelow(QWidget *anchor)
{
    m_name->clear();
    m_note->clear();
    m_pin->setChecked(false);
    adjustSize();
    move(
        PopoverPlace::at(QRect(anchor->mapToGlobal(QPoint(0, 0)), anchor->size()), size(), anchor));
    show();
    m_name->setFocus();
}

void SavePopover::followName()
{
    m_save->setEnabled(!blankName(m_name->text()));
}

void SavePopover::save()
{
    const QString note = m_note->text();
    const std::optional<QString> kept
        = note.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(note);
    m_model.savePreset(m_name->text(), kept, m_pin->isChecked());
    close();
}
