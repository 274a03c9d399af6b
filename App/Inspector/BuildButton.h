#pragma once

#include <QPushButton>

// The build bar's large button. While prominent it is filled with the user's accent and its
// title drawn in the colour readable on it; otherwise it is a plain bordered button.
class BuildButton : public QPushButton
{
    Q_OBJECT

public:
    static constexpr int largeHeight = 32;

    explicit BuildButton(QWidget *parent = nullptr);

    bool isProminent() const { return m_prominent; }
    void setProminent(bool prominent);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_prominent = false;
};
