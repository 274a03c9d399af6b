#pragma once

#include <QLineEdit>

// The inline edit of a name: a borderless one-line field that opens holding the name (empty for
// none, never the text shown in its place), takes the keyboard focus at once and ends its edit
// exactly once: Return commits the text as typed, losing the focus (a click or Tab elsewhere)
// commits it too, Escape cancels. Once ended it reports nothing more, so an owner that hides or
// deletes it in its handler never sees a second commit from the focus loss that follows.
// It validates nothing; the owner stores or cleans the text.
class NameField : public QLineEdit
{
    Q_OBJECT

public:
    NameField(const QString &name, const QString &placeholder, const QFont &font,
        QWidget *parent = nullptr);

    // Shows the field over `rect` of its parent and gives it the focus.
    void begin(const QRect &rect);
    bool ended() const { return m_ended; }
    // Commits as a focus loss does, for an owner whose popup closes under the field (the focus
    // then moves for the popup's sake, which does not count as leaving the field).
    void commit();

Q_SIGNALS:
    void committed(const QString &text);
    void cancelled();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void cancel();

    bool m_ended = false;
};
