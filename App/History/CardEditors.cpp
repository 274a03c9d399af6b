/*
 * Makes one name field and at most one note editor at a time and passes what they report to the
 * history. The name field lives inside the viewport, so it must be placed again whenever the cards
 * move; the note editor is placed once, in global coordinates. Ending a renaming takes the card
 * out of the shared view state, and the delegate then paints its name again.
 */
#include "App/History/CardEditors.h"

#include "App/History/CardView.h"
#include "App/Studio/BuildHistory.h"
#include "App/Theme/Theme.h"

#include <algorithm>

CardEditors::CardEditors(CardView &view, BuildHistory &history, CardDelegate::ViewState &state)
    : m_view(view)
    , m_history(history)
    , m_state(state)
{ }

CardEditors::~CardEditors()
{
    // The note editor is a child of the view, destroyed after the view's members otherwise.
    delete m_notePopover;
}

NameField *CardEditors::rename(const QString &cardId, Run run)
{
    if (m_nameField)
        endRenaming();
    // Set before the field is placed, because place() finds the card through it.
    m_state.renaming = cardId;
    auto *field = new NameField(run.name.value_or(QString()), QStringLiteral("Build name"),
        Theme::Fonts::xs(), m_view.viewport());
    m_nameField = field;
    // The build is captured by value, so the name goes to the build the edit began on even if the
    // card has changed since.
    QObject::connect(field, &NameField::committed, &m_view, [this, run](const QString &text) {
        m_history.rename(run, text);
        endRenaming();
    });
    QObject::connect(field, &NameField::cancelled, &m_view, [this] { endRenaming(); });
    return field;
}

void CardEditors::endRenaming()
{
    m_state.renaming.clear();
    if (NameField *field = m_nameField) {
        m_nameField.clear();
        // An edit the owner ends (its card is gone) reports nothing more.
        QObject::disconnect(field, nullptr, &m_view, nullptr);
        field->hide();
        // Deleted later, since this can run inside a signal the field itself is sending.
        field->deleteLater();
    }
    m_view.viewport()->update();
}

void CardEditors::place()
{
    if (!m_nameField)
        return;
    const QRect card = m_view.cardRect(m_state.renaming);
    if (card.isEmpty())
        return;
    QRect line = CardDelegate::nameRect(card, m_state.side);
    // The field needs the font's height and 4 more, and what exceeds the name line is shared above
    // and below its centre. A line of 16 with a font of 18 gives a field of 22.
    const int height = std::max(line.height(), m_nameField->fontMetrics().height() + 4);
    line.setTop(line.center().y() - height / 2);
    line.setHeight(height);
    m_nameField->setGeometry(line);
}

void CardEditors::note(const QString &cardId, Run run)
{
    if (m_notePopover)
        m_notePopover->close();
    auto *popover = new NotePopover(run.note.value_or(QString()), &m_view);
    m_notePopover = popover;
    QObject::connect(popover, &NotePopover::submitted, &m_view,
        [this, run](const QString &text) { m_history.setNote(run, text); });
    QRect rect = m_view.cardRect(cardId);
    popover->open(QRect(m_view.viewport()->mapToGlobal(rect.topLeft()), rect.size()));
}
