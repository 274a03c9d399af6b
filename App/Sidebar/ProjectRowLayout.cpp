/*
 * Places the marks one by one from the trailing edge inwards, then gives the name and subtitle the
 * width left between them and the thumbnail. The order of the take() calls is thus the order of
 * the marks on screen, read from the right. What is present comes from the roles of the index and
 * from `hover`.
 */
#include "App/Sidebar/ProjectRowLayout.h"

#include "App/Sidebar/ProjectRow.h"
#include "App/Sidebar/SidebarItems.h"
#include "App/Theme/Theme.h"

#include <QFontMetrics>

namespace {

// From the trailing edge: takes a part of the given width and the spacing before it.
class Trailing
{
public:
    // `right` is the exclusive edge, one past the last usable pixel.
    Trailing(int right, int top, int height)
        : m_right(right)
        , m_top(top)
        , m_height(height)
    { }
    // With the edge at 286, a part 16 wide covers 270 to 285, and the next part ends before 262,
    // which leaves 8 between them.
    QRect take(int width, int side)
    {
        const QRect part(m_right - width, m_top + (m_height - side) / 2, width, side);
        m_right -= width + 8;
        return part;
    }
    // Adds back the spacing that the last take() reserved, which gives the left edge of that part.
    int right() const { return m_right + 8; }

private:
    int m_right;
    int m_top;
    int m_height;
};

} // namespace

// Callers must pass the same `hover` for painting and for hit testing, since it decides whether
// the star and "Remove" exist and so moves the marks beside them.
ProjectRowLayout ProjectRowLayout::of(const QRect &rect, const QModelIndex &index, bool hover)
{
    ProjectRowLayout layout;
    const QRect content = rect.adjusted(14, 4, -14, -4);
    layout.thumb = QRect(
        content.left(), content.top() + (content.height() - thumbSide) / 2, thumbSide, thumbSide);

    const bool favourite = index.data(SidebarItems::favouriteRole).toBool();
    const bool missing = index.data(SidebarItems::missingRole).toBool();
    const int count = index.data(SidebarItems::countRole).toInt();
    const auto status = ProjectRow::Status(index.data(SidebarItems::statusRole).toInt());

    // QRect::right() is the last pixel inside, hence the 1. A row 300 wide starting at 0 has its
    // content from 14 to 285, so the edge is 286.
    Trailing trailing(content.right() + 1, content.top(), content.height());
    if (hover || favourite)
        layout.star = trailing.take(markSide + 2, markSide + 2);
    if (hover && missing) {
        const QFontMetrics metrics(Theme::Fonts::xs());
        layout.remove = trailing.take(
            metrics.horizontalAdvance(QStringLiteral("Remove")) + 4, metrics.height() + 2);
    }
    if (index.data(SidebarItems::hiddenRole).toBool())
        layout.hidden = trailing.take(markSide, markSide);
    if (count > 0) {
        const QFontMetrics metrics(Theme::Fonts::xs());
        layout.count
            = trailing.take(metrics.horizontalAdvance(QString::number(count)), metrics.height());
    }
    if (status != ProjectRow::Status::none)
        layout.status = trailing.take(markSide, markSide);

    const int left = layout.thumb.right() + 1 + 8;
    // In a row too narrow for its marks the text gets width 0 instead of a negative one.
    const int right = std::max(left, trailing.right() - 4);
    const int nameHeight = QFontMetrics(Theme::Fonts::base()).height();
    const int subtitleHeight = QFontMetrics(Theme::Fonts::xs()).height();
    // Centres the two lines as one block: heights 18 and 14 in a content height of 40 leave 4
    // above and 4 below.
    const int top = content.top() + (content.height() - nameHeight - subtitleHeight) / 2;
    layout.name = QRect(left, top, right - left, nameHeight);
    layout.subtitle = QRect(left, top + nameHeight, right - left, subtitleHeight);
    return layout;
}
