#pragma once

#include "App/Studio/BatchProgress.h"

#include <QDateTime>
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

// The panel of the batch overlay: how many pieces are built, a progress bar, the elapsed and
// remaining clocks and the cancel line. It shows the record and the moment it is given;
// "Cancel Batch" is reported by cancelAsked().
class BatchPanel : public QWidget
{
    Q_OBJECT

public:
    explicit BatchPanel(QWidget *parent = nullptr);

    void showProgress(const BatchProgress &progress, const QDateTime &now);

    QLabel *counts() const { return m_counts; }
    QLabel *elapsed() const { return m_elapsed; }
    QLabel *left() const { return m_left; }
    QPushButton *cancelButton() const { return m_cancel; }
    // The indicator and "Stopping after this piece…", shown while cancelling.
    QWidget *stopping() const { return m_stopping; }

Q_SIGNALS:
    void cancelAsked();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_counts;
    QProgressBar *m_bar;
    QLabel *m_elapsed;
    QLabel *m_left;
    QWidget *m_stopping;
    QPushButton *m_cancel;
};
