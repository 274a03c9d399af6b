#pragma once

#include <QFrame>

class QPlainTextEdit;

// The note editor of a build card: a popup under the card holding the note, 1 to 4 lines tall
// as the text grows. Return submits the text; a click outside the popup closes it and also
// submits, so a typed note is never lost by clicking away; only Escape drops what was typed and
// leaves the stored note as it was. It reports once, then closes and deletes itself.
class NotePopover : public QFrame
{
    Q_OBJECT

public:
    NotePopover(const QString &note, QWidget *parent = nullptr);

    // Opens the popup centred under `card`, a rectangle in global coordinates.
    void open(const QRect &card);
    QPlainTextEdit *editor() const { return m_editor; }

Q_SIGNALS:
    void submitted(const QString &text);
    void dropped();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void fitLines();
    void end(bool keep);

    QPlainTextEdit *m_editor;
    bool m_ended = false;
};
