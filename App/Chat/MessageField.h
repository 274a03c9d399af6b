#pragma once

#include <QWidget>

class QPlainTextEdit;

// The composer's text field: borderless plain text on a rounded card outlined in the focus colour
// while it has the focus, two lines tall when empty, growing with its text up to eight lines and
// scrolling past them. Return asks to send and never breaks the line; Shift-Return breaks it.
class MessageField : public QWidget
{
    Q_OBJECT

public:
    static constexpr int minLines = 2;
    static constexpr int maxLines = 8;

    explicit MessageField(QWidget *parent = nullptr);

    // Leaves the text alone when it is already this, so the cursor stays where it is.
    void setText(const QString &text);
    QString text() const;
    QPlainTextEdit *editor() const { return m_editor; }
    bool editorHasFocus() const;
    // The height the field asks for with `lines` lines of text.
    int heightFor(int lines) const;

Q_SIGNALS:
    void edited(const QString &text);
    // Return went down without Shift; the field inserted nothing.
    void returnPressed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void fit();
    void follow();
    int lineCount() const;
    qreal lineHeight() const;

    QPlainTextEdit *m_editor;
    bool m_setting = false;
};
