#pragma once

#include "App/History/CardDelegate.h"
#include "App/History/NameField.h"
#include "App/History/NotePopover.h"

#include "WexaCore/Library/Run.h"

#include <QPointer>
#include <QString>

class BuildHistory;
class CardView;

// The editors of the strip's cards, real widgets made only for the card being edited: the name
// field over the card's name line and the note editor under the card. What is typed goes to the
// history; the card being renamed is kept in the view's state, which the delegate paints from.
class CardEditors
{
public:
    CardEditors(CardView &view, BuildHistory &history, CardDelegate::ViewState &state);
    ~CardEditors();
    CardEditors(const CardEditors &) = delete;
    CardEditors &operator=(const CardEditors &) = delete;

    NameField *nameField() const { return m_nameField; }
    NotePopover *notePopover() const { return m_notePopover; }

    // Ends a renaming under way and makes the name field for `run` on the card; the view lays
    // its cards out, places the field and begins the edit.
    NameField *rename(const QString &cardId, Run run);
    void endRenaming();
    // Lays the name field over the name line of the card being renamed.
    void place();
    // Closes a note editor that is open and opens one for `run` under the card.
    void note(const QString &cardId, Run run);

private:
    CardView &m_view;
    BuildHistory &m_history;
    CardDelegate::ViewState &m_state;
    QPointer<NameField> m_nameField;
    QPointer<NotePopover> m_notePopover;
};
