#pragma once

#include <QSplitter>

// A splitter whose dividers are thin lines with a wider grab area, whose panes never collapse,
// and which says when its own size changed, after laying out, so its owner can fit the panes
// to the new room.
class PaneSplitter : public QSplitter
{
    Q_OBJECT

public:
    explicit PaneSplitter(Qt::Orientation orientation, QWidget *parent = nullptr);

Q_SIGNALS:
    void resized();

protected:
    QSplitterHandle *createHandle() override;
    void resizeEvent(QResizeEvent *event) override;
};
