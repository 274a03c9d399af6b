#pragma once

#include <QModelIndex>
#include <QRect>

// Where the parts of one project row of the sidebar lie, from leading to trailing: the
// thumbnail, the name over the subtitle, then the marks that apply (status, script count, hidden
// mark, "Remove", favourite star). Painting, clicks and tool tips share it, so a part is hit
// where it is drawn. An absent part has an empty rectangle.
struct ProjectRowLayout
{
    static constexpr int height = 48;
    static constexpr int thumbSide = 40;
    static constexpr int markSide = 14;

    QRect thumb;
    QRect name;
    QRect subtitle;
    QRect status;
    QRect count;
    QRect hidden;
    QRect remove;
    QRect star;

    // The row `rect` of the project at `index` of SidebarItems, hovered or not.
    static ProjectRowLayout of(const QRect &rect, const QModelIndex &index, bool hover);
};
