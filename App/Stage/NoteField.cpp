/*
 * Draws a line edit on a capsule and hands its text to the build history on Return. The run is a
 * copy taken at construction, so the note goes with that build even if another becomes current.
 */
#include "App/Stage/NoteField.h"

#include "App/Stage/StagePanel.h"
#include "App/Studio/BuildHistory.h"
#include "App/Theme/Theme.h"

#include <QPainter>

NoteField::NoteField(BuildHistory &history, const Run &run, QWidget *parent)
    : QLineEdit(parent)
    , m_history(history)
    , m_run(run)
{
    setObjectName(QStringLiteral("note"));
    setPlaceholderText(QStringLiteral("Note"));
    setAccessibleName(QStringLiteral("Note"));
    setFrame(false);
    setFont(Theme::Fonts::sm());
    setFixedSize(220, 24);
    setTextMargins(8, 0, 8, 0);
    setText(run.note.value_or(QString()));
    connect(this, &QLineEdit::returnPressed, this, [this] { m_history.setNote(m_run, text()); });
}

void NoteField::paintEvent(QPaintEvent *event)
{
    {
        // The inner block ends this painter before QLineEdit opens its own on the same widget.
        QPainter painter(this);
        StagePanel::paintShape(
            painter, rect(), height() / 2.0, Theme::Colors::surfaceHover, Qt::transparent);
    }
    QPalette colours = palette();
    colours.setColor(QPalette::Base, Qt::transparent);
    colours.setColor(QPalette::Text, Theme::Colors::text);
    colours.setColor(QPalette::PlaceholderText, Theme::Colors::textSubtle);
    // Setting a palette causes another repaint, so an unconditional call would keep the field
    // painting forever.
    if (colours != palette())
        setPalette(colours);
    QLineEdit::paintEvent(event);
}
