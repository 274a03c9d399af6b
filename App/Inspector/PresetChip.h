#pragma once

#include <QAbstractButton>
#include <QColor>

// A saved preset shown as a capsule: filled with the accent's subtle colour while the current
// values are the preset's, plain otherwise.
class PresetChip : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr int chipHeight = 24;
    static constexpr int margin = 8;

    explicit PresetChip(const QString &name, QWidget *parent = nullptr);

    bool isActive() const { return m_active; }
    void setActive(bool active);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct Look
    {
        QColor fill;
        QColor outline;
        QColor text;
    };
    // The colours of an active chip, read from the theme and the user's accent while painting.
    static Look activeLook();

    bool m_active = false;
};
