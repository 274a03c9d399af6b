#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class QLineEdit;
class QToolButton;

// One row of the batch sheet: the lead word, the menu of the parameter it varies, the remove
// control and, while a parameter is chosen, the field of its values. It holds no state of the
// sheet: it shows what it is given and reports what the user does.
class BatchAxisRow : public QWidget
{
    Q_OBJECT

public:
    // A parameter the row's menu offers: its name and the label it shows.
    struct Choice
    {
        QString name;
        QString label;
    };

    struct Look
    {
        bool first = true;
        // The label of the chosen parameter, "None" without one.
        QString label;
        bool chosen = false;
        QString text;
        QList<Choice> choices;
        bool removable = false;
    };

    explicit BatchAxisRow(const Look &look, QWidget *parent = nullptr);

    QLineEdit *field() const { return m_field; }
    QToolButton *menuButton() const { return m_menu; }

Q_SIGNALS:
    // The name of the chosen parameter; empty for "None".
    void chosen(const QString &name);
    void textEdited(const QString &text);
    void removeAsked();
    void returnPressed();

private:
    QToolButton *m_menu;
    QLineEdit *m_field = nullptr;
};
