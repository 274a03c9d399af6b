#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

// The card shown while a build runs: "Building", the seconds since the card was made, and a bar
// whose accent segment slides right and back. Made anew for every build, so its clock starts
// when the build does; drawn again every half second.
class BuildProgress : public QWidget
{
    Q_OBJECT

public:
    static constexpr int trackWidth = 180;

    explicit BuildProgress(QWidget *parent = nullptr);

    // The whole seconds of an elapsed time, a negative time counting as none: "12 s".
    static QString elapsedText(qint64 milliseconds);
    // The accent segment on a track: its width (30 % of the track, at least 72 points) and how
    // far it is moved right at a phase of the sweep from 0 (left) to 1 (right).
    static QRectF segment(qreal track, qreal phase);

    QString shownElapsed() const { return elapsedText(m_since.elapsed()); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The sweep from 0 to 1, eased in and out, reversing on every other pass.
    qreal phase() const;

    QElapsedTimer m_since;
    QTimer m_tick;
    QVariantAnimation m_sweep;
};
