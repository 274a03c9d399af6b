/*
 * Turns a press on a build into a file made ahead of time, and a drag into mime data that carries
 * the build's text and, if the file is there, its URL. The press and the drag meet only in the
 * hash of finished files, so neither waits for the other.
 */
#include "App/History/BuildDragOut.h"

#include "App/Studio/BuildDrag.h"

#include "WexaCore/Library/RunDrag.h"

#include <QDrag>
#include <QFileInfo>
#include <QMimeData>
#include <QPointer>
#include <QUrl>
#include <QWidget>

BuildDragOut::BuildDragOut(BuildDrag &drag, QObject *parent)
    : QObject(parent)
    , m_drag(drag)
{ }

void BuildDragOut::prepare(const Run &run)
{
    if (!run.isExportable())
        return;
    const auto made = m_files.constFind(run.id);
    if (made != m_files.cend() && QFileInfo::exists(*made))
        return;
    make(run);
}

QCoro::Task<> BuildDragOut::make(Run run)
{
    // The coroutine can resume after this object is gone, so the member is touched only through
    // this guard.
    QPointer<BuildDragOut> self(this);
    auto making = m_drag.dragFile(run);
    const std::optional<QString> file = co_await std::move(making);
    if (self && file)
        m_files.insert(run.id, *file);
}

void BuildDragOut::start(QWidget *source, const Run &run)
{
    auto *data = new QMimeData;
    data->setText(RunDrag::payload(run.id));
    const QString file = m_files.take(run.id);
    if (!file.isEmpty() && QFileInfo::exists(file))
        data->setUrls({QUrl::fromLocalFile(file)});
    auto *drag = new QDrag(source);
    drag->setMimeData(data);
    // The platform's drag runs until the drop; it is the one loop of its kind the window has.
    drag->exec(Qt::CopyAction);
}
