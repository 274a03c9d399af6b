#pragma once

#include <QWidget>

class BatchModel;
class BuildsModel;
class OpenSCADLocation;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QUrl;

// The log popover's content: the failure message, the OpenSCAD log of the last build (or "—"),
// the progress of a running batch with the button that stops it, and, when OpenSCAD cannot be
// found, the buttons to set it up. Follows the builds, the batch and the OpenSCAD location live;
// asks for the settings or a web page by its signals.
// Every text of the user or of OpenSCAD is shown as plain text.
class LogView : public QWidget
{
    Q_OBJECT

public:
    LogView(BuildsModel &builds, BatchModel &batches, const OpenSCADLocation &openscad,
        QWidget *parent = nullptr);

    const QLabel &failure() const { return *m_failure; }
    const QPlainTextEdit &logText() const { return *m_log; }
    const QWidget &setupRow() const { return *m_setup; }
    const QWidget &batchRow() const { return *m_batch; }
    const QLabel &batchText() const { return *m_batchText; }
    QPushButton &stopBatch() const { return *m_stopBatch; }

Q_SIGNALS:
    void settingsRequested();
    // "Download…" was chosen: the page should open in the desktop's browser.
    void webPageRequested(const QUrl &url);

protected:
    void changeEvent(QEvent *event) override;

private:
    void update();
    void paintTokens();

    BuildsModel &m_builds;
    BatchModel &m_batches;
    const OpenSCADLocation &m_openscad;
    QWidget *m_failureRow;
    QLabel *m_failureMark;
    QLabel *m_failure;
    QPlainTextEdit *m_log;
    QWidget *m_batch;
    QLabel *m_batchText;
    QPushButton *m_stopBatch;
    QWidget *m_setup;
};
