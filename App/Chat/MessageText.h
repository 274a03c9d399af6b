#pragma once

#include "App/Theme/Theme.h"

#include <QTextEdit>

// A text of the chat the user can select and copy: plain text, wrapped to the width it is
// given and exactly as tall as its lines, never scrolling. Streamed text is appended at its end
// in place, so a long answer is laid out piece by piece instead of again for every piece. The
// colour is a theme token, resolved whenever the appearance changes.
class MessageText : public QTextEdit
{
    Q_OBJECT

public:
    // `hug`: as wide as the text needs (a user's bubble) instead of the whole width it is given.
    MessageText(const Theme::Colour &colour, const QFont &font, bool hug = false,
        QWidget *parent = nullptr);

    void setText(const QString &text);
    void append(const QString &piece);
    // The characters shown, counted as the text's UTF-16 units.
    qsizetype length() const { return m_length; }

    // As tall as the text wrapped to the width: the lines are laid out at that width.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void follow();

    const Theme::Colour *m_colour;
    bool m_hug;
    int m_natural = 0;
    int m_height = 0;
    qsizetype m_length = 0;
};
