#pragma once

#include "App/Stage/PillFace.h"

#include <QWidget>

// A notice laid over the 3D stage: a symbol and a sentence on a tinted rounded rectangle, in the
// warning or the danger family of colours.
class Notice : public QWidget
{
    Q_OBJECT

public:
    enum class Level { warning, danger };

    Notice(Level level, const QString &icon, const QString &text, QWidget *parent = nullptr);

    // The face a notice shows, also for the include warning's button.
    static PillFace face(Level level, const QString &icon, const QString &text);

    Level level() const { return m_level; }
    const QString &icon() const { return m_face.symbol; }
    const QString &text() const { return m_face.text; }

    QSize sizeHint() const override { return m_face.sizeHint(); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Level m_level;
    PillFace m_face;
};
