#pragma once

#include "App/Theme/Theme.h"

#include <QLabel>

// Plain text the user can select and copy, in a theme colour that follows the appearance: the
// version, the server's address, result lines and failure messages.
class SelectableText : public QLabel
{
    Q_OBJECT

public:
    // The colour must be one of Theme::Colors; the label keeps a reference.
    SelectableText(const Theme::Colour &colour, const QFont &font, QWidget *parent = nullptr);

    void setColour(const Theme::Colour &colour);

protected:
    void changeEvent(QEvent *event) override;

private:
    void follow();

    const Theme::Colour *m_colour;
};
