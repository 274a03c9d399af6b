#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QUuid>

#include <qcoro/qcorotask.h>

class BuildDrag;
class QWidget;
struct Run;

// Builds dragged out of the strip, its stacks and rows. The file a final build becomes outside
// the window is made off the main thread when the pointer goes down on it, so the drag that may
// follow carries it at once; a drag that starts before the file is ready, or of a coarse build,
// carries the build's text only ("run:" and its id), which the cards accept as a drop.
class BuildDragOut : public QObject
{
    Q_OBJECT

public:
    explicit BuildDragOut(BuildDrag &drag, QObject *parent = nullptr);

    // The pointer went down on the build: its file is made now.
    void prepare(const Run &run);
    // Drags the build out of `source` until the drop ends.
    void start(QWidget *source, const Run &run);

private:
    QCoro::Task<> make(Run run);

    BuildDrag &m_drag;
    // The file made for each build pressed on; removed again once dragged.
    QHash<QUuid, QString> m_files;
};
