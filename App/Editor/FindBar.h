#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

// The editor's find bar: searching as the user types, from where the selection starts, wrapping
// past the end; Return finds the next match, Shift+Return the one before, Escape closes the bar
// and gives the text back the focus. Hidden until find() opens it. Main thread only.
class FindBar : public QWidget
{
    Q_OBJECT

public:
    explicit FindBar(QPlainTextEdit &editor, QWidget *parent = nullptr);

    // Shows the bar with the editor's selected text, all of it selected for typing over.
    void open();
    void findNext(bool backwards = false);
    QLineEdit &field() const { return *m_field; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // From the selection's start, so typing one more letter keeps the match where it is.
    void search();
    bool find(int from, bool backwards);
    void showFound(bool found);

    QPointer<QPlainTextEdit> m_editor;
    QLineEdit *m_field = nullptr;
    QLabel *m_status = nullptr;
};
