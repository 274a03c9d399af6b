#pragma once

#include <QUuid>
#include <QWidget>

class QHBoxLayout;
class QLineEdit;
class QToolButton;

// What a row of the printers and slicers panes shares: one line that starts with the item's name
// field and ends with the borderless remove button, the item's own fields between them. A field
// shows its item's text only when it differs, leaving a field the user is typing in alone.
class PaneRow : public QWidget
{
    Q_OBJECT

public:
    // Between the fields of a line.
    static constexpr int spacing = 8;

    // The item the row shows.
    virtual const QUuid &id() const = 0;

    QLineEdit *nameField() const { return m_name; }
    QToolButton *removeButton() const { return m_remove; }

Q_SIGNALS:
    void removeAsked(const QUuid &id);

protected:
    // The line is empty: the row adds its name field first and its remove button last.
    explicit PaneRow(QWidget *parent);

    // A text field whose placeholder and accessible name are `label`.
    QLineEdit *textField(const QString &objectName, const QString &label);
    void addField(QWidget *field, int stretch = 0);
    // Ends the line with the remove button, which asks to remove the item the row shows.
    void addRemoveButton(const QString &help);
    static void showText(QLineEdit *field, const QString &text);

private:
    QHBoxLayout *m_line;
    QLineEdit *m_name;
    QToolButton *m_remove = nullptr;
};
