#pragma once

#include <QWidget>

class QTextEdit;

// The command of an approval, exactly as it would run: monospaced, selectable, wrapping
// anywhere, on the surface colour in a rounded outline, and every character that would not
// show as itself replaced by its mark in the danger colours. As tall as its lines up to a cap,
// then it scrolls.
class CommandView : public QWidget
{
    Q_OBJECT

public:
    // Inner margin between the outline and the text.
    static constexpr int margin = 8;
    static constexpr int maxLines = 12;

    // The width is the view's whole width, outline included.
    CommandView(const QString &command, int width, QWidget *parent = nullptr);

    const QString &command() const { return m_command; }
    // The selectable text, as shown.
    QTextEdit *text() const { return m_text; }

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // Fills the text with the command's runs in the current appearance's colours.
    void fill();

    QString m_command;
    QTextEdit *m_text;
};
