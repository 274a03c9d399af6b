#pragma once

#include <QPersistentModelIndex>
#include <QStyledItemDelegate>

class LibraryModel;
class ProjectActions;

// Paints the rows of the library sidebar (section headings, group headers, project rows) from
// the roles of SidebarItems, and takes the clicks of a project row's own buttons (the favourite
// star, "Remove" on a missing project) and the tool tips of each part of a row. Thumbnails are
// read from their files; the pixmap cache only saves decoding the same unchanged file again.
class SidebarDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    // The parts of a project row that answer on their own.
    enum class Part { none, star, remove, status, count, hidden, subtitle };

    SidebarDelegate(LibraryModel &library, ProjectActions &actions, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
        const QModelIndex &index) override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
        const QModelIndex &index) override;

    // The part of the project row at `index`, drawn in `option`, under the point.
    Part partAt(const QStyleOptionViewItem &option, const QModelIndex &index, QPoint point) const;
    // The view reports every click on a row, also one that a row's button took: true, once, when
    // the last click on `index` was taken by one.
    bool tookClick(const QModelIndex &index);

private:
    void paintHeading(
        QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    void paintGroup(
        QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    void paintProject(
        QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    void paintThumb(QPainter *painter, const QRect &square, const QString &file) const;

    LibraryModel &m_library;
    ProjectActions &m_actions;
    QPersistentModelIndex m_took;
};
