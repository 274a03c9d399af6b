#pragma once

#include "App/Studio/ExportItem.h"

#include <QAbstractListModel>
#include <QListView>
#include <QPersistentModelIndex>

class BuildHistory;
class BuildsModel;

// The exports column's list: one row per file exported from the open script's builds, newest
// export first (BuildHistory::exportItems), painted by a delegate so a long list costs only its
// rows in view. A click shows the file in the file manager; the menu also restores its build.
class ExportList : public QListView
{
    Q_OBJECT

public:
    // The rows' texts.
    static QString fileName(const ExportItem &item);
    static QString subtitle(const ExportItem &item);
    static QString help(const ExportItem &item, const QStringList &changes);

    ExportList(BuildsModel &builds, const BuildHistory &history, QWidget *parent = nullptr);

    const QList<ExportItem> &items() const;
    int hoveredRow() const { return m_hovered; }

Q_SIGNALS:
    void revealRequested(const QString &path);

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    class Model;
    class Delegate;

    BuildsModel &m_builds;
    const BuildHistory &m_history;
    Model *m_model;
    int m_hovered = -1;
};
